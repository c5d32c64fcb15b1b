/*
 * Finds the UI element under a screen point and carries each pointer's press through to its
 * release. Routed events wait in a queue until processInput delivers them; a Down fixes the
 * element its pointer holds in pressed_, and later Move and Up events go to that element wherever
 * the pointer is. The hit test rebuilds the sorted canvas list on each call and searches it from
 * the top, and a release runs it again to learn whether the pointer is still over the held
 * element. Overlays are kept in a separate list, drawn first to last and offered presses last to
 * first.
 */
#include "engine/ui/ui_model.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// Latest drawn first: later siblings, then children before their parent.
PointerTarget* topmostIn(SceneObject& object, glm::vec2 point) {
    if (!object.activeInHierarchy()) {
        return nullptr;
    }
    // Children are searched even when the point is outside this object's own rectangle, as a child
    // may reach beyond its parent.
    const auto children = object.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (PointerTarget* hit = topmostIn(**it, point)) {
            return hit;
        }
    }
    const auto components = object.components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* target = dynamic_cast<PointerTarget*>(it->get());
        if (target != nullptr && target->enabled() && target->takesPointer() &&
            target->area().contains(point)) {
            return target;
        }
    }
    return nullptr;
}

// Climbs from the element's own object, so a press on a label inside a button can reach the
// button. Disabled handlers are passed over, and the handler's own rectangle is not tested. The
// root canvas is the last object looked at.
PointerTarget* handlerFor(PointerTarget& element) {
    for (SceneObject* o = &element.object(); o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            auto* target = dynamic_cast<PointerTarget*>(c.get());
            if (target != nullptr && target->enabled() && target->handlesPointer()) {
                return target;
            }
        }
        if (const auto* canvas = o->get<Canvas>(); canvas != nullptr && canvas->isRoot()) {
            break;
        }
    }
    return nullptr;
}

} // namespace

UiModel::UiModel(Runtime& runtime, std::unique_ptr<UiBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)) {}

ScreenRect UiModel::screenArea() const {
    const glm::ivec2 size = backend_->screenSize();
    return {0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
}

ScreenRect UiModel::safeArea() const {
    const ScreenRect safe = backend_->safeArea();
    return safe.width > 0.0f && safe.height > 0.0f ? safe : screenArea();
}

void UiModel::collectCanvases(SceneObject& object) {
    if (!object.activeInHierarchy()) {
        return;
    }
    // An enabled canvas ends the descent: canvases nested in it are reached through its own
    // objects, and a world canvas leaves out its whole subtree. A disabled canvas does not end it,
    // so canvases below one can still be collected.
    if (auto* canvas = object.get<Canvas>(); canvas != nullptr && canvas->enabled()) {
        if (canvas->mode == CanvasMode::Screen) {
            canvases_.push_back(canvas);
        }
        return;
    }
    for (SceneObject* child : object.children()) {
        collectCanvases(*child);
    }
}

const std::vector<Canvas*>& UiModel::screenCanvases() {
    canvases_.clear();
    for (SceneObject* root : runtime_.activeScene().roots()) {
        collectCanvases(*root);
    }
    for (SceneObject* root : runtime_.persistentScene().roots()) {
        collectCanvases(*root);
    }
    // The sort must be stable to keep hierarchy order among equals: orders 1, 0, 1 become 0, 1, 1
    // with the earlier 1 still below the later. The returned list is the member itself, rebuilt by
    // the next call or hitTest.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases_;
}

UiHit UiModel::hitTest(glm::vec2 point) {
    const auto& canvases = screenCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (PointerTarget* element = topmostIn((*it)->object(), point)) {
            return {element, handlerFor(*element)};
        }
    }
    return {};
}

UiOverlay& UiModel::addOverlay(std::unique_ptr<UiOverlay> overlay) {
    // The list owns overlays through pointers, so this reference stays valid when the vector
    // grows.
    return *overlays_.emplace_back(std::move(overlay));
}

bool UiModel::pointerTaken() const {
    return std::ranges::any_of(overlays_, [](const auto& o) { return o->coversScreen(); });
}

void UiModel::overlayAreas(std::vector<ScreenRect>& out) const {
    for (const auto& overlay : overlays_) {
        overlay->coveredAreas(*this, out);
    }
}

bool UiModel::pressOverlay(glm::vec2 point) {
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
        if ((*it)->press(*this, point)) {
            return true;
        }
    }
    return false;
}

void UiModel::drawOverlays(OverlayPainter& painter) {
    for (const auto& overlay : overlays_) {
        overlay->draw(*this, painter);
    }
}

void UiModel::routePointerDown(glm::vec2 point, PointerTarget* handler, int pointer) {
    queue_.push_back({PointerEvent::Type::Down, point,
                      handler != nullptr ? refTo(*handler) : Ref<PointerTarget>(), pointer});
}

void UiModel::routePointerMove(glm::vec2 point, int pointer) {
    queue_.push_back({PointerEvent::Type::Move, point, {}, pointer});
}

void UiModel::routePointerUp(glm::vec2 point, int pointer) {
    queue_.push_back({PointerEvent::Type::Up, point, {}, pointer});
}

void UiModel::processInput() {
    // Delivery may raise events that route more pointer events; those wait for the next frame.
    const size_t count = queue_.size();
    // Indexing, not iterators, because a handler that routes events can make queue_ reallocate.
    // For the same reason deliver must not read its event after the handler has run.
    for (size_t i = 0; i < count; ++i) {
        deliver(queue_[i]);
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
}

// A null target matches any idle pointer and may give true; deliver then stores an empty
// reference, the same result as storing the null handler.
bool UiModel::heldByAnother(const PointerTarget* target, int pointer) const {
    for (int p = 0; p < kPointerCount; ++p) {
        if (p != pointer && pressed_[p].get() == target) {
            return true;
        }
    }
    return false;
}

void UiModel::deliver(const PointerEvent& event) {
    assert(event.pointer >= 0 && event.pointer < kPointerCount &&
           "pointers are 0..kPointerCount-1");
    Ref<PointerTarget>& pressed = pressed_[event.pointer];
    switch (event.type) {
    case PointerEvent::Type::Down:
        // A second pointer on an element already held lands on the UI and does nothing.
        pressed = heldByAnother(event.handler.get(), event.pointer) ? Ref<PointerTarget>()
                                                                    : event.handler;
        // An inactive target stays held though it gets no call, so drags reach it if it becomes
        // active before the release.
        if (PointerTarget* target = pressed.get();
            target != nullptr && target->isActiveAndEnabled()) {
            runtime_.guarded(*target, "pointer down", [&] { target->pointerDown(event.point); });
        }
        break;
    case PointerEvent::Type::Move:
        if (PointerTarget* target = pressed.get();
            target != nullptr && target->isActiveAndEnabled()) {
            runtime_.guarded(*target, "pointer drag", [&] { target->pointerDrag(event.point); });
        }
        break;
    case PointerEvent::Type::Up: {
        PointerTarget* target = pressed.get();
        // Cleared before the handler runs and even if the target is inactive, so the pointer is
        // already free when pointerUp asks for pressedElement.
        pressed = {};
        if (target != nullptr && target->isActiveAndEnabled()) {
            // Handlers are compared, not elements, so a release over a button's child picture
            // still counts as over the button.
            const bool over = hitTest(event.point).handler == target;
            runtime_.guarded(*target, "pointer up", [&] { target->pointerUp(event.point, over); });
        }
        break;
    }
    }
}

std::string referenceText(const Component& component) {
    const SceneObject& o = component.object();
    const std::string object = o.id().empty() ? "'" + o.path() + "'" : "#" + o.id();
    return object + ":" + std::string(component.kindName());
}

void traceUiCall(const Component& component, const char* operation) {
    Trace& trace = component.runtime().trace();
    // Checked first so that no reference text is built while tracing is off.
    if (trace.enabled()) {
        trace.write("call", {{"target", referenceText(component)}, {"operation", operation}});
    }
}

} // namespace engine
