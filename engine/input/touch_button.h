#pragma once
// An on-screen button of the touch-input layer: while a press on its UI rectangle is held, the
// virtual button it names is held. Disabling it lets the button go.

#include "engine/ui/pointer_target.h"

#include <string>

namespace engine {

class TouchButton : public PointerTarget {
public:
    std::string button = "Jump";

    void onEnable() override;
    void onDisable() override;
    void pointerDown(glm::vec2 point) override;
    void pointerUp(glm::vec2 point, bool over) override;

    static void describe(KindRegistry& registry);

private:
    bool held_ = false;
};

} // namespace engine
