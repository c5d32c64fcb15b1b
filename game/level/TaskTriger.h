#pragma once
// A trigger zone of a scripted level, on a trigger volume (usually one of a task's objects). It
// acts on every entry, and never disarms itself:
//   - a level-complete zone (`levelComplet`) completes the level `delay1` seconds of scaled time
//     after anything enters it, whatever its tag, and shows `LastCutScene` when `delay1` is not 0;
//   - otherwise, only for an object tagged "Player": a button zone (`isButtonEnabler`) offers the
//     director's task button with this zone's action pending; a direct zone runs the action at
//     once (the director's TaskButtonPress) and then plays the director's fade when `fadeFlag`.
// Anything leaving the zone hides the director's task button.
//
// Each action writes a trace row {"kind":"zone","id":"#id","tag":...,"did":...}, `did` being
// "button", "direct" or "complete".

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"
#include "engine/time/routine.h"

#include <string_view>

namespace engine {
class KindRegistry;
}

namespace game {

class TaskTriger : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    // The tag of the objects that task zones answer.
    static constexpr std::string_view kPlayerTag = "Player";

    bool isButtonEnabler = false;
    float delay1 = 0.0f;
    float delay2 = 0.0f;
    bool levelComplet = false;
    bool fadeFlag = false;
    engine::Ref<engine::SceneObject> LastCutScene;
    engine::SceneEvent trigerEvent1;
    engine::SceneEvent trigerEvent2;

    // Waits `delay1` seconds of scaled time, then starts the controller's outcome as complete.
    engine::Routine LevelCompleteRoutine();

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerLeave(engine::Collider& other) override;

private:
    void traceAction(const engine::Collider& other, std::string_view did);
};

} // namespace game
