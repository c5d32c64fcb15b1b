#pragma once
// The SDL input backend. The platform hands it every input event SDL reports (keys, mouse,
// fingers), which it turns into the input model's events for the next frame:
//   - the left mouse button and the first finger are the pointer (their presses go to the UI);
//   - the right and middle buttons are mouse buttons; mouse motion moves the pointer, which feeds
//     the "Mouse X" and "Mouse Y" axes;
//   - a one-finger drag that did not start on the UI counts as the right button held for as long
//     as it lasts, so the player aims by dragging on a touch screen as with the right button;
//   - the device's back key (AC Back) is Escape.
// An input script (--input) plays as it does headless, but its key, mouse and pointer actions go
// through SDL's event queue, as a player's would, and arrive the frame after.

#include "engine/input/headless_input.h"
#include "engine/input/input_model.h"

#include <SDL.h>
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

    // SDL's key for one of ours, and back; nothing for keys the game does not name.
    static std::optional<Key> keyOf(SDL_Scancode scancode);
    static std::optional<SDL_Scancode> scancodeOf(Key key);

    // A point of the window (SDL's points from the top-left) in screen pixels from the
    // lower-left.
    glm::vec2 toScreen(float windowX, float windowY) const;

private:
    glm::vec2 fingerToScreen(float x, float y) const;
    glm::ivec2 toWindow(glm::vec2 screen) const;
    void push(const InputEvent& event);
    void takeFinger(const SDL_TouchFingerEvent& finger);

    Runtime& runtime_;
    SDL_Window* window_;
    HeadlessInput script_;
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> scripted_;
    // The finger that is the pointer, while one is down.
    std::optional<SDL_FingerID> finger_;
    bool fingerAims_ = false;
};

} // namespace engine
