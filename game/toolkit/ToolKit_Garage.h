#pragma once
// The template garage: the characters on offer, each a name, a scene object that shows it and a
// price in coins, and the index of the current one. While the garage is shown, the current
// character's object is shown and the others hidden (none for an index outside the list), and a
// label, when given, carries its name; leaving the garage hides them all. Previous and next browse
// the list round; there is no buying, and leaving is the scene's own wiring.

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

namespace game {

struct ToolKit_Characters {
    std::string ToolKit_Character_Name;
    engine::Ref<engine::SceneObject> ToolKit_Character_Object;
    int ToolKit_Character_Price = 0;
};

void describeRecord(engine::RecordBuilder<ToolKit_Characters>& r);

class ToolKit_Garage : public engine::Component {
public:
    int ToolKit_Gararge_Characters_Index = 0;
    std::vector<ToolKit_Characters> ToolKit_Gararge_Characters;
    // Shows the current character's name; none is fine.
    engine::Ref<engine::Text> toolKit_Garage_Name_Text;

    void onEnable() override;
    void onDisable() override;

    // [SECTION] Bound to the garage's buttons
    void ToolKit_Garage_Next_Btn();
    void ToolKit_Garage_Previous_Btn();

    static void describe(engine::KindRegistry& registry);

private:
    void showCurrent(bool shown);
    void step(int by);
};

} // namespace game
