/*
 * Translates SDL key, mouse and touch events into input model events, and sends an input script's
 * events the other way. take() turns one SDL event into zero or more model events and queues them
 * in pending_; poll() hands that queue over, empties it, and then plays the script. Script events
 * with an SDL form go onto SDL's queue, so they come back through take() and reach the model at a
 * later poll(); the others go straight to the output. From press to release a finger keeps its
 * pointer number as its index in fingers_, and aimingFingers_ counts the fingers that jointly hold
 * the right button.
 */
#include "engine/platform/desktop/sdl_input.h"

#include "engine/scene/runtime.h"

#include <cmath>

namespace engine {

namespace {

struct KeyPair {
    Key key;
    SDL_Scancode scancode;
};

// Keys outside the runs of letters, digits and function keys.
constexpr KeyPair kNamedKeys[] = {
    {Key::Space, SDL_SCANCODE_SPACE},         {Key::Return, SDL_SCANCODE_RETURN},
    {Key::Escape, SDL_SCANCODE_ESCAPE},       {Key::Tab, SDL_SCANCODE_TAB},
    {Key::Backspace, SDL_SCANCODE_BACKSPACE}, {Key::LeftShift, SDL_SCANCODE_LSHIFT},
    {Key::RightShift, SDL_SCANCODE_RSHIFT},   {Key::LeftControl, SDL_SCANCODE_LCTRL},
    {Key::RightControl, SDL_SCANCODE_RCTRL},  {Key::LeftAlt, SDL_SCANCODE_LALT},
    {Key::RightAlt, SDL_SCANCODE_RALT},       {Key::Up, SDL_SCANCODE_UP},
    {Key::Down, SDL_SCANCODE_DOWN},           {Key::Left, SDL_SCANCODE_LEFT},
    {Key::Right, SDL_SCANCODE_RIGHT},
};

// The input script's touch device; its finger ids are the script's pointer numbers.
constexpr SDL_TouchID kScriptTouch = 0x5c121;

// Only meaningful inside a run of consecutive enumerators, so the letters, Digit1 to Digit9 and F1
// to F12 must stay in order in Key. For Key::D from Key::A it gives 3, which scancodeOf() adds to
// SDL_SCANCODE_A.
int offset(Key key, Key first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

// The left button has no case because take() reports it as a pointer before asking here. Extra
// buttons, such as side buttons, give nothing and are dropped.
std::optional<MouseButton> buttonOf(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

} // namespace

// The runtime and the window are held but not owned, so both must outlive this object.
SdlInput::SdlInput(Runtime& runtime, SDL_Window* window, std::shared_ptr<const InputScript> script)
    : runtime_(runtime), window_(window), script_(runtime, std::move(script)) {}

std::optional<Key> SdlInput::keyOf(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    }
    // SDL orders the digit row 1 to 9 and then 0, so 0 cannot join this run and is matched alone
    // below. SDL_SCANCODE_3 lies 2 past SDL_SCANCODE_1 and becomes Digit1 + 2.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    }
    if (s == SDL_SCANCODE_0) {
        return Key::Digit0;
    }
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    }
    // This holds in one direction only: scancodeOf() never gives SDL_SCANCODE_AC_BACK.
    if (s == SDL_SCANCODE_AC_BACK) {
        return kBackKey;
    }
    for (const KeyPair& p : kNamedKeys) {
        if (p.scancode == s) {
            return p.key;
        }
    }
    return std::nullopt;
}

// The inverse of keyOf() for the same runs and the same table; a key added to kNamedKeys works
// both ways at once. A key with no scancode gives nothing, and sendScripted() then drops the
// event.
std::optional<SDL_Scancode> SdlInput::scancodeOf(Key key) {
    if (key >= Key::A && key <= Key::Z) {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + offset(key, Key::A));
    }
    if (key == Key::Digit0) {
        return SDL_SCANCODE_0;
    }
    if (key >= Key::Digit1 && key <= Key::Digit9) {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + offset(key, Key::Digit1));
    }
    if (key >= Key::F1 && key <= Key::F12) {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + offset(key, Key::F1));
    }
    for (const KeyPair& p : kNamedKeys) {
        if (p.key == key) {
            return p.scancode;
        }
    }
    return std::nullopt;
}

// [SECTION] Coordinates: SDL's window points from the top-left; ours are drawable pixels from
// the lower-left.

glm::vec2 SdlInput::toScreen(float windowX, float windowY) const {
    int ww = 1;
    int wh = 1;
    int dw = 1;
    int dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // Drawable pixels per window unit: a window 800 units wide with 1600 pixels gives 2. The lower
    // bound of 1 avoids a division by zero when a size is reported as 0.
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
    // The half moves the point to the centre of its window unit before scaling, and the
    // subtraction turns y upwards. In an 800 by 600 window at scale 1, the top-left point (0, 0)
    // becomes (0.5, 599.5).
    return {(windowX + 0.5f) * sx, static_cast<float>(dh) - (windowY + 0.5f) * sy};
}

// SDL gives finger positions as fractions of the window from the top-left, so the window's size is
// not needed. With a drawable 800 pixels high, y = 0.25 becomes 600.
glm::vec2 SdlInput::fingerToScreen(float x, float y) const {
    int dw = 1;
    int dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return {x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh)};
}

glm::ivec2 SdlInput::toWindow(glm::vec2 screen) const {
    int ww = 1;
    int wh = 1;
    int dw = 1;
    int dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const float sx = static_cast<float>(ww) / static_cast<float>(std::max(dw, 1));
    const float sy = static_cast<float>(wh) / static_cast<float>(std::max(dh, 1));
    // Rounding down takes off the half that toScreen() added, so a point survives the round trip:
    // at scale 1 and height 600, (0.5, 599.5) gives (0, 0) again.
    return {static_cast<int>(std::floor(screen.x * sx)),
            static_cast<int>(std::floor((static_cast<float>(dh) - screen.y) * sy))};
}

// [SECTION] From SDL

void SdlInput::push(const InputEvent& event) {
    pending_.push_back(event);
}

bool SdlInput::take(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key makes SDL repeat its key-down; only the first may pass, or the model would
        // see new presses.
        if (e.key.repeat == 0) {
            if (const auto key = keyOf(e.key.keysym.scancode)) {
                push(e.type == SDL_KEYDOWN ? InputEvent::keyDown(*key) : InputEvent::keyUp(*key));
            }
        }
        // The return value tells the kind of event, not whether anything was queued: a repeat or
        // an unnamed key is still an input event.
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches come as finger events; SDL's mouse copies of them are left out.
        if (e.button.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) {
            const glm::vec2 p =
                toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            push(down ? InputEvent::pointerDown(p) : InputEvent::pointerUp(p));
        } else if (const auto b = buttonOf(e.button.button)) {
            push(down ? InputEvent::mouseDown(*b) : InputEvent::mouseUp(*b));
        }
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        // With the cursor locked its position means nothing, so the relative motion is sent
        // instead. SDL's y grows downwards, hence the sign: a yrel of -5, upwards, becomes +5.
        if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
            push(InputEvent::mouseMotion(
                {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)}));
        } else {
            push(InputEvent::pointerMove(
                toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
        }
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        takeFinger(e.tfinger);
        return true;
    default:
        return false;
    }
}

std::optional<int> SdlInput::pointerOf(const SDL_TouchFingerEvent& f) const {
    for (int p = 1; p < kPointerCount; ++p) {
        const Finger& finger = fingers_[p];
        // The device is compared as well as the finger, so equal finger ids on two touch devices
        // stay apart.
        if (finger.down && finger.touch == f.touchId && finger.id == f.fingerId) {
            return p;
        }
    }
    return std::nullopt;
}

// A number no finger has and that the model does not hold down (an automatic player's).
std::optional<int> SdlInput::freePointer() const {
    const InputModel& model = runtime_.model<InputModel>();
    for (int p = 1; p < kPointerCount; ++p) {
        // Both checks are needed. When a finger lifts, its slot is cleared at once while its
        // release still waits in pending_; the model's hold keeps the number from going to a new
        // finger until that release has been taken.
        if (!fingers_[p].down && !model.pointerHeld(p)) {
            return p;
        }
    }
    return std::nullopt;
}

void SdlInput::takeFinger(const SDL_TouchFingerEvent& f) {
    const glm::vec2 point = fingerToScreen(f.x, f.y);
    const std::optional<int> known = pointerOf(f);
    if (f.type == SDL_FINGERDOWN) {
        // A second press of a finger already followed must not take up another number.
        if (known) {
            return;
        }
        // When no number is free the finger is not recorded, so its later motion and release find
        // no pointer and are ignored too.
        if (const auto p = freePointer()) {
            fingers_[*p] = {true, f.touchId, f.fingerId, false};
            push(InputEvent::pointerDown(point, *p));
        }
        return;
    }
    if (!known) {
        return;
    }
    Finger& finger = fingers_[*known];
    if (f.type == SDL_FINGERMOTION) {
        // A drag that the UI did not take aims, as the right button held does; until the model
        // has taken the finger's press, where it landed is not known yet.
        const InputModel& model = runtime_.model<InputModel>();
        if (!finger.aims && model.pointerHeld(*known) && !model.pointerOnUi(*known)) {
            finger.aims = true;
            // Only the first aiming finger presses the right button and only the last one lifted
            // releases it. With two fingers the count goes 0, 1, 2, 1, 0, and the button changes
            // at the first and last steps alone.
            if (aimingFingers_++ == 0) {
                push(InputEvent::mouseDown(MouseButton::Right));
            }
        }
        push(InputEvent::pointerMove(point, *known));
        return;
    }
    push(InputEvent::pointerUp(point, *known));
    if (finger.aims && --aimingFingers_ == 0) {
        push(InputEvent::mouseUp(MouseButton::Right));
    }
    // Clearing the slot frees the number and must come last, since the lines above still read the
    // finger's aims flag.
    finger = {};
}

// [SECTION] To the model, and the script's way in through SDL's queue

void SdlInput::poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();

    // A member rather than a local, so the list keeps its room from frame to frame; it must be
    // emptied here because it still holds the last poll's events.
    scripted_.clear();
    script_.poll(scripted_);
    for (const InputEvent& e : scripted_) {
        sendScripted(e, out);
    }
}

// The inverse of fingerToScreen(): with a drawable 800 pixels high, y = 600 becomes 0.25.
glm::vec2 SdlInput::screenToFinger(glm::vec2 screen) const {
    int dw = 1;
    int dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return {screen.x / static_cast<float>(std::max(dw, 1)),
            1.0f - screen.y / static_cast<float>(std::max(dh, 1))};
}

bool SdlInput::toFingerEvent(const InputEvent& e, SDL_Event& sdl) const {
    using Type = InputEvent::Type;
    const bool pointerEvent =
        e.type == Type::PointerDown || e.type == Type::PointerUp || e.type == Type::PointerMove;
    // Pointer 0 is the mouse, so its events are left for sendScripted() to send as left button and
    // motion events.
    if (!pointerEvent || e.pointer == 0) {
        return false;
    }
    const glm::vec2 at = screenToFinger(e.point);
    sdl.type = e.type == Type::PointerDown ? SDL_FINGERDOWN
               : e.type == Type::PointerUp ? SDL_FINGERUP
                                           : SDL_FINGERMOTION;
    sdl.tfinger.touchId = kScriptTouch;
    // The script's number only identifies the finger. takeFinger() gives it the lowest free number
    // on its way back, so a script's pointer 3 pressed while no other is down arrives as pointer
    // 1.
    sdl.tfinger.fingerId = e.pointer;
    sdl.tfinger.x = at.x;
    sdl.tfinger.y = at.y;
    sdl.tfinger.pressure = e.type == Type::PointerUp ? 0.0f : 1.0f;
    sdl.tfinger.windowID = SDL_GetWindowID(window_);
    return true;
}

// Sends one script event by the first way that fits: as a finger, as a key or mouse event, or
// directly into `out` when SDL has no form for it.
void SdlInput::sendScripted(const InputEvent& e, std::vector<InputEvent>& out) {
    SDL_Event sdl{};
    if (toFingerEvent(e, sdl)) {
        SDL_PushEvent(&sdl);
        return;
    }
    switch (e.type) {
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp: {
        const auto scancode = scancodeOf(e.key);
        if (!scancode) {
            return;
        }
        sdl.type = e.type == InputEvent::Type::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        sdl.key.state = e.type == InputEvent::Type::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        sdl.key.keysym.scancode = *scancode;
        sdl.key.keysym.sym = SDL_GetKeyFromScancode(*scancode);
        sdl.key.windowID = SDL_GetWindowID(window_);
        break;
    }
    case InputEvent::Type::PointerDown:
    case InputEvent::Type::PointerUp:
    case InputEvent::Type::MouseDown:
    case InputEvent::Type::MouseUp: {
        const bool pointer =
            e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerUp;
        const bool down =
            e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::MouseDown;
        // A mouse button event of the script carries no point, so it is placed where the model
        // last had pointer 0.
        const glm::ivec2 w =
            toWindow(pointer ? e.point : runtime_.model<InputModel>().pointerPosition(0));
        sdl.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        sdl.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        sdl.button.button = pointer                          ? SDL_BUTTON_LEFT
                            : e.button == MouseButton::Right ? SDL_BUTTON_RIGHT
                                                             : SDL_BUTTON_MIDDLE;
        sdl.button.clicks = 1;
        sdl.button.x = w.x;
        sdl.button.y = w.y;
        sdl.button.windowID = SDL_GetWindowID(window_);
        break;
    }
    case InputEvent::Type::PointerMove: {
        const glm::ivec2 w = toWindow(e.point);
        sdl.type = SDL_MOUSEMOTION;
        sdl.motion.x = w.x;
        sdl.motion.y = w.y;
        sdl.motion.windowID = SDL_GetWindowID(window_);
        break;
    }
    default:
        // Axes, virtual buttons and locked-cursor motion have no SDL event of their own.
        out.push_back(e);
        return;
    }
    SDL_PushEvent(&sdl);
}

// Relative mode is also what take() checks to choose between motion and position, so it must
// follow the lock state.
void SdlInput::cursorLockChanged(bool locked) {
    script_.cursorLockChanged(locked);
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

} // namespace engine
