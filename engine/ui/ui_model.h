#pragma once
// The UI model: the screen (its size and safe area, from the backend), the hit test that finds
// which UI element a screen point lands on, and the delivery of pointer presses, drags and
// releases to the elements, in the input-and-UI phase of the frame, after the input model has
// routed them here.
//
// Hit order, topmost first: root screen canvases by sort order, higher first, and among equal
// orders the later in the hierarchy (active scene, then the objects that survive loads); inside a
// canvas, later siblings before earlier ones and children before their parent. World canvases
// are not hit.
//
// Overlays that other layers register (ads) lie over every canvas: one that covers the screen
// takes the pointer, and the input model asks here whether it is taken.

#include "engine/scene/handle.h"
#include "engine/scene/runtime_internal.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/screen_rect.h"
#include "engine/ui/ui_overlay.h"

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

class Canvas;
class UiModel;

// What the platform's UI layer provides: the screen, and drawing.
class UiBackend {
public:
    virtual ~UiBackend() = default;
    // In pixels.
    virtual glm::ivec2 screenSize() const = 0;
    // In pixels from the lower-left corner; an empty rectangle means the whole screen.
    virtual ScreenRect safeArea() const = 0;
    virtual void render(UiModel& /*ui*/) {}
};

struct UiHit {
    // The topmost element under the point that takes the pointer.
    PointerTarget* element = nullptr;
    // The element that handles the press: `element` or the nearest above it that handles
    // presses; null when the press is stopped without effect.
    PointerTarget* handler = nullptr;
};

class UiModel : public RuntimeSystem {
public:
    UiModel(Runtime& runtime, std::unique_ptr<UiBackend> backend);

    UiBackend& backend() { return *backend_; }
    int screenWidth() const { return backend_->screenSize().x; }
    int screenHeight() const { return backend_->screenSize().y; }
    ScreenRect screenArea() const;
    ScreenRect safeArea() const;

    UiHit hitTest(glm::vec2 point);

    // Pointer events of this frame, routed by the input model; delivered in processInput.
    // `pointer` is 0..kPointerCount-1.
    void routePointerDown(glm::vec2 point, PointerTarget* handler, int pointer = 0);
    void routePointerMove(glm::vec2 point, int pointer = 0);
    void routePointerUp(glm::vec2 point, int pointer = 0);
    // The element that the pointer holds since its press, if any.
    PointerTarget* pressedElement(int pointer = 0) const { return pressed_[pointer].get(); }

    // Root screen canvases, bottom first, as they are drawn.
    const std::vector<Canvas*>& screenCanvases();

    // [SECTION] Overlays, drawn over every canvas, the latest registered on top
    // Kept as long as the UI model. What an overlay shows may go first (models installed after
    // the UI are destroyed before it); nothing asks an overlay anything once the runtime is going.
    UiOverlay& addOverlay(std::unique_ptr<UiOverlay> overlay);
    // An overlay covers the whole screen: presses reach neither the UI nor the world.
    bool pointerTaken() const;
    // The rectangles that overlays cover, short of the whole screen, appended to `out`.
    void overlayAreas(std::vector<ScreenRect>& out) const;
    // Gives a press to the topmost overlay that takes it; true when one did.
    bool pressOverlay(glm::vec2 point);
    void drawOverlays(OverlayPainter& painter);

    void processInput() override;
    void render() override { backend_->render(*this); }

private:
    struct PointerEvent {
        enum class Type { Down, Move, Up } type;
        glm::vec2 point;
        Ref<PointerTarget> handler;
        int pointer;
    };

    void collectCanvases(SceneObject& object);
    void deliver(const PointerEvent& event);
    bool heldByAnother(const PointerTarget* target, int pointer) const;

    Runtime& runtime_;
    std::unique_ptr<UiBackend> backend_;
    std::vector<PointerEvent> queue_;
    std::vector<Canvas*> canvases_;
    std::array<Ref<PointerTarget>, kPointerCount> pressed_;
    std::vector<std::unique_ptr<UiOverlay>> overlays_;
};

// "#id:Kind", or "'Path':Kind" for an object without an id: how the trace names a component.
std::string referenceText(const Component& component);
// A "call" line of the trace for a UI element's own event (press, release, click).
void traceUiCall(const Component& component, const char* operation);

} // namespace engine
