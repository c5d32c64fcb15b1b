#pragma once
// Where a UI element lies, relative to the rectangle of its parent: a lower-left and an
// upper-right anchor, as fractions (0..1) of the parent's rectangle, mark a span; `size` is added
// to that span (with both anchors at one point it is the element's whole size); the pivot, as a
// fraction of the element's own size, sits `position` away from the anchors' point.
//
//   stretched over the parent:      minAnchor [0, 0], maxAnchor [1, 1], size [0, 0]
//   100 x 40, centred on the parent: minAnchor = maxAnchor = [0.5, 0.5], size [100, 40]
//   a bar 20 high along the top:    minAnchor [0, 1], maxAnchor [1, 1], pivot [0.5, 1],
//                                   size [0, 20]
//
// The parent's rectangle is the one of the nearest object above that carries a UI rectangle; a
// root screen canvas is the whole screen. An object without a UI rectangle takes its parent's.
// The object's transform does not move, turn or scale the rectangle. `position` and `size` are in
// units of the canvas, which a screen canvas scales to pixels (canvas.h).

#include "engine/scene/component.h"
#include "engine/ui/screen_rect.h"

#include <glm/glm.hpp>

namespace engine {

class UiRect : public Component {
public:
    glm::vec2 minAnchor{0.5f, 0.5f};
    glm::vec2 maxAnchor{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 size{100.0f, 100.0f};

    void setAnchors(glm::vec2 lowerLeft, glm::vec2 upperRight) {
        minAnchor = lowerLeft;
        maxAnchor = upperRight;
    }
    // In the space of the element's canvas: screen pixels on a screen canvas, the canvas's own
    // units on a world canvas.
    ScreenRect rect() const;
    // This rectangle placed in `parent`, `scale` being the space's units per canvas unit.
    ScreenRect placeIn(const ScreenRect& parent, float scale = 1.0f) const;

    static void describe(KindRegistry& registry);
};

// The rectangle that `object` covers, as UiRect::rect() measures it.
ScreenRect uiAreaOf(const SceneObject& object);

} // namespace engine
