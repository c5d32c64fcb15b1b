#include "engine/input/input_model.h"

#include "engine/ui/ui_model.h"

namespace engine {

InputModel::InputModel(Runtime& runtime, std::unique_ptr<InputBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)), touch_(*this, runtime.log()) {}

void InputModel::down(uint8_t& state) {
    if (!has(state, kHeld)) {
        state |= kHeld | kPressed;
    }
}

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
    events_.clear();
    backend_->poll(events_);
    for (const InputEvent& e : events_) {
        apply(e);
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
        pointerDown(e.point);
        break;
    case InputEvent::Type::PointerUp:
        pointerUp(e.point);
        break;
    case InputEvent::Type::PointerMove:
        pointerMove(e.point);
        break;
    case InputEvent::Type::MouseMotion:
        delta_ += e.point;
        break;
    case InputEvent::Type::SetAxis:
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

void InputModel::pointerDown(glm::vec2 point) {
    pointer_ = point;
    if (pointerDown_) {
        return;
    }
    pointerDown_ = true;
    if (fullScreenAdUp()) {
        pointerOnAd_ = true;
        return;
    }
    if (UiModel* u = ui()) {
        const UiHit hit = u->hitTest(point);
        if (hit.element != nullptr) {
            pointerOnUi_ = true;
            uiPressThisFrame_ = true;
            u->routePointerDown(point, hit.handler);
            return;
        }
    }
    down(mouse_[index(MouseButton::Left)]);
}

void InputModel::pointerUp(glm::vec2 point) {
    pointer_ = point;
    if (!pointerDown_) {
        return;
    }
    pointerDown_ = false;
    if (pointerOnAd_) {
        pointerOnAd_ = false;
        return;
    }
    if (pointerOnUi_) {
        pointerOnUi_ = false;
        ui()->routePointerUp(point);
        return;
    }
    up(mouse_[index(MouseButton::Left)]);
}

void InputModel::pointerMove(glm::vec2 point) {
    delta_ += point - pointer_;
    pointer_ = point;
    if (pointerOnUi_) {
        ui()->routePointerMove(point);
    }
}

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
    if (locked != cursorLocked_) {
        cursorLocked_ = locked;
        backend_->cursorLockChanged(locked);
    }
}

} // namespace engine
