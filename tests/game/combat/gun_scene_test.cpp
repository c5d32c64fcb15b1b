// The shipped gun templates in a scene file: the gun camera with its gun, a bullet text and a fire
// button bound to the gun, shooting a target through the button's press and release.

#include "engine/input/headless_input.h"
#include "engine/input/input_model.h"
#include "game/combat/CameraEffect.h"
#include "game/combat/LookCamera.h"
#include "tests/game/combat/gun_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kScene = R"({ "objects": [
  { "id": "cam", "template": "@template/GunCamera",
    "overrides": { "gun:Player": { "BulletTxt": "#bullets:Text" } } },
  { "id": "target", "name": "Target", "layer": 3, "transform": { "position": [0.35, -0.3, 40] },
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

} // namespace
