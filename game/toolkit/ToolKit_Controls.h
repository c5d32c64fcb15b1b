#pragma once
// The template settings' control-scheme row: option buttons (index = scheme), each with its
// highlight as first child. At its start it highlights the stored "Controls"; a press stores the
// option and highlights it alone. Nothing reads "Controls": the scheme changes no control.

#include "engine/scene/component.h"
#include "game/toolkit/OptionRow.h"

namespace game {

class ToolKit_Controls : public engine::Component {
public:
    OptionRow ToolKit_Controls_Settings_Menu_Quality;

    void onStart() override;

    void ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID);
    // Bound to the option buttons, each passing its own index.
    void ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id);

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
