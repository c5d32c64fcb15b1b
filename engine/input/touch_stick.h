#pragma once
// An on-screen stick of the touch-input layer: a press on its UI rectangle sets the stick's
// centre where it lands; dragging away from it sets the two virtual axes it names to the offset
// divided by `radius` units of its canvas, each held within -1..1; letting go (or disabling it)
// sets both to 0.

#include "engine/ui/pointer_target.h"

#include <string>

namespace engine {

class TouchStick : public PointerTarget {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float radius = 100.0f;

    void onEnable() override;
    void onDisable() override { centre(); }
    void pointerDown(glm::vec2 point) override;
    void pointerDrag(glm::vec2 point) override;
    void pointerUp(glm::vec2 point, bool over) override;

    static void describe(KindRegistry& registry);

private:
    void centre();

    glm::vec2 origin_{0.0f};
};

} // namespace engine
