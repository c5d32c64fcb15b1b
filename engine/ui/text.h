#pragma once
// A text label of the UI, drawn in its object's UI rectangle.

#include "engine/core/types.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {

enum class TextAlignment {
    TopLeft,
    Top,
    TopRight,
    Left,
    Centre,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

class Text : public Component {
public:
    std::string text;
    // In pixels of the canvas.
    int fontSize = 14;
    Colour colour{0.2f, 0.2f, 0.2f, 1.0f};
    TextAlignment alignment = TextAlignment::TopLeft;
    // Heavier strokes, for titles.
    bool bold = false;

    void setText(std::string value) { text = std::move(value); }

    static void describe(KindRegistry& registry);
};

} // namespace engine
