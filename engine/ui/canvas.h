#pragma once
// The root of a UI tree: every UI element below it (text, images, controls) is drawn on it, in
// hierarchy order. A screen canvas covers the screen, drawn over the world; a world canvas is
// placed in the world by its object's transform (health bars over cars) and faces its camera.
// Screen canvases are drawn, and hit, in the order of their sort order, then of the hierarchy;
// higher is on top. A canvas below another canvas is part of that canvas's tree.
//
// A root screen canvas scales with the screen: its units (the sizes, positions and font sizes of
// everything on it) are pixels of a screen of `referenceSize`, and on another screen each unit is
// `scaleFor(screen)` pixels, chosen by `scaleWith`:
//
//   Fit     the whole reference rectangle fits: the smaller of width / reference width and
//           height / reference height (a wider screen gains room at the sides, a squarer one
//           at the top and bottom)
//   Width   width / reference width
//   Height  height / reference height
//   None    one unit is one pixel, whatever the screen
//
// A world canvas's units are the world's, through its object's transform; it never scales with
// the screen.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <glm/glm.hpp>

namespace engine {

enum class CanvasMode { Screen, World };
enum class CanvasScaling { Fit, Width, Height, None };

class Canvas : public Component {
public:
    CanvasMode mode = CanvasMode::Screen;
    // The object carrying the camera that shows a world canvas.
    Ref<SceneObject> camera;
    int sortOrder = 0;
    CanvasScaling scaleWith = CanvasScaling::Fit;
    // The screen the canvas is laid out on, in pixels; both sides above 0.
    glm::vec2 referenceSize{1280.0f, 720.0f};

    // Whether no object above this one carries a canvas.
    bool isRoot() const;
    // Screen pixels per canvas unit on a screen of `screen` pixels; 1 on a world canvas, on a
    // screen of no size (a minimised window) and for a reference size that is not above 0.
    float scaleFor(glm::vec2 screen) const;

    void onCreate() override;

    static void describe(KindRegistry& registry);
};

// The canvas whose tree `object` is in: its own or its nearest ancestor's root canvas; null
// outside every canvas.
Canvas* rootCanvasOf(const SceneObject& object);

// Screen pixels per unit of the canvas that `object` is on (Canvas::scaleFor of its root screen
// canvas on the current screen); 1 on a world canvas and outside every canvas.
float uiScaleOf(const SceneObject& object);

} // namespace engine
