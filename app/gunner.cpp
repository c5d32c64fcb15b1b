#include "app/gunner.h"

#include "engine/input/input_model.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtx/norm.hpp>
#include <limits>

namespace app {

namespace {

// Targets come with the level model, which the controller activates at its start, and stay; a
// scan every two seconds finds them while the loading screen is still up and keeps the
// per-frame work to the targets alone.
constexpr int kRescanFrames = 120;

bool pressCalls(const engine::Button& button, const game::Player& gun) {
    for (const engine::EventCall& call : button.onPress.calls()) {
        if (call.operation != nullptr && std::strcmp(call.operation->name, "FireDown") == 0 &&
            call.component.get() == &gun) {
            return true;
        }
    }
    return false;
}

// The solid collider a shot would meet: on the target's object or below it, on the gun's layers.
engine::Collider* solidBody(const engine::SceneObject& object,
                            std::vector<engine::Collider*>& colliders) {
    colliders.clear();
    object.getAllInChildren(colliders);
    for (engine::Collider* c : colliders) {
        if (!c->isTrigger && (game::Player::kShotLayers & (1U << c->object().layer())) != 0) {
            return c;
        }
    }
    return nullptr;
}

glm::vec3 aimPoint(const engine::Component& target, const engine::Collider* body) {
    if (body != nullptr) {
        return body->transform().transformPoint(body->center);
    }
    return target.transform().position();
}

} // namespace

void Gunner::afterFrame(engine::Runtime& runtime) {
    // A gun that went (a scene load) is looked for again at once; a scene without one, now and
    // then.
    if (--framesToRescan_ <= 0 || (hadGun_ && !gun_)) {
        scan(runtime);
    }
    game::Player* gun = gun_.get();
    if (gun == nullptr || !look_ || !gun->GunEndPoint || runtime.clock().timeScale() <= 0.0f) {
        holdFire(runtime, false);
        return;
    }
    const Target* target = nearestTarget(gun->GunEndPoint->transform().position(), gun->distance);
    bool firing = false;
    if (target != nullptr) {
        aimAt(*gun, aimPoint(*target->component.get(), target->body.get()));
        firing = inView(runtime, *gun, *target);
    }
    holdFire(runtime, firing);
}

void Gunner::scan(engine::Runtime& runtime) {
    framesToRescan_ = kRescanFrames;
    guns_.clear();
    found_.clear();
    for (engine::SceneObject* root : runtime.activeScene().roots()) {
        root->getAllInChildren(guns_);
        root->getAllInChildren(found_);
    }
    gun_ = {};
    look_ = {};
    for (game::Player* gun : guns_) {
        if (gun->isActiveAndEnabled()) {
            gun_ = engine::refTo(*gun);
            if (auto* look = gun->object().getInParent<game::LookCamera>()) {
                look_ = engine::refTo(*look);
            }
            break;
        }
    }
    hadGun_ = gun_.alive();
    targets_.clear();
    for (game::Shootable* shootable : found_) {
        auto* component = dynamic_cast<engine::Component*>(shootable);
        if (component == nullptr) {
            continue;
        }
        engine::Collider* body = solidBody(component->object(), colliders_);
        targets_.push_back(
            {component->ref(), shootable,
             body != nullptr ? engine::refTo(*body) : engine::Ref<engine::Collider>()});
    }
    findFireButton(runtime);
}

void Gunner::findFireButton(engine::Runtime& runtime) {
    const game::Player* gun = gun_.get();
    if (fireButton_ && gun != nullptr && pressCalls(*fireButton_.get(), *gun)) {
        return;
    }
    fireButton_ = {};
    holding_ = false;
    if (gun == nullptr) {
        return;
    }
    buttons_.clear();
    for (engine::SceneObject* root : runtime.activeScene().roots()) {
        root->getAllInChildren(buttons_, /*includeInactive=*/true);
    }
    for (engine::Button* button : buttons_) {
        if (pressCalls(*button, *gun)) {
            fireButton_ = engine::refTo(*button);
            return;
        }
    }
}

const Gunner::Target* Gunner::nearestTarget(glm::vec3 from, float range) const {
    const Target* best = nullptr;
    float bestDistance = range * range;
    for (const Target& t : targets_) {
        const engine::Component* c = t.component.get();
        if (c == nullptr || !c->object().activeInHierarchy() || !t.shootable->targetAlive()) {
            continue;
        }
        const float d = glm::distance2(from, aimPoint(*c, t.body.get()));
        if (d <= bestDistance) {
            bestDistance = d;
            best = &t;
        }
    }
    return best;
}

void Gunner::aimAt(const game::Player& gun, glm::vec3 point) {
    game::LookCamera& look = *look_.get();
    engine::Transform& camera = look.transform();
    const engine::SceneObject* parent = look.object().parent();
    // Twice: the muzzle sits off the camera's pivot, so turning moves it a little.
    for (int pass = 0; pass < 2; ++pass) {
        glm::vec3 d = point - gun.GunEndPoint->transform().position();
        if (parent != nullptr) {
            d = glm::inverse(parent->transform().rotation()) * d;
        }
        if (glm::length2(d) < 1e-6f) {
            return;
        }
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        const float pitch =
            std::clamp(glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z))),
                       -game::LookCamera::kPitchLimit, game::LookCamera::kPitchLimit);
        // What the mouse look writes: the pitch in rotY, the rotation from yaw and -rotY.
        look.rotY = pitch;
        camera.setLocalEulerAngles({-pitch, yaw, 0.0f});
    }
}

bool Gunner::inView(engine::Runtime& runtime, const game::Player& gun, const Target& target) {
    const engine::Transform& muzzle = gun.GunEndPoint->transform();
    ++sightRays_;
    const auto hit = runtime.model<engine::PhysicsWorld>().raycast(
        muzzle.position(), muzzle.forward(), gun.distance, game::Player::kShotLayers);
    return hit && hit->object == &target.component.get()->object();
}

void Gunner::holdFire(engine::Runtime& runtime, bool hold) {
    engine::Button* button = fireButton_.get();
    if (button == nullptr) {
        holding_ = false;
        return;
    }
    // A press is delivered in the next frame's UI events; after that, a button that is not
    // pressed has lost the hold (released by another press, or hidden).
    if (holding_ && ++pressFrames_ > 1 && !button->pressed()) {
        holding_ = false;
    }
    if (hold == holding_) {
        return;
    }
    auto& input = runtime.model<engine::InputModel>();
    const glm::vec2 centre = engine::uiAreaOf(button->object()).centre();
    if (!hold) {
        input.apply(engine::InputEvent::pointerUp(centre));
        holding_ = false;
        return;
    }
    if (!button->isActiveAndEnabled() || !button->interactable ||
        runtime.model<engine::UiModel>().hitTest(centre).handler != button) {
        return;
    }
    input.apply(engine::InputEvent::pointerDown(centre));
    holding_ = true;
    pressFrames_ = 0;
}

} // namespace app
