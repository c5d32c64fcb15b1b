/*
 * Registers a render model with the runtime around whichever backend the caller hands over; the
 * headless entry point supplies a HeadlessRender and goes through the same call, with the same
 * screen size.
 */
#include "engine/render/render_setup.h"

#include "engine/render/headless_render.h"
#include "engine/render/render_model.h"

namespace engine {

void installRender(Runtime& runtime, std::unique_ptr<RenderBackend> backend,
                   const ScreenSize& screen) {
    runtime.addModel(std::make_unique<RenderModel>(runtime, std::move(backend), screen.screenWidth,
                                                   screen.screenHeight));
}

void installHeadlessRender(Runtime& runtime, const ScreenSize& screen) {
    installRender(runtime, std::make_unique<HeadlessRender>(), screen);
}

} // namespace engine
