#pragma once
// The desktop backend: an SDL2 window with an OpenGL 3.3 core context, and the loop that feeds the
// runtime's frames from the wall clock (frame_pacer.h) and shows each one. Installs the engine's
// models with their desktop backends: SDL input, OpenGL rendering and UI, SDL audio, the
// system's opener; physics, animation, ads and analytics are the runtime's own.
//
// The window is resizable and high-DPI aware: the screen is the drawable's size in pixels.
// Vertical sync, the target frame rate and the graphics quality level follow the device
// services. F3 shows or hides the frame-time overlay. A screenshot (a PNG of the screen as drawn,
// UI included) can be taken of the first frame at or past a given unscaled time; the run goes on,
// and the trace gets a "screenshot" line telling where each object and UI image lies in it. Without
// the focus the loop runs no frames, unless the run is unattended (DesktopOptions::unattended).

#include "engine/platform/desktop/frame_pacer.h"
#include "engine/platform/desktop/png_file.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/setup.h"

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

class GlRender;
class GlUi;
class Runtime;
class SdlInput;

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::filesystem::path shaderDir;
    std::filesystem::path screenshot;
    double screenshotAt = 0.0;
    // The device, ads, data directory and input script, as for a headless run; the screen's
    // size there is the window's.
    HeadlessOptions device;
    // What makes this a run that no person plays ("--seconds", "--input", ...), which then keeps
    // running when the window loses the focus and says so once; empty for a run a person plays,
    // which pauses without the focus.
    std::string unattended;
};

// The name of the video driver SDL picks here, when it is one that shows a window ("x11",
// "wayland", ...); empty when there is no display: neither DISPLAY nor WAYLAND_DISPLAY is set, or
// SDL falls back to "offscreen" or "dummy" (whose initialisation succeeds).
std::string displayDriver();

class DesktopPlatform {
public:
    // Null, with `error` set to one line, when no window or GL 3.3 context can be had.
    static std::unique_ptr<DesktopPlatform> open(const DesktopOptions& options, std::string& error);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Installs the models in `runtime`; false, with `error`, when the shaders do not build.
    bool install(Runtime& runtime, std::string& error);
    // Runs frames until a limit (unscaled seconds, frames) is reached, the window is closed or
    // the game quits; returns the frames run.
    int64_t run(const RunLimits& limits, const std::function<void(int64_t)>& afterFrame = {});

    bool screenshotTaken() const { return screenshotTaken_; }
    // Whether the screenshot taken was saved; the caller reports a failure once, at the end.
    bool screenshotWritten() const { return screenshotWritten_; }
    // The screen as last drawn, UI included, rows from the top.
    RgbaImage screenPixels() const;
    // The last frames' times and the last frame's draw counts.
    const FrameTimes& frameTimes() const { return times_; }

private:
    explicit DesktopPlatform(const DesktopOptions& options);
    void pumpEvents();
    void focusLost();
    void tellInputFocus(bool focused);
    bool adTakes(const SDL_Event& event);
    void toggleDebugView(bool overlay);
    void applyDisplaySettings();
    void syncScreenSize();
    void takeScreenshot();
    void traceScreenshot(glm::ivec2 size);
    glm::ivec2 drawableSize() const;

    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Runtime* runtime_ = nullptr;
    GlRender* render_ = nullptr;
    GlUi* ui_ = nullptr;
    SdlInput* input_ = nullptr;
    FramePacer pacer_;
    FrameTimes times_;
    bool overlay_ = false;
    bool colliders_ = false;
    bool closed_ = false;
    bool screenshotTaken_ = false;
    bool saidUnfocused_ = false;
    bool screenshotWritten_ = false;
    int appliedSwapInterval_ = -1;
    glm::ivec2 screen_{0};
};

} // namespace engine
