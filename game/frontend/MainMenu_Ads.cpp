/*
 * Registers the wait panel as a field, then passes the same kind to addAdCallPoints for the shared
 * ad entries.
 */
#include "game/frontend/MainMenu_Ads.h"

#include "engine/scene/kinds.h"

namespace game {

void MainMenu_Ads::describe(engine::KindRegistry& registry) {
    auto kind = registry.add<MainMenu_Ads>("MainMenu_Ads");
    kind.field("AdWAitPanel", &MainMenu_Ads::AdWAitPanel);
    addAdCallPoints(kind);
}

} // namespace game
