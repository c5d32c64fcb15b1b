/*
 * Passes each press on to the ad facade, which is looked up through publishedAdManager at that
 * moment rather than kept in a field.
 */
#include "game/monetisation/ToolKit_Ads_Calling.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/monetisation/AdManager.h"

namespace game {

void ToolKit_Ads_Calling::Applovin_Show_MREC_Ad() {
    publishedAdManager(runtime()).Applovin_Show_MREC_Ad();
}

void ToolKit_Ads_Calling::Applovin_Hide_MREC_Ad() {
    publishedAdManager(runtime()).Applovin_Hide_MREC_Ad();
}

void ToolKit_Ads_Calling::Applovin_Show_AppOpen_Ad() {
    publishedAdManager(runtime()).Applovin_Show_AppOpen_Ad();
}

void ToolKit_Ads_Calling::describe(engine::KindRegistry& registry) {
    // The strings are the registered names, separate from the C++ ones: renaming a method does not
    // change them.
    registry.add<ToolKit_Ads_Calling>("ToolKit_Ads_Calling")
        .op("Applovin_Show_MREC_Ad", &ToolKit_Ads_Calling::Applovin_Show_MREC_Ad)
        .op("Applovin_Hide_MREC_Ad", &ToolKit_Ads_Calling::Applovin_Hide_MREC_Ad)
        .op("Applovin_Show_AppOpen_Ad", &ToolKit_Ads_Calling::Applovin_Show_AppOpen_Ad);
}

} // namespace game
