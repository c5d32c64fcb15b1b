#pragma once
// The template settings' quality row: one option button per graphics-quality level (index =
// level), each with its highlight as first child. At its start it applies and highlights the
// stored "Quality"; a press stores the option's level, applies it and highlights it alone. An
// index outside the row lights no highlight and leaves the quality level as it was, with one line.

#include "engine/scene/component.h"
#include "game/toolkit/OptionRow.h"

namespace game {

class ToolKit_Quality : public engine::Component {
public:
    OptionRow toolKit_Quality_Settings_Menu_Quality;

    void onStart() override;

    void ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID);
    // Bound to the option buttons, each passing its own index.
    void ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id);

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
