/*
 * Builds a complete gun, and boxes for it to hit, inside a test runtime whose assets are written
 * to a temporary directory. Constructing the fixture writes the tracer, controller and build
 * files, opens the runtime on them and registers the kinds. A test then calls gun() to assemble
 * the object and remember it in player, adds boxes or targets along +Z, and steps frames through
 * f. The helpers that read the animator and the bullet text go through player, so they need gun()
 * first.
 */
#pragma once
// A gun built in code, pointing along +Z from the origin, with its muzzle flash, sound, animator,
// bullet text and a tracer template of a chosen trail time; and shootable targets in front of it.

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/text.h"
#include "game/combat/Player.h"
#include "game/combat/Shootable.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <string>

namespace gun_test {

// A target that only counts its deaths, so the gun's own rule is what a test sees.
class Target : public engine::Component, public game::Shootable {
public:
    bool isAlive = true;
    float health = 100.0f;
    int deaths = 0;

    bool targetAlive() const override { return isAlive; }
    float& targetHealth() override { return health; }
    // Clearing isAlive makes later hits pass without damage or a second death, so seven hits of 25
    // on 100 health still count one death.
    void Die() override {
        ++deaths;
        isAlive = false;
    }
};

class GunFixture {
public:
    explicit GunFixture(float trailTime = 1.0f) : f(assetsWith(dir, trailTime)) {
        game::registerGunAndEffectsKinds(f.kinds);
        f.kinds.add<Target>("Target");
    }

    // Members are initialised in this order: the directory must exist before f's initialiser
    // writes the assets into it and opens the runtime on the result.
    testing_support::TempDir dir;
    testing_support::RuntimeFixture f;

    engine::Runtime& rt() { return f.rt(); }

    // The gun, active, with `bullets` in the magazine and a reload of `reloadTime`.
    game::Player& gun(int bullets = 100, float reloadTime = 2.0f, float distance = 50.0f) {
        engine::SceneObject& o = rt().createObject("Gun");
        // Kept inactive while it is put together, so the gun's components come to life with their
        // references and numbers already set.
        o.setActive(false);
        engine::SceneObject& muzzle = rt().createObject("Muzzle", &o);
        engine::SceneObject& trailPoint = rt().createObject("TrailPoint", &o);
        // A root object, unlike the muzzle and the trail point, so it is not switched off along
        // with the gun.
        engine::SceneObject& text = rt().createObject("BulletText");
        auto& flash = muzzle.add<engine::ParticleSystem>();
        flash.playOnCreate = false;
        flash.loop = false;
        auto& sounds = o.add<engine::AudioSource>();
        auto& anim = o.add<engine::Animator>();
        anim.controller = engine::AssetRef<engine::AnimatorController>(
            rt().assets().find<engine::AnimatorController>("Gun"));
        auto& p = o.add<game::Player>();
        p.Bullets = bullets;
        p.ReloadTime = reloadTime;
        p.distance = distance;
        p.damage = 25.0f;
        p.BulletTxt = engine::refTo(text.add<engine::Text>());
        p.Anim = engine::refTo(anim);
        p.GunEndPoint = muzzle.ref();
        p.BulletTrailPoint = trailPoint.ref();
        p.MuzzleEffect = engine::refTo(flash);
        p.BulletTrail = engine::AssetRef<engine::ObjectTemplate>(
            rt().assets().find<engine::ObjectTemplate>("Tracer"));
        p.GunSounds = engine::refTo(sounds);
        p.ShootingSound =
            engine::AssetRef<engine::AudioClip>(rt().assets().find<engine::AudioClip>("GunShot"));
        o.setActive(true);
        player = &p;
        return p;
    }

    // A solid unit box `distance` ahead of the gun, on `layer`.
    engine::SceneObject& box(const char* name, float distance, int layer) {
        engine::SceneObject& o = rt().createObject(name);
        o.setLayer(layer);
        o.transform().setPosition({0.0f, 0.0f, distance});
        o.add<engine::BoxCollider>();
        return o;
    }
    Target& target(float distance = 10.0f, float health = 100.0f, int layer = 3) {
        auto& t = box("Target", distance, layer).add<Target>();
        t.health = health;
        return t;
    }

    int tracers() { return static_cast<int>(rt().findAll<engine::TrailRenderer>().size()); }
    bool animFire() { return player->Anim->getBool("fire"); }
    std::string bulletText() { return player->BulletTxt->text; }

    game::Player* player = nullptr;

private:
    // Static because it runs inside f's initialiser, before the rest of the fixture exists. The
    // trail time goes into the JSON with six decimals: 1.0f becomes 1.000000.
    static std::filesystem::path assetsWith(const testing_support::TempDir& dir, float trailTime) {
        dir.write("templates/Tracer.json", R"({"id": "tracer", "name": "Tracer", "components": [)"
                                           R"({"kind": "TrailRenderer", "time": )" +
                                               std::to_string(trailTime) + "}]}");
        dir.write("build.json", R"({"scenes": []})");
        dir.write("controllers/Gun.json",
                  R"({"parameters": {"fire": {"type": "bool"}, "reload": {"type": "trigger"}}})");
        return dir.path();
    }
};

} // namespace gun_test
