/*
 * Steps through a list of characters, showing one at a time. The buttons change the index through
 * step, while enabling and disabling leave it alone, so the garage reopens on the same character.
 * Object visibility and the name label are both set in showCurrent.
 */
#include "game/toolkit/ToolKit_Garage.h"

#include "engine/scene/kinds.h"

namespace game {

void ToolKit_Garage::onEnable() {
    showCurrent(true);
}

void ToolKit_Garage::onDisable() {
    showCurrent(false);
}

void ToolKit_Garage::ToolKit_Garage_Next_Btn() {
    step(1);
}

void ToolKit_Garage::ToolKit_Garage_Previous_Btn() {
    step(-1);
}

// Wraps round in both directions. With 3 characters, previous from 0 gives (0 - 1 + 3) % 3 = 2;
// count is added because % keeps the sign of a negative left side in C++. An empty list returns
// early, which avoids dividing by zero.
void ToolKit_Garage::step(int by) {
    const int count = static_cast<int>(ToolKit_Gararge_Characters.size());
    if (count == 0) {
        return;
    }
    const int from = ToolKit_Gararge_Characters_Index;
    // An index outside the list starts again from the first character.
    const int current = from >= 0 && from < count ? from : 0;
    ToolKit_Gararge_Characters_Index = (current + by + count) % count;
    showCurrent(true);
}

// The name starts empty, so the label is cleared when nothing is current: on leaving, or with an
// index outside the list. A character without an object still gives its name.
void ToolKit_Garage::showCurrent(bool shown) {
    std::string name;
    for (size_t i = 0; i < ToolKit_Gararge_Characters.size(); ++i) {
        const ToolKit_Characters& character = ToolKit_Gararge_Characters[i];
        const bool current = shown && static_cast<int>(i) == ToolKit_Gararge_Characters_Index;
        if (character.ToolKit_Character_Object) {
            character.ToolKit_Character_Object->setActive(current);
        }
        if (current) {
            name = character.ToolKit_Character_Name;
        }
    }
    if (toolKit_Garage_Name_Text) {
        toolKit_Garage_Name_Text->setText(name);
    }
}

void describeRecord(engine::RecordBuilder<ToolKit_Characters>& r) {
    r.named("ToolKit_Characters")
        .field("ToolKit_Character_Name", &ToolKit_Characters::ToolKit_Character_Name)
        .field("ToolKit_Character_Object", &ToolKit_Characters::ToolKit_Character_Object)
        .field("ToolKit_Character_Price", &ToolKit_Characters::ToolKit_Character_Price);
}

void ToolKit_Garage::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Garage>("ToolKit_Garage")
        .field("ToolKit_Gararge_Characters_Index",
               &ToolKit_Garage::ToolKit_Gararge_Characters_Index)
        .field("ToolKit_Gararge_Characters", &ToolKit_Garage::ToolKit_Gararge_Characters)
        .field("toolKit_Garage_Name_Text", &ToolKit_Garage::toolKit_Garage_Name_Text)
        .op("ToolKit_Garage_Next_Btn", &ToolKit_Garage::ToolKit_Garage_Next_Btn)
        .op("ToolKit_Garage_Previous_Btn", &ToolKit_Garage::ToolKit_Garage_Previous_Btn);
}

} // namespace game
