#pragma once
// The SDL input backend. The platform hands it every input event SDL reports (keys, mouse,
// fingers), which it turns into the input model's events for the next frame:
//   - the left mouse button is pointer 0, and each finger down is a pointer of its own, the
//     lowest number from 1 that is free (their presses go to the UI); a finger that finds all
//     kPointerCount numbers taken is not followed;
//   - the right and middle buttons are mouse buttons; mouse motion moves pointer 0, and every
//     pointer's motion feeds the "Mouse X" and "Mouse Y" axes;
//   - a finger's drag that did not start on the UI counts as the right button held for as long
//     as it lasts, so the player aims by dragging on a touch screen as with the right button,
//     while another finger holds the fire button;
//   - the device's back key (AC Back) is Escape.
// An input script (--input) plays as it does headless, but its key, mouse and pointer actions go
// through SDL's event queue, as a player's would, and arrive the frame after: pointer 0 as the
// mouse, the other pointers as fingers of a touch device of the script's own.

#include "engine/input/headless_input.h"
#include "engine/input/input_model.h"

#include <SDL.h>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class SdlInput final : public InputBackend {
public:
    SdlInput(Runtime& runtime, SDL_Window* window, std::shared_ptr<const InputScript> script);

    // One event from SDL's queue; returns whether it was an input event.
    bool take(const SDL_Event& event);

    void poll(std::vector<InputEvent>& out) override;
    void cursorLockChanged(bool locked) override;
    void sceneSwapped() override { script_.sceneSwapped(); }
    const std::string& scriptWaitExpired() const override { return script_.scriptWaitExpired(); }

    // SDL's key for one of ours, and back; nothing for keys the game does not name.
    static std::optional<Key> keyOf(SDL_Scancode scancode);
    static std::optional<SDL_Scancode> scancodeOf(Key key);

    // A point of the window (SDL's points from the top-left) in screen pixels from the
    // lower-left.
    glm::vec2 toScreen(float windowX, float windowY) const;

private:
    // A finger that is down, by the pointer number it was given.
    struct Finger {
        bool down = false;
        SDL_TouchID touch = 0;
        SDL_FingerID id = 0;
        bool aims = false;
    };

    glm::vec2 fingerToScreen(float x, float y) const;
    glm::vec2 screenToFinger(glm::vec2 screen) const;
    glm::ivec2 toWindow(glm::vec2 screen) const;
    void push(const InputEvent& event);
    void takeFinger(const SDL_TouchFingerEvent& finger);
    std::optional<int> pointerOf(const SDL_TouchFingerEvent& finger) const;
    std::optional<int> freePointer() const;
    void sendScripted(const InputEvent& event, std::vector<InputEvent>& out);
    bool toFingerEvent(const InputEvent& event, SDL_Event& sdl) const;

    Runtime& runtime_;
    SDL_Window* window_;
    HeadlessInput script_;
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> scripted_;
    // Index 0, the mouse's, is never a finger's.
    std::array<Finger, kPointerCount> fingers_{};
    // Fingers whose drag aims, which hold the right button between them.
    int aimingFingers_ = 0;
};

} // namespace engine
