#pragma once
// Walks the current character to the current task's zone as a player would. The character is
// the active PlayerMovement of the scene; its target is the nearest active trigger volume whose
// object carries a task zone (a component of kind `TaskTriger`). At the end of each frame it sets
// the character's virtual stick ("Horizontal", "Vertical", or the names its PlayerMovement reads)
// toward the target: straight on while rays from the character's centre and knees, at both sides
// of its capsule, reach the target unblocked; otherwise along the obstacle, keeping to the side it
// chose (a side that makes no headway for a few seconds is swapped). Whenever the task button
// shows (an active button whose click calls `TaskButtonPress`) it clicks it through the UI's hit
// test. When it comes no nearer its target for 30 s of game time it logs one warning.

#include "app/autoplay.h"
#include "engine/scene/handle.h"

#include <glm/glm.hpp>
#include <typeindex>
#include <vector>

namespace engine {
class Button;
class Collider;
class Runtime;
} // namespace engine

namespace game {
class PlayerMovement;
}

namespace app {

class Walker : public Autoplayer {
public:
    static constexpr double kStallSeconds = 30.0;
    // Within this distance (horizontally) of its target's centre it stands still.
    static constexpr float kArrived = 0.3f;

    void afterFrame(engine::Runtime& runtime) override;

private:
    void scan(engine::Runtime& runtime);
    void findCharacter(engine::Runtime& runtime);
    void findTarget(engine::Runtime& runtime, glm::vec3 from);
    void pressTaskButton(engine::Runtime& runtime);
    // The way to head, level and of unit length, or zero to stand.
    glm::vec3 heading(engine::Runtime& runtime, const game::PlayerMovement& character,
                      glm::vec3 goal);
    bool clear(engine::Runtime& runtime, const game::PlayerMovement& character, glm::vec3 way,
               float length) const;
    void steer(engine::Runtime& runtime, game::PlayerMovement& character, glm::vec3 way);
    void watchProgress(engine::Runtime& runtime, float distance);
    void standStill(engine::Runtime& runtime);

    engine::Ref<game::PlayerMovement> character_;
    engine::Ref<engine::Collider> target_;
    int framesToRescan_ = 0;
    bool hadCharacter_ = false;
    bool hadTarget_ = false;
    // The kind of the task zones; void while the registry has none.
    std::type_index zoneKind_ = typeid(void);
    // +1 or -1: the side it goes round an obstacle by, while the straight way stays blocked.
    float side_ = 1.0f;
    bool detouring_ = false;
    double detourSince_ = 0.0;
    float detourBest_ = 0.0f;
    // Progress toward the target, in game time.
    float bestDistance_ = 0.0f;
    double bestAt_ = 0.0;
    bool warned_ = false;
    bool steering_ = false;
    int pressCooldown_ = 0;
    // Reused by every search, so looking costs no allocation once they have grown.
    std::vector<game::PlayerMovement*> characters_;
    std::vector<engine::Collider*> colliders_;
    std::vector<engine::Button*> buttons_;
    std::vector<engine::Ref<engine::Button>> taskButtons_;
};

} // namespace app
