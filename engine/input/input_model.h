#pragma once
// The input model: the state of the keyboard, the mouse and the pointers for the current frame,
// the platform's named axes, and the touch-input layer. Its processInput() takes this frame's
// events from the backend and applies them in order: a key or button held, pressed this frame,
// released this frame (the pressed and released edges hold for exactly the frame in which the
// event is applied). Each pointer (the mouse is pointer 0, fingers the numbers above it, up to
// kPointerCount) goes down and up on its own. A pointer's press goes to the UI's hit test first:
// when it lands on the UI, the UI gets it (and that pointer's drags and release), and the mouse's
// left button never sees it; a press that lands on the world holds the left button, which stays
// held until the last pointer down on the world goes up. While the UI says the pointer is taken (a
// full-screen ad is up) the ad takes the pointers: a press then, its drags and its release reach
// neither the UI nor the left button.
//
// Platform axes, raw (no smoothing):
//   "Horizontal"  A or Left -1, D or Right +1 (both: 0)
//   "Vertical"    S or Down -1, W or Up +1
//   "Mouse X"     a tenth of the pointers' movement this frame, in pixels, right positive
//   "Mouse Y"     the same upward (relative motion while the cursor is locked)
// An axis set by name (an input script's "axis", a backend's SetAxis) takes that value, for that
// name, until it is set again; any other name reads 0 and is logged once.

#include "engine/input/cursor_lock.h"
#include "engine/input/input_event.h"
#include "engine/input/key.h"
#include "engine/input/touch_input.h"
#include "engine/scene/runtime_internal.h"
#include "engine/ui/pointer_target.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UiModel;

// What a platform's input layer provides.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends this frame's events to `out`, in the order they happened.
    virtual void poll(std::vector<InputEvent>& out) = 0;
    virtual void cursorLockChanged(bool /*locked*/) {}
    virtual void sceneSwapped() {}
    // The line of an input script's wait that ran past its `within` and ended the run, or
    // empty.
    virtual const std::string& scriptWaitExpired() const {
        static const std::string none;
        return none;
    }
};

class InputModel : public RuntimeSystem {
public:
    static constexpr float kMouseAxisPerPixel = 0.1f;

    InputModel(Runtime& runtime, std::unique_ptr<InputBackend> backend);

    InputBackend& backend() { return *backend_; }
    // Puts `wrap(backend)` in the backend's place, so that a recorder or a replayer stands
    // between the platform and the model.
    template <class F> void wrapBackend(F&& wrap) { backend_ = wrap(std::move(backend_)); }
    TouchInput& touch() { return touch_; }

    bool keyHeld(Key key) const { return has(keys_[index(key)], kHeld); }
    bool keyPressed(Key key) const { return has(keys_[index(key)], kPressed); }
    bool keyReleased(Key key) const { return has(keys_[index(key)], kReleased); }
    bool backKeyPressed() const { return keyPressed(kBackKey); }

    bool mouseHeld(MouseButton b) const { return has(mouse_[index(b)], kHeld); }
    bool mousePressed(MouseButton b) const { return has(mouse_[index(b)], kPressed); }
    bool mouseReleased(MouseButton b) const { return has(mouse_[index(b)], kReleased); }
    // Where the pointer was last put (the mouse's place, for pointer 0).
    glm::vec2 pointerPosition(int pointer = 0) const;
    bool pointerHeld(int pointer) const;
    // The pointers' movement this frame, in pixels.
    glm::vec2 pointerDelta() const { return delta_; }
    // Whether the UI holds a pointer (a press that landed on it and is not yet released), took a
    // press this frame, or a full-screen ad has one or is up: the world should not act on the
    // pointer.
    bool pointerOnUi() const;
    // The same for one pointer: its press landed on the UI or an ad, and it is still down.
    bool pointerOnUi(int pointer) const;

    float axis(std::string_view name);
    // Whether the platform has an axis of this name (built in or set by name).
    bool hasAxis(std::string_view name) const;

    // A scene's ask for the cursor lock, which the player's Escape, a pause (time scale 0) and
    // the window's focus loss let go of until they are over (see CursorLock).
    void setCursorLocked(bool locked);
    // Whether the lock is held now, and whether the scene asks for it.
    bool cursorLocked() const { return lock_.held(); }
    bool cursorLockWanted() const { return lock_.wanted(); }
    // The window's focus, from the backend's platform; a headless run always has it.
    void setFocused(bool focused);

    // Applies one event now, as processInput does; for backends and tests.
    void apply(const InputEvent& event);

    void processInput() override;
    void sceneSwapped() override { backend_->sceneSwapped(); }

private:
    static constexpr uint8_t kHeld = 1;
    static constexpr uint8_t kPressed = 2;
    static constexpr uint8_t kReleased = 4;
    static bool has(uint8_t state, uint8_t bit) { return (state & bit) != 0; }
    static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    static std::size_t index(MouseButton b) { return static_cast<std::size_t>(b); }
    static void down(uint8_t& state);
    static void up(uint8_t& state);

    // Who a pointer's press went to, until its release.
    enum class Holder : uint8_t { None, World, Ui, Ad };
    struct Pointer {
        glm::vec2 position{0.0f};
        Holder holder = Holder::None;
    };
    static bool validPointer(int pointer);

    void pointerDown(int pointer, glm::vec2 point);
    void pointerUp(int pointer, glm::vec2 point);
    void pointerMove(int pointer, glm::vec2 point);
    float keyAxis(Key negative, Key negative2, Key positive, Key positive2) const;
    UiModel* ui();
    // An overlay of the UI covers the screen (a full-screen ad).
    bool fullScreenAdUp() const;
    // Follows this frame's Escape, press on the world and pause, then tells the backend.
    void updateCursorLock();
    void syncCursorLock();

    Runtime& runtime_;
    std::unique_ptr<InputBackend> backend_;
    TouchInput touch_;
    UiModel* ui_ = nullptr;
    std::vector<InputEvent> events_;
    std::array<uint8_t, kKeyCount> keys_{};
    std::array<uint8_t, kMouseButtonCount> mouse_{};
    std::array<Pointer, kPointerCount> pointers_{};
    // Pointers down on the world, which hold the mouse's left button between them.
    int worldPointers_ = 0;
    glm::vec2 delta_{0.0f};
    bool uiPressThisFrame_ = false;
    CursorLock lock_;
    // The lock as the backend was last told.
    bool backendLocked_ = false;
    std::map<std::string, float, std::less<>> setAxes_;
    std::set<std::string, std::less<>> reported_;
};

} // namespace engine
