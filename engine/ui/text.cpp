/*
 * Registers the label's fields and its setText operation under the kind name "Text".
 */
#include "engine/ui/text.h"

#include "engine/scene/kinds.h"

namespace engine {

// The alignment names stand in the order TextAlignment declares its values; keep both lists in
// step.
void Text::describe(KindRegistry& registry) {
    registry.add<Text>("Text")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("colour", &Text::colour)
        .field("alignment", &Text::alignment,
               {"TopLeft", "Top", "TopRight", "Left", "Centre", "Right", "BottomLeft", "Bottom",
                "BottomRight"})
        .field("bold", &Text::bold)
        .op("setText", &Text::setText);
}

} // namespace engine
