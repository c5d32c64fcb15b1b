#pragma once
// Small value types shared by the runtime's models and the game.

#include <glm/glm.hpp>

namespace engine {

struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// The screen a run draws to, in pixels; the render model and the UI both size themselves by it.
struct ScreenSize {
    int screenWidth = 1280;
    int screenHeight = 720;
};

} // namespace engine
