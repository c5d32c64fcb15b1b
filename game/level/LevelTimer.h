#pragma once
// A level's countdown, shown on its timer display: `seconds` of game time from the moment its
// object comes on (the controller's displayTimerScript shows it when the objective dialog is
// closed), drawn as "M:SS" (whole seconds, rounded up) on `text`. When it runs out it raises
// `timeUp` once, which a level binds to the controller's failure. It stands still while the game
// is paused and stops where it is once the level has an outcome, so a level won in time never
// raises `timeUp`.

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"
#include "engine/scene/handle.h"

namespace engine {
class KindRegistry;
class Text;
} // namespace engine

namespace game {

class LevelTimer : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    float seconds = 60.0f;
    engine::Ref<engine::Text> text;
    engine::SceneEvent timeUp;

    float remaining() const { return remaining_; }

    void onStart() override;
    void onUpdate() override;

private:
    void show();

    float remaining_ = 0.0f;
    int shown_ = -1;
    bool stopped_ = false;
};

} // namespace game
