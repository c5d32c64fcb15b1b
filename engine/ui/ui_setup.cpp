/*
 * Gives a runtime its UI: a UiModel that takes over the backend, and an asset kind that makes
 * sprites by name. The headless variant builds its backend from the options and then goes through
 * the same path.
 */
#include "engine/ui/ui_setup.h"

#include "engine/core/file_name.h"
#include "engine/ui/headless_ui.h"
#include "engine/ui/sprite.h"

namespace engine {

void installUi(Runtime& runtime, std::unique_ptr<UiBackend> backend) {
    runtime.addModel(std::make_unique<UiModel>(runtime, std::move(backend)));
    runtime.assets().addKind("sprite", [](std::string_view name) -> std::unique_ptr<Asset> {
        // A null result refuses a name that is not a plain file name.
        return isPlainFileName(name) ? std::make_unique<Sprite>() : nullptr;
    });
}

void installHeadlessUi(Runtime& runtime, const UiOptions& options) {
    const ScreenRect safe{static_cast<float>(options.safeX), static_cast<float>(options.safeY),
                          static_cast<float>(options.safeWidth),
                          static_cast<float>(options.safeHeight)};
    installUi(runtime, std::make_unique<HeadlessUi>(
                           glm::ivec2(options.screenWidth, options.screenHeight), safe));
}

} // namespace engine
