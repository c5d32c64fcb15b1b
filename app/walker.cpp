#include "app/walker.h"

#include "engine/input/input_model.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"
#include "game/walking/PlayerMovement.h"

#include <cmath>
#include <cstring>
#include <string>

namespace app {

namespace {

// Characters, zones and buttons come with a task and stay while it lasts; a look twice a second
// catches the next task's zone soon enough.
constexpr int kRescanFrames = 30;
// How far ahead a way round an obstacle must be clear.
constexpr float kLookAhead = 2.0f;
// Ways round an obstacle are tried this many degrees apart, nearest the straight way first.
constexpr float kTurnStep = 15.0f;
// A side of an obstacle that brings it no nearer in this long is swapped for the other.
constexpr double kSideSeconds = 4.0;
// Nearer by this much counts as progress.
constexpr float kProgress = 0.5f;
// Frames between two clicks of the task button, so that one click is seen before the next.
constexpr int kPressFrames = 30;

glm::vec3 level(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

glm::vec3 turned(glm::vec3 way, float degrees) {
    const float a = glm::radians(degrees);
    return {way.x * std::cos(a) + way.z * std::sin(a), 0.0f,
            -way.x * std::sin(a) + way.z * std::cos(a)};
}

glm::vec3 centreOf(const engine::Collider& zone) {
    const engine::Aabb box = engine::bounds(zone.worldShape());
    return 0.5f * (box.min + box.max);
}

bool clickCalls(const engine::Button& button, const char* operation) {
    for (const engine::EventCall& call : button.onClick.calls()) {
        if (call.operation != nullptr && std::strcmp(call.operation->name, operation) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void Walker::afterFrame(engine::Runtime& runtime) {
    // A character or zone that went is looked for again at once; what is missing, now and then.
    const game::PlayerMovement* held = character_.get();
    const engine::Collider* zone = target_.get();
    if (--framesToRescan_ <= 0 ||
        (hadCharacter_ && (held == nullptr || !held->isActiveAndEnabled())) ||
        (hadTarget_ && (zone == nullptr || !zone->isActiveAndEnabled()))) {
        scan(runtime);
    }
    pressTaskButton(runtime);
    game::PlayerMovement* character = character_.get();
    zone = target_.get();
    if (character == nullptr || !character->characterController || zone == nullptr) {
        standStill(runtime);
        return;
    }
    const glm::vec3 goal = centreOf(*zone);
    const float distance = glm::length(level(goal - character->transform().position()));
    watchProgress(runtime, distance);
    if (distance < kArrived) {
        standStill(runtime);
        return;
    }
    steer(runtime, *character, heading(runtime, *character, goal));
}

// [SECTION] Finding the character, its target and the task button

void Walker::scan(engine::Runtime& runtime) {
    framesToRescan_ = kRescanFrames;
    findCharacter(runtime);
    if (const game::PlayerMovement* character = character_.get()) {
        findTarget(runtime, character->transform().position());
    } else {
        target_ = {};
    }
    hadCharacter_ = character_.alive();
    hadTarget_ = target_.alive();
    taskButtons_.clear();
    buttons_.clear();
    for (engine::SceneObject* root : runtime.activeScene().roots()) {
        root->getAllInChildren(buttons_, /*includeInactive=*/true);
    }
    for (engine::Button* button : buttons_) {
        if (clickCalls(*button, "TaskButtonPress")) {
            taskButtons_.push_back(engine::refTo(*button));
        }
    }
}

void Walker::findCharacter(engine::Runtime& runtime) {
    if (const game::PlayerMovement* c = character_.get(); c != nullptr && c->isActiveAndEnabled()) {
        return;
    }
    if (steering_) {
        standStill(runtime);
    }
    character_ = {};
    characters_.clear();
    for (engine::SceneObject* root : runtime.activeScene().roots()) {
        root->getAllInChildren(characters_);
    }
    for (game::PlayerMovement* candidate : characters_) {
        if (candidate->isActiveAndEnabled()) {
            character_ = engine::refTo(*candidate);
            return;
        }
    }
}

// The zone it heads for stays its target while it is on; then the nearest other.
void Walker::findTarget(engine::Runtime& runtime, glm::vec3 from) {
    if (const engine::Collider* zone = target_.get();
        zone != nullptr && zone->isActiveAndEnabled()) {
        return;
    }
    target_ = {};
    if (zoneKind_ == typeid(void)) {
        if (const engine::KindDesc* kind = runtime.kinds().find("TaskTriger")) {
            zoneKind_ = kind->type;
        }
    }
    if (zoneKind_ == typeid(void)) {
        return;
    }
    colliders_.clear();
    for (engine::SceneObject* root : runtime.activeScene().roots()) {
        root->getAllInChildren(colliders_);
    }
    float nearest = 0.0f;
    for (engine::Collider* c : colliders_) {
        if (!c->isTrigger || !c->isActiveAndEnabled()) {
            continue;
        }
        bool isZone = false;
        for (const auto& component : c->object().components()) {
            const engine::Component& each = *component;
            isZone =
                isZone || (each.isActiveAndEnabled() && std::type_index(typeid(each)) == zoneKind_);
        }
        const float d = glm::length(level(centreOf(*c) - from));
        if (isZone && (!target_ || d < nearest)) {
            target_ = engine::refTo(*c);
            nearest = d;
        }
    }
    bestDistance_ = nearest;
    bestAt_ = runtime.clock().time();
    warned_ = false;
    detouring_ = false;
}

void Walker::pressTaskButton(engine::Runtime& runtime) {
    if (pressCooldown_ > 0) {
        --pressCooldown_;
        return;
    }
    for (const engine::Ref<engine::Button>& ref : taskButtons_) {
        engine::Button* button = ref.get();
        if (button == nullptr || !button->isActiveAndEnabled() || !button->interactable) {
            continue;
        }
        const glm::vec2 centre = engine::uiAreaOf(button->object()).centre();
        if (runtime.model<engine::UiModel>().hitTest(centre).handler != button) {
            continue;
        }
        auto& input = runtime.model<engine::InputModel>();
        input.apply(engine::InputEvent::pointerDown(centre));
        input.apply(engine::InputEvent::pointerUp(centre));
        pressCooldown_ = kPressFrames;
        return;
    }
}

// [SECTION] Steering

glm::vec3 Walker::heading(engine::Runtime& runtime, const game::PlayerMovement& character,
                          glm::vec3 goal) {
    const glm::vec3 toGoal = level(goal - character.transform().position());
    const float distance = glm::length(toGoal);
    const glm::vec3 straight = toGoal / distance;
    if (clear(runtime, character, straight, distance)) {
        detouring_ = false;
        return straight;
    }
    const double now = runtime.clock().time();
    if (!detouring_) {
        detouring_ = true;
        detourSince_ = now;
        detourBest_ = distance;
        // Round the side that turns it least.
        for (float angle = kTurnStep; angle <= 180.0f; angle += kTurnStep) {
            if (clear(runtime, character, turned(straight, angle), kLookAhead)) {
                side_ = 1.0f;
                break;
            }
            if (clear(runtime, character, turned(straight, -angle), kLookAhead)) {
                side_ = -1.0f;
                break;
            }
        }
    } else if (distance < detourBest_ - kProgress) {
        detourBest_ = distance;
        detourSince_ = now;
    } else if (now - detourSince_ > kSideSeconds) {
        side_ = -side_;
        detourSince_ = now;
        detourBest_ = distance;
    }
    for (float angle = kTurnStep; angle <= 180.0f; angle += kTurnStep) {
        const glm::vec3 way = turned(straight, side_ * angle);
        if (clear(runtime, character, way, kLookAhead)) {
            return way;
        }
    }
    return -straight;
}

// Rays along `way` from the capsule's centre and from just above the height it steps up, each
// through the middle and both sides of the capsule. Ground it could walk on does not block.
bool Walker::clear(engine::Runtime& runtime, const game::PlayerMovement& character, glm::vec3 way,
                   float length) const {
    const engine::CharacterController& controller = *character.characterController;
    const glm::vec3 centre = character.transform().position() + controller.center;
    const float half = 0.5f * std::max(controller.height, 2.0f * controller.radius);
    const float knee = centre.y - half + controller.stepHeight + 0.1f;
    const glm::vec3 across = glm::vec3(-way.z, 0.0f, way.x) * (0.95f * controller.radius);
    const float walkable = std::cos(glm::radians(controller.slopeLimit));
    auto& world = runtime.model<engine::PhysicsWorld>();
    for (const float height : {centre.y, std::min(knee, centre.y)}) {
        for (const float offset : {0.0f, 1.0f, -1.0f}) {
            const glm::vec3 origin = glm::vec3(centre.x, height, centre.z) + across * offset;
            const auto hit = world.raycast(origin, way, length);
            if (hit && hit->normal.y < walkable &&
                &hit->collider->object() != &character.object()) {
                return false;
            }
        }
    }
    return true;
}

void Walker::steer(engine::Runtime& runtime, game::PlayerMovement& character, glm::vec3 way) {
    const glm::vec3 local = glm::inverse(character.transform().rotation()) * way;
    engine::TouchInput& touch = runtime.model<engine::InputModel>().touch();
    touch.setAxis(character.HorizontalInput, local.x);
    touch.setAxis(character.VerticalInput, local.z);
    steering_ = true;
}

void Walker::standStill(engine::Runtime& runtime) {
    if (!steering_) {
        return;
    }
    engine::TouchInput& touch = runtime.model<engine::InputModel>().touch();
    if (const game::PlayerMovement* character = character_.get()) {
        touch.setAxis(character->HorizontalInput, 0.0f);
        touch.setAxis(character->VerticalInput, 0.0f);
    } else {
        touch.setAxis("Horizontal", 0.0f);
        touch.setAxis("Vertical", 0.0f);
    }
    steering_ = false;
}

// Game time, so that a pause does not count; standing at the target counts as progress.
void Walker::watchProgress(engine::Runtime& runtime, float distance) {
    const double now = runtime.clock().time();
    if (distance < kArrived || distance < bestDistance_ - kProgress) {
        bestDistance_ = distance;
        bestAt_ = now;
        warned_ = false;
        return;
    }
    if (!warned_ && now - bestAt_ >= kStallSeconds) {
        warned_ = true;
        runtime.log().warning("walker: no progress for 30 s toward " + runtime.describe(*target_) +
                              ", " + std::to_string(static_cast<int>(distance)) + " units away");
    }
}

} // namespace app
