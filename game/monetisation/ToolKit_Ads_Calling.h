#pragma once
// The template screens' ad controls: each operation calls the facade of the same name directly,
// with no guard of its own, so a missing facade ends the press and the runtime logs it.

#include "engine/scene/component.h"

namespace game {

class ToolKit_Ads_Calling : public engine::Component {
public:
    void Applovin_Show_MREC_Ad();
    void Applovin_Hide_MREC_Ad();
    void Applovin_Show_AppOpen_Ad();

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
