/*
 * Ties a row of option buttons to the device's quality level through one stored value. Start-up
 * and a button press both end in the same check, which applies the level and then updates the
 * highlights. The press differs only in writing the value first; the check itself does not write
 * to the store.
 */
#include "game/toolkit/ToolKit_Quality.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "game/common/StoredKeys.h"

#include <string>

namespace game {

void ToolKit_Quality::onStart() {
    ToolKit_Quality_Settings_Menu_Quality_Check(keys::Quality.read(runtime().store()));
}

void ToolKit_Quality::ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID) {
    const OptionRow& row = toolKit_Quality_Settings_Menu_Quality;
    auto& device = runtime().model<engine::DeviceServices>();
    // The stored number may come from elsewhere, such as ToolKit_Optimizer's choice by memory
    // size, so it can exceed a short row: level 3 with three options takes the warning branch.
    if (inRow(row, qualityID)) {
        device.setQualityLevel(qualityID, true);
    } else {
        log().warning(runtime().describe(*this) + ": quality " + std::to_string(qualityID) +
                      " is not an option of its row of " + std::to_string(row.size()) +
                      "; the quality level stays " + std::to_string(device.qualityLevel()));
    }
    highlightOption(row, qualityID);
}

void ToolKit_Quality::ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id) {
    keys::Quality.write(runtime().store(), id);
    ToolKit_Quality_Settings_Menu_Quality_Check(id);
}

void ToolKit_Quality::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Quality>("ToolKit_Quality")
        .field("toolKit_Quality_Settings_Menu_Quality",
               &ToolKit_Quality::toolKit_Quality_Settings_Menu_Quality)
        .op("ToolKit_Quality_Settings_Menu_Quality_Check",
            &ToolKit_Quality::ToolKit_Quality_Settings_Menu_Quality_Check)
        .op("ToolKit_Quality_Settings_Menu_Quality_Set_Btn",
            &ToolKit_Quality::ToolKit_Quality_Settings_Menu_Quality_Set_Btn);
}

} // namespace game
