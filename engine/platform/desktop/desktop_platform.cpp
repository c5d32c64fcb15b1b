/*
 * Opens an SDL window with an OpenGL 3.3 core context, fits a runtime with the models that draw,
 * sound and read input on the desktop, and drives its frames. The order is open(), install(),
 * run(): the loop works through the runtime and the plain render, UI and input pointers that
 * install() keeps. In each turn the events go to the pacer, the input and the ads, the pacer
 * grants a time step or none, the runtime runs one frame, and the picture is presented and
 * swapped. A screenshot is taken between the frame and its presentation, and the trace gets a
 * description of what it shows.
 */
#include "engine/platform/desktop/desktop_platform.h"

#include "engine/anim/anim_setup.h"
#include "engine/audio/audio_setup.h"
#include "engine/data/scene_file_loader.h"
#include "engine/input/input_model.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/desktop/desktop_device.h"
#include "engine/platform/desktop/gl.h"
#include "engine/platform/desktop/gl_render.h"
#include "engine/platform/desktop/gl_ui.h"
#include "engine/platform/desktop/png_file.h"
#include "engine/platform/desktop/screen_coverage.h"
#include "engine/platform/desktop/sdl_audio.h"
#include "engine/platform/desktop/sdl_input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_model.h"
#include "engine/render/render_setup.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/sdk_setup.h"
#include "engine/services/device_services.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_setup.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

namespace {

// These SDL drivers run without a window anyone could see, so a successful SDL start alone does
// not prove there is a display.
bool showsWindows(std::string_view driver) {
    return driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

nlohmann::ordered_json colourJson(Colour c) {
    return {c.r, c.g, c.b, c.a};
}

// The camera whose picture fills the screen: of those that clear it to their colour, the last
// drawn (a cutscene camera over the gun camera).
const Camera* screenCamera(std::span<Camera* const> cameras) {
    // Null when no camera clears to its colour. At equal depth the later one in the list wins,
    // because the test is >= and not >.
    const Camera* top = nullptr;
    for (const Camera* c : cameras) {
        if (c->clear == Camera::Clear::Colour && (top == nullptr || c->depth >= top->depth)) {
            top = c;
        }
    }
    return top;
}

// Seconds on a clock that never goes back; its zero point is arbitrary, so only differences
// between two calls mean anything.
double wallSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

} // namespace

// The name of the SDL driver that can show windows here, or an empty string when there is none. A
// set but empty variable counts as unset.
std::string displayDriver() {
    // Without either variable no window can show; asking SDL would only have it try Wayland and
    // complain on standard error before it settles for "offscreen".
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
        return {};
    }
    // Video that was already running is used as it is and left running; it is shut down again
    // below only if this call started it.
    const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return {};
    }
    const char* name = SDL_GetCurrentVideoDriver();
    // The name is copied into a string while video is still up, since SDL's pointer belongs to the
    // driver that may be shut down next.
    std::string driver = name != nullptr && showsWindows(name) ? name : "";
    if (!wasUp) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return driver;
}

// A non-empty `unattended` says why no person plays the run; such a run must not stop when its
// window loses the focus.
DesktopPlatform::DesktopPlatform(const DesktopOptions& options) : options_(options) {
    if (!options_.unattended.empty()) {
        pacer_.keepRunningUnfocused();
    }
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::open(const DesktopOptions& options,
                                                       std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video does not start: ") + SDL_GetError();
        return nullptr;
    }
    // From here the platform owns the SDL start, so each failing return below destroys it and its
    // destructor undoes whatever has been made so far.
    std::unique_ptr<DesktopPlatform> platform(new DesktopPlatform(options));
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || !showsWindows(driver)) {
        error = std::string("no display to open a window on (SDL's video driver is '") +
                (driver != nullptr ? driver : "none") + "'; set DISPLAY, or run headless)";
        return nullptr;
    }
    // SDL reads these attributes when it makes the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // With high DPI allowed the window's size and its pixels can differ: 1280x720 asked for on a
    // display scaled by 2 can give 2560x1440 pixels. Sizes for drawing therefore come from
    // drawableSize(), not from the options.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    platform->window_ = SDL_CreateWindow("Convoy", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.width, options.height, flags);
    if (platform->window_ == nullptr) {
        error = std::string("the window cannot be opened: ") + SDL_GetError();
        return nullptr;
    }
    platform->context_ = SDL_GL_CreateContext(platform->window_);
    if (platform->context_ == nullptr) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    return platform;
}

// Also runs for a platform that open() gave up on halfway, hence the null checks. The context goes
// before the window it draws to.
DesktopPlatform::~DesktopPlatform() {
    // The models hold GL objects and the window; the runtime that owns them goes first, so what
    // is left here is the context and the window.
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The size in pixels, at least 1x1, so that a window with no area cannot bring a zero into the
// divisions and buffer sizes that follow from it.
glm::ivec2 DesktopPlatform::drawableSize() const {
    int w = 1;
    int h = 1;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

// Both GL parts are made before any model is added, so on a false return the runtime has been
// given none of the models below.
bool DesktopPlatform::install(Runtime& runtime, std::string& error) {
    runtime_ = &runtime;
    const HeadlessOptions& device = options_.device;
    const glm::ivec2 size = drawableSize();
    // A copy of the device options with the window's real pixels in place of the configured screen
    // size; the safe area and the rest stay as given.
    HeadlessOptions screen = device;
    screen.screenWidth = size.x;
    screen.screenHeight = size.y;

    auto render = GlRender::create(runtime, options_.shaderDir, error);
    if (!render) {
        return false;
    }
    auto ui = GlUi::create(runtime, *render, options_.shaderDir, error);
    if (!ui) {
        return false;
    }
    // Ownership moves to the runtime further down, so these plain pointers, like `input_`, are
    // good only as long as the runtime keeps its models.
    render_ = render.get();
    ui_ = ui.get();
    auto input = std::make_unique<SdlInput>(runtime, window_, device.inputScript);
    input_ = input.get();

    // In frame order: physics, input, rendering, then the UI over it, animation, audio, services;
    // the scene loader, first, takes its turn at the end of the frame.
    installSceneFileLoader(runtime);
    runtime.addModel(std::make_unique<PhysicsWorld>(runtime));
    runtime.addModel(std::make_unique<InputModel>(runtime, std::move(input)));
    installRender(runtime, std::move(render), screen);
    installUi(runtime, std::move(ui));
    installHeadlessAnimation(runtime);
    installAudio(runtime, std::make_unique<SdlAudio>(runtime.log()));
    runtime.addModel(std::make_unique<DeviceServices>(
        runtime, std::make_unique<DesktopDevice>(runtime.log(), !device.offline),
        ServicesOptions{device.dataDir, device.memoryMb}));
    installLocalAdNetwork(runtime, device);
    installLocalAnalytics(runtime, device);
    // Comes last because it looks up the render model, which has to be in the runtime by then.
    syncScreenSize();
    return true;
}

// [SECTION] The loop

int64_t DesktopPlatform::run(const RunLimits& limits,
                             const std::function<void(int64_t)>& afterFrame) {
    // A negative limit means no limit, and a frame limit of 0 ends the run before its first frame.
    // The result counts frames that were run and swapped; turns without a step do not count.
    Runtime& rt = *runtime_;
    int64_t frames = 0;
    double lastFrameStart = wallSeconds();
    while (!rt.quitRequested() && !closed_) {
        if (limits.frames >= 0 && frames >= limits.frames) {
            break;
        }
        // The small allowance catches sums of steps that end a hair short: with a limit of 2 s, a
        // clock at 1.9999999999 ends the run instead of adding a frame.
        if (limits.seconds >= 0.0 && rt.clock().realTime() >= limits.seconds - 1e-9) {
            break;
        }
        pumpEvents();
        // Checked again so that closing the window does not cost one more frame.
        if (closed_) {
            break;
        }
        const double now = wallSeconds();
        const auto step = pacer_.beginFrame(now);
        if (!step) {
            // Minimised or in the background: no frames, and the time is dropped on return.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        // Settings and size go in before the frame, so a window resized by the events above is
        // laid out and drawn at its new size at once.
        applyDisplaySettings();
        syncScreenSize();
        rt.runFrame(*step);
        // Has to come after the frame is drawn and before it is presented; the pixels are read
        // from the renderer's own screen framebuffer, not from the window.
        if (!options_.screenshot.empty() && !screenshotTaken_ &&
            rt.clock().realTime() >= options_.screenshotAt - 1e-9) {
            takeScreenshot();
        }
        render_->present(drawableSize());
        SDL_GL_SwapWindow(window_);
        ++frames;
        const double end = wallSeconds();
        // Measured from one swap to the next, so the time includes the delay at the end of the
        // previous turn: an even 60 frames a second shows as about 16.7 ms, however short the work
        // was.
        times_.push(static_cast<float>((end - lastFrameStart) * 1000.0));
        lastFrameStart = end;
        // The overlay holds a pointer to `times_`, so copying the figures here is all it needs to
        // show the latest frame.
        const RenderStats& stats = render_->stats();
        times_.drawCalls = stats.drawCalls;
        times_.instances = stats.instances;
        times_.triangles = stats.triangles;
        times_.shadowDrawCalls = stats.shadowDrawCalls;
        times_.shadowTriangles = stats.shadowTriangles;
        times_.submitMs = stats.submitMs;
        times_.driverMs = stats.driverMs;
        if (afterFrame) {
            afterFrame(frames);
        }
        // Asked for anew each frame, so a rate the game changes takes effect at once.
        const int target = rt.model<DeviceServices>().targetFrameRate();
        if (const double wait = pacer_.waitBeforeNext(wallSeconds(), target); wait > 0.0) {
            // The cast drops the fraction: a wait of 0.0069 s asks for 6 ms. SDL_Delay may
            // oversleep but does not return early, so rounding down keeps the frame from starting
            // late by rounding.
            SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    return frames;
}

// Empties the whole queue, even after a quit event; run() looks at `closed_` afterwards. Window
// events stay here, while the others go to the input unless an ad takes them.
void DesktopPlatform::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT) {
            closed_ = true;
        } else if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focusLost();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                pacer_.focusGained();
                tellInputFocus(true);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                pacer_.minimised();
                break;
            case SDL_WINDOWEVENT_RESTORED:
                pacer_.restored();
                break;
            default:
                break;
            }
        } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
                   (e.key.keysym.scancode == SDL_SCANCODE_F3 ||
                    e.key.keysym.scancode == SDL_SCANCODE_F4)) {
            // Only the first press toggles, as the repeats of a held key would flip the view on
            // and off. The game's input still gets the key, so it sees the press as well as the
            // release.
            toggleDebugView(e.key.keysym.scancode == SDL_SCANCODE_F3);
            input_->take(e);
        } else if (!adTakes(e)) {
            input_->take(e);
        }
    }
}

// The input is told in every case, while the log line is written once a run and only for
// unattended ones, however often the focus changes.
void DesktopPlatform::focusLost() {
    pacer_.focusLost();
    tellInputFocus(false);
    if (!options_.unattended.empty() && !saidUnfocused_ && runtime_ != nullptr) {
        saidUnfocused_ = true;
        runtime_->log().info("window: the focus went to another window; the run goes on without "
                             "it, since no person plays it (" +
                             options_.unattended + ")");
    }
}

// The cursor lock lets go while another window has the focus, a run no person plays included.
void DesktopPlatform::tellInputFocus(bool focused) {
    // Does nothing before install() has set the runtime, or when the runtime has no input model.
    if (runtime_ != nullptr) {
        if (InputModel* input = runtime_->findModel<InputModel>()) {
            input->setFocused(focused);
        }
    }
}

// F3 the frame-time overlay, F4 the collider outlines.
void DesktopPlatform::toggleDebugView(bool overlay) {
    if (overlay) {
        overlay_ = !overlay_;
        // The overlay reads `times_` in place, so this platform must outlive the UI's use of it;
        // null takes the overlay away.
        ui_->setOverlay(overlay_ ? &times_ : nullptr);
    } else {
        colliders_ = !colliders_;
        render_->setDrawColliders(colliders_);
    }
}

// An ad drawn over the game takes the presses that land on it.
bool DesktopPlatform::adTakes(const SDL_Event& e) {
    // SDL also makes mouse events out of touches and marks them with this id. They are skipped
    // because the finger event below already stands for the same press.
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
        e.button.which != SDL_TOUCH_MOUSEID) {
        return ui_->takeAdPress(
            input_->toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
    }
    if (e.type == SDL_FINGERDOWN) {
        // Finger positions run from 0 to 1 with y downwards, whereas the screen's y goes up. On
        // 1000x2000 pixels a touch at (0.25, 0.1) becomes (250, 1800).
        const glm::ivec2 size = drawableSize();
        return ui_->takeAdPress({e.tfinger.x * static_cast<float>(size.x),
                                 (1.0f - e.tfinger.y) * static_cast<float>(size.y)});
    }
    return false;
}

// The quality preset is passed on every frame, but the swap interval only when the setting differs
// from the one last applied. Counts of 1 and 2 both give an interval of 1.
void DesktopPlatform::applyDisplaySettings() {
    const DisplaySettings& display = runtime_->model<DeviceServices>().display();
    render_->setQuality(DeviceServices::qualityPreset(display.qualityLevel));
    if (display.vSyncCount != appliedSwapInterval_) {
        // Waiting for more than one refresh is not offered by SDL; the target rate paces those.
        SDL_GL_SetSwapInterval(display.vSyncCount > 0 ? 1 : 0);
        appliedSwapInterval_ = display.vSyncCount;
    }
}

// The UI gets the size and the safe area on every call; the render model hears of the size only
// when it has changed.
void DesktopPlatform::syncScreenSize() {
    const glm::ivec2 size = drawableSize();
    const HeadlessOptions& d = options_.device;
    ui_->setScreen(size, {static_cast<float>(d.safeX), static_cast<float>(d.safeY),
                          static_cast<float>(d.safeWidth), static_cast<float>(d.safeHeight)});
    if (size != screen_) {
        screen_ = size;
        runtime_->model<RenderModel>().setScreenSize(size.x, size.y);
    }
}

void DesktopPlatform::takeScreenshot() {
    // Set before the attempt, so a write that fails is not tried again on each later frame;
    // `screenshotWritten_` keeps the outcome.
    screenshotTaken_ = true;
    const RgbaImage shot = screenPixels();
    const glm::ivec2 size(shot.width, shot.height);
    const std::vector<uint8_t>& flipped = shot.pixels;
    std::string error;
    screenshotWritten_ = writePng(options_.screenshot, size.x, size.y, flipped, error);
    if (screenshotWritten_) {
        traceScreenshot(size);
        runtime_->log().info("screenshot " + options_.screenshot.string() + " of the frame at " +
                             std::to_string(runtime_->clock().realTime()) + " s");
    }
}

RgbaImage DesktopPlatform::screenPixels() const {
    // The renderer's own size and not the window's, since it is the renderer's framebuffer that is
    // read.
    const glm::ivec2 size = render_->screenSize();
    std::vector<uint8_t> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, render_->screenFramebuffer());
    // Rows are packed without padding, which the row offsets below count on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; a PNG's at the top. The screen is opaque.
    const size_t row = static_cast<size_t>(size.x) * 4;
    RgbaImage shot{size.x, size.y, std::vector<uint8_t>(pixels.size())};
    // Turns the rows over: at a height of 720, row 0 of the result comes from row 719 of what GL
    // returned.
    for (int y = 0; y < size.y; ++y) {
        std::memcpy(&shot.pixels[static_cast<size_t>(y) * row],
                    &pixels[static_cast<size_t>(size.y - 1 - y) * row], row);
    }
    // Each pixel is four bytes with alpha last, so this overwrites whatever blending left in the
    // framebuffer's alpha.
    for (size_t i = 3; i < shot.pixels.size(); i += 4) {
        shot.pixels[i] = 255;
    }
    return shot;
}

// What the screenshot shows where, for tools and tests that check it: for each mesh renderer the
// camera whose picture fills the screen sees, the box of its bounds and, where some of it shows,
// how many pixels and one pixel well inside them ("sample"); for each UI image, the shown part
// (world canvases placed as drawn). In the image's pixels from its top-left corner, with the colour
// each was given.
void DesktopPlatform::traceScreenshot(glm::ivec2 size) {
    Runtime& rt = *runtime_;
    // With tracing off, none of the searching and covering below is paid for.
    if (!rt.trace().enabled()) {
        return;
    }
    const auto describe = [](const SceneObject& o, glm::vec4 box, Colour c) {
        return nlohmann::ordered_json{{"id", o.id()},
                                      {"name", o.name()},
                                      {"tag", o.tag()},
                                      {"path", o.path()},
                                      {"box", {box.x, box.y, box.z, box.w}},
                                      {"colour", colourJson(c)}};
    };
    nlohmann::ordered_json ui = nlohmann::ordered_json::array();
    std::vector<glm::vec4> uiBoxes;
    for (const UiImage* image : rt.findAll<UiImage>()) {
        if (const auto a = ui_->onScreen(image->object(), image->filledArea())) {
            // UI areas are measured from the bottom-left corner and boxes from the top-left. On a
            // screen 720 high, an area at y 100 with height 50 gets its top at 720 - 100 - 50 =
            // 570.
            const glm::vec4 box(a->x, static_cast<float>(size.y) - a->y - a->height, a->width,
                                a->height);
            ui.push_back(describe(image->object(), box, image->colour));
            // An image with zero alpha is still listed but hides nothing, so it is kept out of the
            // boxes that cover meshes.
            if (image->colour.a > 0.0f) {
                uiBoxes.push_back(box);
            }
        }
    }
    nlohmann::ordered_json texts = nlohmann::ordered_json::array();
    for (const Text* label : rt.findAll<Text>()) {
        // Labels without a box are left out, and those listed do not count as covering the meshes
        // behind them.
        if (const auto a = ui_->textBox(*label)) {
            const glm::vec4 box(a->x, static_cast<float>(size.y) - a->y - a->height, a->width,
                                a->height);
            nlohmann::ordered_json entry = describe(label->object(), box, label->colour);
            entry["text"] = label->text;
            texts.push_back(std::move(entry));
        }
    }
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    // Without such a camera the list of objects stays empty, but the UI images and texts are still
    // written.
    if (const Camera* camera = screenCamera(rt.model<RenderModel>().cameras())) {
        const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
        const glm::mat4 vp = camera->projectionMatrix(aspect) * camera->viewMatrix();
        ScreenCoverage coverage(size, 4);
        for (const MeshRenderer* r : rt.findAll<MeshRenderer>()) {
            const Mesh* mesh = r->drawnMesh();
            if (mesh == nullptr || mesh->triangles().empty() ||
                !camera->sees(r->object().layer())) {
                continue;
            }
            const glm::mat4 toClip = vp * r->transform().localToWorld();
            const auto box = projectedBox(mesh->bounds(), toClip, size);
            // A mesh with no box on the screen gets no entry at all, unlike one that is merely
            // hidden, which is listed without "pixels".
            if (!box) {
                continue;
            }
            const Material* m = r->drawnMaterial();
            const Colour colour = m != nullptr ? m->colour() : Colour{};
            // Transparent meshes are drawn over the rest and hide nothing.
            if (colour.a >= 1.0f) {
                // The mesh is drawn under the index its entry is about to get, so this must stay
                // ahead of the push_back below. With three entries listed it draws as 3 and
                // becomes objects[3].
                coverage.drawMesh(static_cast<int>(objects.size()), *mesh, toClip);
            }
            objects.push_back(describe(r->object(), *box, colour));
        }
        // The UI lies over the whole scene, so its boxes are applied after all the meshes and take
        // away the pixels under them, even where an image is only partly opaque.
        for (const glm::vec4& box : uiBoxes) {
            coverage.cover(box);
        }
        // The results line up with `objects` by index. Entries of transparent meshes were never
        // drawn into the coverage, so they get neither "pixels" nor "sample".
        const auto seen = coverage.seen(static_cast<int>(objects.size()));
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i]) {
                objects[i]["pixels"] = seen[i]->pixels;
                objects[i]["sample"] = {seen[i]->sample.x, seen[i]->sample.y};
            }
        }
    }
    rt.trace().write("screenshot", {{"file", options_.screenshot.string()},
                                    {"width", size.x},
                                    {"height", size.y},
                                    {"objects", std::move(objects)},
                                    {"ui", std::move(ui)},
                                    {"texts", std::move(texts)}});
}

} // namespace engine
