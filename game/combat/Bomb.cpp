/*
 * Turns a trigger hit into a timed sequence. onTriggerEnter filters by tag, blast does everything
 * instant and starts the routine wait, and wait raises the car frame by frame, calling burst on
 * the way and switching off car and bomb at the top. The member y carries the height from frame to
 * frame, and isAttacked keeps burst to one run.
 */
#include "game/combat/Bomb.h"

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/combat/CameraShake.h"

namespace game {

void Bomb::onTriggerEnter(engine::Collider& other) {
    if (other.object().compareTag(Tag)) {
        blast(other.object());
    }
}

void Bomb::blast(engine::SceneObject& car) {
    blast_effect->setActive(true);
    // The clip is set here once; burst plays the same source again and relies on it still being
    // set.
    Explosion_Sound->clip = ExplosionClip;
    Explosion_Sound->play();
    Explosion_effect->setActive(true);
    fire_effect->setActive(true);
    requestShake();
    for (const auto& tyre : Tyres) {
        tyre->setActive(false);
    }
    sp->stop();
    // The routine outlives this call, so it gets a Ref of its own and not the C++ reference.
    startRoutine(wait(car.ref()));
}

engine::Routine Bomb::wait(engine::Ref<engine::SceneObject> car) {
    Explosion_effect->setActive(false);
    while (y != kRemovalHeight) {
        y += kLiftSpeed * runtime().clock().deltaTime();
        engine::Transform& place = car->transform();
        const glm::vec3 at = place.position();
        // Only the height is imposed: x and z are read back each frame. The first pass puts the
        // car at y plus one step, whatever its own height was.
        place.setPosition({at.x, y, at.z});
        // Burst is tested before removal, so a frame long enough to carry y from below 10 past 30
        // still does both, in that order.
        if (y >= kBurstHeight && !isAttacked) {
            burst(*car);
        }
        if (y >= kRemovalHeight) {
            log().info("asd");
            car->setActive(false);
            // Ends this routine with the bomb.
            object().setActive(false);
        }
        co_await engine::nextFrame();
    }
    co_await engine::seconds(0.0);
}

void Bomb::burst(engine::SceneObject& car) {
    Explosion_effect->setActive(true);
    Explosion_Sound->play();
    requestShake();
    hideMesh(car);
    isAttacked = true;
}

void Bomb::hideMesh(engine::SceneObject& car) {
    if (auto* mesh = car.get<engine::MeshRenderer>()) {
        mesh->setEnabled(false);
        return;
    }
    // Said once per bomb (the burst comes once); the car still rises and goes, so the level
    // is not left with a car hanging in the air and a live bomb.
    log().error(runtime().describe(*this) + ": the car '" + car.path() +
                "' that set the bomb off has no MeshRenderer on its own object; it stays visible "
                "until it is removed");
}

void Bomb::requestShake() {
    CameraShake::shaketrue(runtime()) = true;
}

void Bomb::describe(engine::KindRegistry& registry) {
    registry.add<Bomb>("Bomb")
        .field("Tag", &Bomb::Tag)
        .field("blast_effect", &Bomb::blast_effect)
        .field("ExplosionClip", &Bomb::ExplosionClip)
        .field("Explosion_Sound", &Bomb::Explosion_Sound)
        .field("Explosion_effect", &Bomb::Explosion_effect)
        .field("fire_effect", &Bomb::fire_effect)
        .field("Tyres", &Bomb::Tyres)
        .field("BlastAnimator", &Bomb::BlastAnimator)
        .field("y", &Bomb::y)
        .field("sp", &Bomb::sp)
        .field("isAttacked", &Bomb::isAttacked)
        .op("wait", &Bomb::wait);
}

} // namespace game
