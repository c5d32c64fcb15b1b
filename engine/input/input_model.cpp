/*
 * Turns the backend's events into the key, mouse, pointer and axis state that the engine queries
 * during a frame. Each frame processInput() drops the last frame's edges, polls the backend,
 * applies the events in order and then settles the cursor lock. A pointer's press picks a holder
 * (ad, UI or world) that stays until the release, so moves and the release follow the press
 * wherever they happen. Pointers on the world share one count, which drives the left mouse button.
 */
#include "engine/input/input_model.h"

#include "engine/ui/ui_model.h"

#include <cassert>

namespace engine {

InputModel::InputModel(Runtime& runtime, std::unique_ptr<InputBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)), touch_(*this, runtime.log()) {}

// A repeated down while the key is held changes nothing, so it does not read as a new press.
void InputModel::down(uint8_t& state) {
    if (!has(state, kHeld)) {
        state |= kHeld | kPressed;
    }
}

// Clears only the held bit, so a tap inside one frame keeps both edges: the state goes 0, 3 (held
// and pressed), then 6 (pressed and released).
void InputModel::up(uint8_t& state) {
    if (has(state, kHeld)) {
        state = static_cast<uint8_t>((state & ~kHeld) | kReleased);
    }
}

UiModel* InputModel::ui() {
    // The UI is installed after input; look it up on first use.
    if (ui_ == nullptr) {
        ui_ = runtime_.findModel<UiModel>();
    }
    return ui_;
}

bool InputModel::fullScreenAdUp() const {
    // The ad registers itself with the UI as an overlay that covers the screen.
    const UiModel* u = runtime_.findModel<UiModel>();
    return u != nullptr && u->pointerTaken();
}

void InputModel::processInput() {
    for (uint8_t& k : keys_) {
        k &= kHeld;
    }
    for (uint8_t& b : mouse_) {
        b &= kHeld;
    }
    delta_ = glm::vec2(0.0f);
    uiPressThisFrame_ = false;
    touch_.beginFrame();
    // poll() appends, so events left from the last frame would be applied a second time.
    events_.clear();
    backend_->poll(events_);
    for (const InputEvent& e : events_) {
        apply(e);
    }
    updateCursorLock();
}

void InputModel::updateCursorLock() {
    // A pointer press on the UI or an ad leaves the left button alone, so it does not count here.
    // With a click and Escape in one frame, the lock hears the Escape last.
    if (mousePressed(MouseButton::Left)) {
        lock_.worldPressed();
    }
    if (keyPressed(Key::Escape)) {
        lock_.escape();
    }
    lock_.setPaused(runtime_.clock().timeScale() == 0.0f);
    syncCursorLock();
}

void InputModel::syncCursorLock() {
    if (lock_.held() != backendLocked_) {
        backendLocked_ = lock_.held();
        backend_->cursorLockChanged(backendLocked_);
    }
}

void InputModel::apply(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::KeyDown:
        down(keys_[index(e.key)]);
        break;
    case InputEvent::Type::KeyUp:
        up(keys_[index(e.key)]);
        break;
    case InputEvent::Type::MouseDown:
        down(mouse_[index(e.button)]);
        break;
    case InputEvent::Type::MouseUp:
        up(mouse_[index(e.button)]);
        break;
    case InputEvent::Type::PointerDown:
        if (validPointer(e.pointer)) {
            pointerDown(e.pointer, e.point);
        }
        break;
    case InputEvent::Type::PointerUp:
        if (validPointer(e.pointer)) {
            pointerUp(e.pointer, e.point);
        }
        break;
    case InputEvent::Type::PointerMove:
        if (validPointer(e.pointer)) {
            pointerMove(e.pointer, e.point);
        }
        break;
    case InputEvent::Type::MouseMotion:
        delta_ += e.point;
        break;
    case InputEvent::Type::SetAxis:
        // emplace() would leave an existing entry unchanged, so an axis that is set again is
        // written through the iterator.
        if (auto it = setAxes_.find(e.name); it != setAxes_.end()) {
            it->second = e.value;
        } else {
            setAxes_.emplace(e.name, e.value);
        }
        break;
    case InputEvent::Type::VirtualButtonDown:
        touch_.pressButton(e.name);
        break;
    case InputEvent::Type::VirtualButtonUp:
        touch_.releaseButton(e.name);
        break;
    }
}

bool InputModel::validPointer(int pointer) {
    assert(pointer >= 0 && pointer < kPointerCount && "pointers are numbered 0..kPointerCount-1");
    return pointer >= 0 && pointer < kPointerCount;
}

glm::vec2 InputModel::pointerPosition(int pointer) const {
    return validPointer(pointer) ? pointers_[pointer].position : glm::vec2(0.0f);
}

bool InputModel::pointerHeld(int pointer) const {
    return validPointer(pointer) && pointers_[pointer].holder != Holder::None;
}

bool InputModel::pointerOnUi(int pointer) const {
    if (!validPointer(pointer)) {
        return false;
    }
    const Holder h = pointers_[pointer].holder;
    return h == Holder::Ui || h == Holder::Ad;
}

bool InputModel::pointerOnUi() const {
    for (int p = 0; p < kPointerCount; ++p) {
        if (pointerOnUi(p)) {
            return true;
        }
    }
    // The flag covers a UI tap that went down and up within this frame, whose holder is already
    // None.
    return uiPressThisFrame_ || fullScreenAdUp();
}

void InputModel::pointerDown(int pointer, glm::vec2 point) {
    Pointer& p = pointers_[pointer];
    p.position = point;
    // A second down without an up only moves the pointer; counting it again would leave
    // worldPointers_ above zero after the release.
    if (p.holder != Holder::None) {
        return;
    }
    if (fullScreenAdUp()) {
        p.holder = Holder::Ad;
        return;
    }
    if (UiModel* u = ui()) {
        const UiHit hit = u->hitTest(point);
        if (hit.element != nullptr) {
            p.holder = Holder::Ui;
            uiPressThisFrame_ = true;
            u->routePointerDown(point, hit.handler, pointer);
            return;
        }
    }
    p.holder = Holder::World;
    // With two fingers the count goes 1, 2, 1, 0: the button goes down at the first press and up
    // at the last release.
    if (worldPointers_++ == 0) {
        down(mouse_[index(MouseButton::Left)]);
    }
}

void InputModel::pointerUp(int pointer, glm::vec2 point) {
    Pointer& p = pointers_[pointer];
    p.position = point;
    const Holder holder = p.holder;
    // Cleared before the release is routed, so a UI handler that asks sees this pointer as up.
    p.holder = Holder::None;
    switch (holder) {
    case Holder::None:
    case Holder::Ad:
        break;
    case Holder::Ui:
        // Needs no null check: Holder::Ui is set only after ui() returned a model, which stays
        // cached.
        ui()->routePointerUp(point, pointer);
        break;
    case Holder::World:
        if (--worldPointers_ == 0) {
            up(mouse_[index(MouseButton::Left)]);
        }
        break;
    }
}

void InputModel::pointerMove(int pointer, glm::vec2 point) {
    Pointer& p = pointers_[pointer];
    // Only moves add to the delta; a press sets the position alone, so a finger landing elsewhere
    // does not jerk the mouse axes.
    delta_ += point - p.position;
    p.position = point;
    if (p.holder == Holder::Ui) {
        ui()->routePointerMove(point, pointer);
    }
}

// Two keys for the same side count once: A and Left together give -1, not -2.
float InputModel::keyAxis(Key negative, Key negative2, Key positive, Key positive2) const {
    const bool minus = keyHeld(negative) || keyHeld(negative2);
    const bool plus = keyHeld(positive) || keyHeld(positive2);
    return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

bool InputModel::hasAxis(std::string_view name) const {
    return setAxes_.contains(name) || name == "Horizontal" || name == "Vertical" ||
           name == "Mouse X" || name == "Mouse Y";
}

float InputModel::axis(std::string_view name) {
    // Looked up first, so a set value overrides even a built-in axis such as "Horizontal".
    if (auto it = setAxes_.find(name); it != setAxes_.end()) {
        return it->second;
    }
    if (name == "Horizontal") {
        return keyAxis(Key::A, Key::Left, Key::D, Key::Right);
    }
    if (name == "Vertical") {
        return keyAxis(Key::S, Key::Down, Key::W, Key::Up);
    }
    if (name == "Mouse X") {
        return delta_.x * kMouseAxisPerPixel;
    }
    if (name == "Mouse Y") {
        return delta_.y * kMouseAxisPerPixel;
    }
    if (!reported_.contains(name)) {
        reported_.emplace(name);
        runtime_.log().warning("input: no axis is named '" + std::string(name) +
                               "'; it reads 0 (axes: Horizontal, Vertical, Mouse X, Mouse Y)");
    }
    return 0.0f;
}

void InputModel::setCursorLocked(bool locked) {
    lock_.ask(locked);
    syncCursorLock();
}

void InputModel::setFocused(bool focused) {
    lock_.setFocused(focused);
    syncCursorLock();
}

} // namespace engine
