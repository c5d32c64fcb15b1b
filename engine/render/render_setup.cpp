#include "engine/render/render_setup.h"

#include "engine/render/headless_render.h"
#include "engine/render/render_model.h"
#include "engine/setup.h"

namespace engine {

void installRender(Runtime& runtime, std::unique_ptr<RenderBackend> backend,
                   const HeadlessOptions& options) {
    runtime.addModel(std::make_unique<RenderModel>(runtime, std::move(backend), options.screenWidth,
                                                   options.screenHeight));
}

void installHeadlessRender(Runtime& runtime, const HeadlessOptions& options) {
    installRender(runtime, std::make_unique<HeadlessRender>(), options);
}

} // namespace engine
