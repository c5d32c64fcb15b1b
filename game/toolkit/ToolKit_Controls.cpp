/*
 * Ties a row of option buttons to a stored setting, so the choice made last is highlighted again
 * at the next start.
 */
#include "game/toolkit/ToolKit_Controls.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/common/StoredKeys.h"

namespace game {

void ToolKit_Controls::onStart() {
    ToolKit_Quality_Settings_Menu_Quality_Check(keys::Controls.read(runtime().store()));
}

// Changes highlights only and stores nothing; an id outside the row puts out all of them.
void ToolKit_Controls::ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID) {
    highlightOption(ToolKit_Controls_Settings_Menu_Quality, qualityID);
}

// The id is stored without a range check, so one outside the row is kept but lights no option.
void ToolKit_Controls::ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id) {
    keys::Controls.write(runtime().store(), id);
    ToolKit_Quality_Settings_Menu_Quality_Check(id);
}

void ToolKit_Controls::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Controls>("ToolKit_Controls")
        .field("ToolKit_Controls_Settings_Menu_Quality",
               &ToolKit_Controls::ToolKit_Controls_Settings_Menu_Quality)
        .op("ToolKit_Quality_Settings_Menu_Quality_Check",
            &ToolKit_Controls::ToolKit_Quality_Settings_Menu_Quality_Check)
        .op("ToolKit_Quality_Settings_Menu_Quality_Set_Btn",
            &ToolKit_Controls::ToolKit_Quality_Settings_Menu_Quality_Set_Btn);
}

} // namespace game
