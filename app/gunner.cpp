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

// The gun and its button come with the scene and stay, and the targets announce themselves; a
// look every two seconds still catches what changed without a creation (a collider added to a
// target, a target switched on again, a gun switched off).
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

// The solid collider a shot would meet: on the target's object or below it (the first, depth
// first, among active objects), on the gun's layers.
engine::Collider* solidBody(const engine::SceneObject& object) {
    if (!object.activeInHierarchy()) {
        return nullptr;
    }
    for (const auto& component : object.components()) {
        auto* c = dynamic_cast<engine::Collider*>(component.get());
        if (c != nullptr && !c->isTrigger &&
            (game::Player::kShotLayers & (1U << c->object().layer())) != 0) {
            return c;
        }
    }
    for (const engine::SceneObject* child : object.children()) {
        if (engine::Collider* c = solidBody(*child)) {
            return c;
        }
    }
    return nullptr;
}

glm::vec3 aimPoint(const engine::SceneObject& target, const engine::Collider* body) {
    if (body != nullptr) {
        return body->transform().transformPoint(body->center);
    }
    return target.transform().position();
}

} // namespace

void Gunner::afterFrame(engine::Runtime& runtime) {
    // A gun that went (a scene load) is looked for again at once, and so are the targets when
    // their list changed; the rest now and then.
    if (--framesToRescan_ <= 0 || (hadGun_ && !gun_) ||
        game::gunTargets(runtime).version != listVersion_) {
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
        aimAt(*gun, aimPoint(*target->object, target->body.get()));
        firing = inView(runtime, *gun, *target);
    }
    holdFire(runtime, firing);
}

void Gunner::scan(engine::Runtime& runtime) {
    framesToRescan_ = kRescanFrames;
    findGun(runtime);
    listTargets(runtime);
    findFireButton(runtime);
}

// The gun stays while it is on; only when it goes or is switched off is the scene searched.
void Gunner::findGun(engine::Runtime& runtime) {
    if (const game::Player* gun = gun_.get(); gun == nullptr || !gun->isActiveAndEnabled()) {
        gun_ = {};
        guns_.clear();
        for (engine::SceneObject* root : runtime.activeScene().roots()) {
            root->getAllInChildren(guns_);
        }
        for (game::Player* candidate : guns_) {
            if (candidate->isActiveAndEnabled()) {
                gun_ = engine::refTo(*candidate);
                break;
            }
        }
    }
    look_ = {};
    if (const game::Player* gun = gun_.get()) {
        if (auto* look = gun->object().getInParent<game::LookCamera>()) {
            look_ = engine::refTo(*look);
        }
    }
    hadGun_ = gun_.alive();
}

// The active scene's targets whose objects are active now.
void Gunner::listTargets(engine::Runtime& runtime) {
    const game::GunTargetList& list = game::gunTargets(runtime);
    listVersion_ = list.version;
    targets_.clear();
    for (game::ShootableComponent* target : list.targets) {
        const engine::SceneObject& object = target->object();
        if (object.scene() != &runtime.activeScene() || !object.activeInHierarchy()) {
            continue;
        }
        engine::Collider* body = solidBody(object);
        targets_.push_back(
            {target, &object,
             body != nullptr ? engine::refTo(*body) : engine::Ref<engine::Collider>()});
    }
}

void Gunner::findFireButton(engine::Runtime& runtime) {
    const game::Player* gun = gun_.get();
    if (fireButton_ && gun != nullptr && pressCalls(*fireButton_.get(), *gun)) {
        return;
    }
    fireButton_ = {};
    // The button that was held has gone (a scene load) or no longer fires this gun.
    letGo(runtime);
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
        if (!t.object->activeInHierarchy() || !t.component->targetAlive()) {
            continue;
        }
        const float d = glm::distance2(from, aimPoint(*t.object, t.body.get()));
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
        // The barrel is turned a little from the camera, to meet the crosshair's line at the
        // aim distance: the camera turns by that much less.
        const glm::vec3 barrel =
            glm::inverse(camera.rotation()) * gun.GunEndPoint->transform().forward();
        const float yaw = glm::degrees(std::atan2(d.x, d.z) - std::atan2(barrel.x, barrel.z));
        const float pitch =
            std::clamp(glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z)) -
                                    std::atan2(barrel.y, std::hypot(barrel.x, barrel.z))),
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
    return hit && hit->object == target.object;
}

void Gunner::holdFire(engine::Runtime& runtime, bool hold) {
    engine::Button* button = fireButton_.get();
    if (button == nullptr) {
        letGo(runtime);
        return;
    }
    // A press is delivered in the next frame's UI events; after that, a button that is not
    // pressed has lost the hold (hidden, or let go by another pointer that held it first), and
    // the gunner's pointer goes up so that it can press again.
    if (holding_ && ++pressFrames_ > 1 && !button->pressed()) {
        letGo(runtime);
    }
    if (hold == holding_) {
        return;
    }
    if (!hold) {
        letGo(runtime);
        return;
    }
    auto& input = runtime.model<engine::InputModel>();
    const glm::vec2 centre = engine::uiAreaOf(button->object()).centre();
    if (!button->isActiveAndEnabled() || !button->interactable || input.pointerHeld(kPointer) ||
        runtime.model<engine::UiModel>().hitTest(centre).handler != button) {
        return;
    }
    input.apply(engine::InputEvent::pointerDown(centre, kPointer));
    holding_ = true;
    pressFrames_ = 0;
}

// Where it pressed, so that a release over the button still clicks it.
void Gunner::letGo(engine::Runtime& runtime) {
    if (holding_) {
        auto& input = runtime.model<engine::InputModel>();
        input.apply(engine::InputEvent::pointerUp(input.pointerPosition(kPointer), kPointer));
        holding_ = false;
    }
}

} // namespace app
