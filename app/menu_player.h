#pragma once
// Plays the front end as a person would: accepts consent on the splash, presses play on the main
// menu, goes through the five mode screens, picks the highest open level on level selection and,
// once the level's complete or failed dialog is open, presses home, which brings it back to the
// menu, where it plays the next open level. Each press is a click of the topmost active button
// bound to that call, at its centre through the UI's hit test, and only when the hit test lands
// on that very button, so a fade, an ad or a loading panel over it only delays the press. A level
// is open when its button's lock overlay (its child 1) is not showing. Presses are half a second
// of unscaled time apart, as a person's are, which lets each screen come up before the next one.

#include "app/autoplay.h"
#include "engine/input/input_script.h"

#include <vector>

namespace engine {
class Button;
class SceneObject;
class UiModel;
} // namespace engine

namespace app {

class MenuPlayer : public Autoplayer {
public:
    static constexpr double kPause = 0.5;

    MenuPlayer();
    void afterFrame(engine::Runtime& runtime) override;

private:
    bool pressHome(engine::Runtime& runtime);
    bool pressHighestOpenLevel(engine::Runtime& runtime);
    bool pressFirstOf(engine::Runtime& runtime);

    // The screens' buttons, latest in the flow first: a screen left showing under the next one
    // (the map under level selection) is passed over.
    std::vector<engine::BoundCall> calls_;
    engine::BoundCall home_;
    double nextPressAt_ = 0.0;
    // Reused every frame, so looking costs no allocation once it has grown.
    std::vector<engine::Button*> buttons_;
};

} // namespace app
