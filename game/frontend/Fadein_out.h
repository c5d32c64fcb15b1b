#pragma once
// A fade overlay that hides its own object 1.5 s of scaled time after each time it is shown. The
// visible fade is an animation of the overlay's own; hiding the object earlier drops the wait, and
// showing it again starts a new one.

#include "engine/scene/component.h"

namespace game {

class Fadein_out : public engine::Component {
public:
    static constexpr double kShownSeconds = 1.5;

    void onEnable() override;

    engine::Routine OffScreen();

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
