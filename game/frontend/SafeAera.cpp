/*
 * Fits the object's UI rectangle to the screen's safe area by setting its anchors as fractions of
 * the screen size. The same pass runs on enabling and on each update, so a turned or resized
 * screen is followed without an event. The registered fields are results of the latest pass and
 * not settings: a value typed into them is overwritten.
 */
#include "game/frontend/SafeAera.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"

namespace game {

void SafeAera::onEnable() {
    _SafeAera();
}

void SafeAera::onUpdate() {
    _SafeAera();
}

void SafeAera::_SafeAera() {
    auto& ui = runtime().model<engine::UiModel>();
    const float width = static_cast<float>(ui.screenWidth());
    const float height = static_cast<float>(ui.screenHeight());
    // A minimised window has no size to take fractions of; its last fit stays until it is back.
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    engine::UiRect* rect = object().get<engine::UiRect>();
    // Looked up on each pass and emptied when there is none, so the field does not go on naming a
    // rect that was removed.
    rectTransform = rect != nullptr ? engine::refTo(*rect) : engine::Ref<engine::UiRect>();
    if (rect == nullptr) {
        // Once, not every frame.
        if (!reportedNoRect_) {
            // The flag stops the message and not the work: if a rect is added later, the next
            // update fits it.
            reportedNoRect_ = true;
            log().error(runtime().describe(*this) +
                        ": the object has no UiRect, so nothing is kept on the safe area");
        }
        return;
    }
    safeArea = ui.safeArea();
    // On a 1000 by 2000 screen, a safe area at (0, 100) that is 1000 wide and 1800 high gives
    // anchors (0, 0.05) and (1, 0.95).
    minAnchor = {safeArea.x / width, safeArea.y / height};
    maxAnchor = {(safeArea.x + safeArea.width) / width, (safeArea.y + safeArea.height) / height};
    rect->setAnchors(minAnchor, maxAnchor);
}

void SafeAera::describe(engine::KindRegistry& registry) {
    registry.add<SafeAera>("SafeAera")
        .field("rectTransform", &SafeAera::rectTransform)
        .field("safeArea", &SafeAera::safeArea)
        .field("minAnchor", &SafeAera::minAnchor)
        .field("maxAnchor", &SafeAera::maxAnchor)
        .op("_SafeAera", &SafeAera::_SafeAera);
}

} // namespace game
