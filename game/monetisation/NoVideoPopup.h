#pragma once
// The "NoVideo" popup's behaviour: it tells the player that no rewarded video could be shown and
// removes its object after `closeAfter` seconds of unscaled time (so it also goes in a paused
// game), or at once when its button calls Close.

#include "engine/scene/component.h"

namespace game {

class NoVideoPopup : public engine::Component {
public:
    float closeAfter = 3.0F;

    void onStart() override;
    void Close();

    static void describe(engine::KindRegistry& registry);

private:
    engine::Routine closeLater();
};

} // namespace game
