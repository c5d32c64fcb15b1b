// A window that loses the focus, as one does without a window manager when another window opens:
// a run that no person plays goes on to its limit and says so once; one a person plays pauses.
// Needs a display (./test starts Xvfb); the focus loss is the window event the display sends.

#include "engine/core/log.h"
#include "engine/input/input_model.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// SDL and the GL driver keep some memory until the process ends (the window runs of `convoy play`
// turn leak checks off for that); what they take while this window is open is not a leak, nor is
// what the session bus library that SDL starts takes on its own thread.
struct KeptUntilExit {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#endif
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace {

// Ends the loop as closing the window does, should it never end by itself.
Uint32 pushQuit(Uint32 /*interval*/, void* /*unused*/) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

void loseFocus(SDL_Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

void gainFocus(SDL_Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

struct FocusCase {
    const char* unattended;
    bool runsOn;
};

TEST(WindowFocus, AnUnattendedRunGoesOnWithoutTheFocusAndOneAPersonPlaysPauses) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    for (const FocusCase c : {FocusCase{"--seconds", true}, FocusCase{"", false}}) {
        SCOPED_TRACE(*c.unattended != '\0' ? c.unattended : "a person plays");
        const testing_support::TempDir dir;
        dir.write("build.json", R"({ "scenes": [] })");
        testing_support::DisplayLock turn;
        [[maybe_unused]] const KeptUntilExit kept;
        engine::DesktopOptions options;
        options.width = 320;
        options.height = 180;
        options.shaderDir = std::filesystem::path(CONVOY_ASSETS) / "shaders";
        options.device.dataDir = dir.path();
        options.unattended = c.unattended;
        std::string error;
        auto platform = engine::DesktopPlatform::open(options, error);
        ASSERT_TRUE(platform) << error;
        engine::KindRegistry kinds;
        engine::registerEngineKinds(kinds);
        engine::Runtime rt(kinds, {dir.path()});
        rt.log().setEcho(false);
        engine::LogCapture logs(rt.log());
        ASSERT_TRUE(platform->install(rt, error)) << error;
        // The display's own events of a new window come first.
        platform->run({-1.0, 3});
        const double before = rt.clock().realTime();

        SDL_Window* window = SDL_GL_GetCurrentWindow();
        loseFocus(window);
        loseFocus(window);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();
        const SDL_TimerID guard = SDL_AddTimer(c.runsOn ? 30000 : 500, pushQuit, nullptr);
        const int64_t frames = platform->run({before + 0.3, -1});
        SDL_RemoveTimer(guard);
        SDL_QuitSubSystem(SDL_INIT_TIMER);

        const char* said = "the run goes on without it";
        if (c.runsOn) {
            EXPECT_GE(rt.clock().realTime(), before + 0.3 - 1e-9) << "ran to its limit";
            EXPECT_EQ(logs.count(said), 1) << "said once";
        } else {
            EXPECT_EQ(frames, 0) << "no frames until the focus comes back";
            EXPECT_EQ(logs.count(said), 0);
        }
    }
}

TEST(WindowFocus, TheCursorLockLetsGoWhileTheWindowIsWithoutTheFocus) {
    if (engine::displayDriver().empty()) {
        GTEST_SKIP() << "no display; ./test starts Xvfb for this, or set DISPLAY";
    }
    const testing_support::TempDir dir;
    dir.write("build.json", R"({ "scenes": [] })");
    testing_support::DisplayLock turn;
    [[maybe_unused]] const KeptUntilExit kept;
    engine::DesktopOptions options;
    options.width = 320;
    options.height = 180;
    options.shaderDir = std::filesystem::path(CONVOY_ASSETS) / "shaders";
    options.device.dataDir = dir.path();
    // Frames go on without the focus, so the lock is seen in them.
    options.unattended = "--seconds";
    std::string error;
    auto platform = engine::DesktopPlatform::open(options, error);
    ASSERT_TRUE(platform) << error;
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    engine::Runtime rt(kinds, {dir.path()});
    rt.log().setEcho(false);
    engine::LogCapture logs(rt.log());
    ASSERT_TRUE(platform->install(rt, error)) << error;
    platform->run({-1.0, 3});
    engine::InputModel& input = rt.model<engine::InputModel>();
    SDL_Window* window = SDL_GL_GetCurrentWindow();

    input.setCursorLocked(true);
    // A display without relative motion refuses the mode; the lock is still the model's.
    const bool relative = SDL_GetRelativeMouseMode() == SDL_TRUE;
    EXPECT_TRUE(input.cursorLocked());
    loseFocus(window);
    platform->run({-1.0, 1});
    EXPECT_FALSE(input.cursorLocked());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    gainFocus(window);
    platform->run({-1.0, 1});
    EXPECT_TRUE(input.cursorLocked());
    if (relative) {
        EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    }
    input.setCursorLocked(false);
}

} // namespace
