// The keys a player walks with, from SDL's key events through the SDL input backend to the input
// model's axes and the touch layer's buttons. No window: key events need none.

#include "engine/input/input_model.h"
#include "engine/platform/desktop/sdl_input.h"
#include "tests/support/runtime_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace {

using engine::InputModel;
using engine::SdlInput;

// Only the type and scancode are set; the rest stays zero, so the key code is SDLK_UNKNOWN and the
// backend has to go by the key's position, not its letter.
SDL_Event keyEvent(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    return e;
}

// Keys held together and what they must give: axis values while held, then whether Run is down and
// Jump was pressed.
struct WalkCase {
    const char* name;
    std::initializer_list<SDL_Scancode> held;
    float horizontal;
    float vertical;
    bool run;
    bool jump;
};

TEST(SdlInput, WalkingKeysFeedTheAxesAndTheRunAndJumpButtons) {
    // Opposite keys cancel, also across the two key sets: A with Right is -1 + 1 = 0. Diagonals
    // are not scaled down: W with D gives 1 on both axes.
    const WalkCase cases[] = {
        {"W", {SDL_SCANCODE_W}, 0, 1, false, false},
        {"S", {SDL_SCANCODE_S}, 0, -1, false, false},
        {"A", {SDL_SCANCODE_A}, -1, 0, false, false},
        {"D", {SDL_SCANCODE_D}, 1, 0, false, false},
        {"Up", {SDL_SCANCODE_UP}, 0, 1, false, false},
        {"Down", {SDL_SCANCODE_DOWN}, 0, -1, false, false},
        {"Left", {SDL_SCANCODE_LEFT}, -1, 0, false, false},
        {"Right", {SDL_SCANCODE_RIGHT}, 1, 0, false, false},
        {"A and D", {SDL_SCANCODE_A, SDL_SCANCODE_D}, 0, 0, false, false},
        {"A and Right", {SDL_SCANCODE_A, SDL_SCANCODE_RIGHT}, 0, 0, false, false},
        {"W and D", {SDL_SCANCODE_W, SDL_SCANCODE_D}, 1, 1, false, false},
        {"left Shift and W", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_W}, 0, 1, true, false},
        {"right Shift", {SDL_SCANCODE_RSHIFT}, 0, 0, true, false},
        {"Space", {SDL_SCANCODE_SPACE}, 0, 0, false, true},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new runtime, backend and model for each case, so no key or button state carries over.
        testing_support::RuntimeFixture fixture;
        auto backend = std::make_unique<SdlInput>(fixture.rt(), nullptr, nullptr);
        // The model takes ownership of the backend below; this reference stays valid because
        // moving the unique_ptr does not move the object, and events are still fed through it.
        SdlInput& sdl = *backend;
        InputModel input(fixture.rt(), std::move(backend));
        for (SDL_Scancode s : c.held) {
            EXPECT_TRUE(sdl.take(keyEvent(s, true)));
        }
        // Events only reach the axes and buttons when input is processed, so all keys go in first
        // and count as one frame.
        input.processInput();

        // Exact comparison holds because an axis reaches its full value in a single step, without
        // smoothing.
        EXPECT_EQ(input.axis("Horizontal"), c.horizontal);
        EXPECT_EQ(input.axis("Vertical"), c.vertical);
        EXPECT_EQ(input.touch().button("Run"), c.run);
        EXPECT_EQ(input.touch().buttonPressed("Jump"), c.jump);

        for (SDL_Scancode s : c.held) {
            sdl.take(keyEvent(s, false));
        }
        input.processInput();
        EXPECT_EQ(input.axis("Horizontal"), 0.0f);
        EXPECT_EQ(input.axis("Vertical"), 0.0f);
        EXPECT_FALSE(input.touch().button("Run"));
        // The release is seen only in the frame after Space goes up; in the other cases it must
        // stay false.
        EXPECT_EQ(input.touch().buttonReleased("Jump"), c.jump);
    }
}

} // namespace
