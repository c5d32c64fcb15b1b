#pragma once
// Plays the character store as a person saving up would: it steps right to the next character
// not yet owned and buys it once the balance covers its price, and passes on over the ones it
// cannot afford; at the last character it stops. Each press is a click of the topmost active
// button bound to the arrow or the purchase, at its centre through the UI's hit test, and only
// when the hit test lands on that very button. Presses are half a second of unscaled time apart.

#include "app/autoplay.h"
#include "engine/input/input_script.h"

namespace app {

class StorePlayer : public Autoplayer {
public:
    static constexpr double kPause = 0.5;

    StorePlayer();
    void afterFrame(engine::Runtime& runtime) override;

private:
    bool pressBuyWhenAffordable(engine::Runtime& runtime);
    bool pressRight(engine::Runtime& runtime);

    engine::BoundCall buy_;
    engine::BoundCall right_;
    double nextPressAt_ = 0.0;
};

} // namespace app
