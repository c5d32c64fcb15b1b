// The shipped gun templates in a scene file: the gun camera with its gun, a bullet text and a fire
// button bound to the gun, shooting a target through the button's press and release.

#include "engine/input/headless_input.h"
#include "engine/input/input_model.h"
#include "engine/render/model_renderer.h"
#include "game/combat/CameraEffect.h"
#include "game/combat/LookCamera.h"
#include "tests/game/combat/gun_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kScene = R"({ "objects": [
  { "id": "cam", "template": "@template/GunCamera",
    "overrides": { "gun:Player": { "BulletTxt": "#bullets:Text" } } },
  { "id": "target", "name": "Target", "layer": 3, "transform": { "position": [0, 0, 40] },
    "components": [ { "kind": "BoxCollider", "size": [4, 4, 1] }, { "kind": "Target" } ] },
  { "id": "ui", "name": "Canvas", "layer": 5, "components": [ { "kind": "Canvas" } ],
    "children": [
      { "id": "bullets", "name": "Bullets", "components": [ { "kind": "Text" } ] },
      { "id": "fire", "name": "FireButton", "components": [
        { "kind": "UiImage" },
        { "kind": "Button",
          "onPress": [ { "target": "#cam/gun:Player", "call": "FireDown" } ],
          "onRelease": [ { "target": "#cam/gun:Player", "call": "FireUp" } ] } ] } ] }
] })";

TEST(GunSceneTest, TheGunCameraTemplateShootsThroughItsFireButton) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    game::registerGunAndEffectsKinds(f.kinds);
    f.kinds.add<gun_test::Target>("Target");
    testing_support::TempDir dir;
    ASSERT_TRUE(
        f.rt().model<engine::SceneFileLoader>().loadFileNow(dir.write("scene.json", kScene)));
    auto& input =
        dynamic_cast<engine::HeadlessInput&>(f.rt().model<engine::InputModel>().backend());
    auto* gun = f.rt().findById("cam/gun")->get<game::Player>();
    auto* target = f.rt().findById("target")->get<gun_test::Target>();
    ASSERT_NE(f.rt().findById("cam")->get<game::LookCamera>(), nullptr);
    EXPECT_FALSE(f.rt().findById("cam")->get<game::CameraEffect>()->enabled())
        << "the controller switches thermal vision on";

    input.queue(engine::InputEvent::pointerDown({640.0f, 360.0f}));
    f.advance(1.0);
    EXPECT_TRUE(gun->isShooting);
    EXPECT_EQ(target->deaths, 1) << "the fifth of seven hits of 25";
    EXPECT_EQ(gun->BulletTxt->text, "93");
    EXPECT_EQ(gun->MuzzleEffect->plays(), 7);

    input.queue(engine::InputEvent::pointerUp({640.0f, 360.0f}));
    f.advance(1.0);
    EXPECT_FALSE(gun->isShooting);
    EXPECT_EQ(gun->Bullets, 93);
    EXPECT_EQ(f.rt().findAll<engine::TrailRenderer>().size(), 0U) << "every tracer has gone";
    EXPECT_TRUE(f.logs().lines().empty()) << f.logs().lines().front().text;
}

// The gun sits below and right of the camera; its barrel is turned so that shots, which leave the
// muzzle along its forward axis, cross the crosshair's line (the camera's) at the aim distance.
TEST(GunSceneTest, TheBarrelMeetsTheCrosshairsLineAtTheAimDistance) {
    constexpr float kAimDistance = 50.0f;
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    game::registerGunAndEffectsKinds(f.kinds);
    f.kinds.add<gun_test::Target>("Target");
    testing_support::TempDir dir;
    ASSERT_TRUE(
        f.rt().model<engine::SceneFileLoader>().loadFileNow(dir.write("scene.json", kScene)));
    engine::Transform& camera = f.rt().findById("cam")->transform();
    camera.setPosition({3, 2, 1});
    camera.setLocalEulerAngles({10, 30, 0});
    f.frame();

    // The muzzle is the model's, at the barrel's tip on its axis.
    const engine::SceneObject& gun = *f.rt().findById("cam/gun");
    const engine::Model& model = *gun.get<engine::ModelRenderer>()->model();
    const engine::SceneObject* muzzleObject = f.rt().findById("cam/gun/muzzle");
    ASSERT_NE(muzzleObject, nullptr);
    const engine::Transform& muzzle = muzzleObject->transform();
    EXPECT_NEAR(muzzle.localPosition().z, model.bounds().max.z, 0.01f);
    EXPECT_NEAR(muzzle.localPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(muzzle.localPosition().y, 0.0f, 1e-4f);

    const glm::vec3 aimed = camera.position() + camera.forward() * kAimDistance;
    const glm::vec3 toAimed = aimed - muzzle.position();
    const float along = glm::dot(toAimed, muzzle.forward());
    EXPECT_NEAR(glm::length(toAimed - along * muzzle.forward()), 0.0f, 0.02f)
        << "the shot passes that far from the crosshair's point";
    EXPECT_GT(along, 0.0f);
}

} // namespace
