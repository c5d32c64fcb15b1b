// The camera shake, the thermal-vision image pass, the free-look camera, and the scene props.

#include "engine/input/input_event.h"
#include "engine/input/input_model.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/headless_render.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_model.h"
#include "game/combat/CameraEffect.h"
#include "game/combat/CameraShake.h"
#include "game/combat/Indicator.h"
#include "game/combat/LookCamera.h"
#include "game/combat/Rotation.h"
#include "game/combat/Waterflow.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <glm/gtx/norm.hpp>
#include <gtest/gtest.h>

using engine::SceneObject;
using game::CameraShake;

namespace {

// Steps small scenes frame by frame on a headless runtime and checks what the components leave
// behind in transforms, recorded blits, materials and the log. The kinds are registered when the
// fixture is built, before a test creates its first object. Components are added to inactive
// objects, so their fields and positions can be set before activation starts them. The thermal and
// free-look fixtures build on the same runtime and activate a ready component in their
// constructors. The shake request belongs to the runtime rather than to a camera, so it can be set
// with no shake active.
class EffectsTest : public testing::Test {
protected:
    EffectsTest() { game::registerGunAndEffectsKinds(f.kinds); }

    engine::Runtime& rt() { return f.rt(); }
    // Returns the component with its object still inactive; the caller sets the fields and then
    // activates the object, otherwise the component does not run. The object owns the component,
    // so the reference lasts only as long as the object does.
    template <class T> T& placed(const char* name, glm::vec3 at = glm::vec3(0.0f)) {
        SceneObject& o = rt().createObject(name);
        o.setActive(false);
        o.transform().setLocalPosition(at);
        T& t = o.add<T>();
        return t;
    }
    // Returns a reference, so tests use it both to make a request and to see when the shake has
    // cleared it.
    bool& shakeRequest() { return CameraShake::shaketrue(rt()); }

    testing_support::RuntimeFixture f;
};

// [SECTION] Camera shake

TEST_F(EffectsTest, TheFirstShakeLastsTheSceneDurationSoTheDefaultOnlyResets) {
    // The rest position is away from the origin, so a shake that ended at zero instead of at rest
    // would be noticed.
    const glm::vec3 rest{1.0f, 2.0f, 3.0f};
    CameraShake& shake = placed<CameraShake>("Camera", rest);
    shake.object().setActive(true);
    EXPECT_EQ(shake.camTransform.get(), &shake.object()) << "an empty camTransform is its own";

    shakeRequest() = true;
    f.frame();
    // One frame consumes the whole first request: no offset is left, the flag is cleared and the
    // duration is loaded for the next request.
    EXPECT_EQ(shake.transform().localPosition(), rest);
    EXPECT_FALSE(shakeRequest());
    EXPECT_EQ(shake.shakeDuration, CameraShake::kShakeLength);

    // The next request shakes for 0.25 s within shakeAmount of the rest position.
    shakeRequest() = true;
    int shaken = 0;
    // Only displaced frames are counted. The limit of 100 ends the loop if the camera keeps
    // shaking and the request is never cleared.
    while (shakeRequest() && shaken < 100) {
        f.frame();
        const float offset = glm::length(shake.transform().localPosition() - rest);
        // The small slack covers float rounding when the rest position is subtracted again.
        EXPECT_LE(offset, shake.shakeAmount + 1e-5f);
        shaken += offset > 0.0f ? 1 : 0;
    }
    // 0.25 s times 60 is 15 frames; the tolerance of one allows for rounding in the frame where
    // the time runs out.
    EXPECT_NEAR(shaken, 15, 1) << "0.25 s at 60 frames a second";
    EXPECT_EQ(shake.transform().localPosition(), rest);
}

TEST_F(EffectsTest, ARequestDuringAShakeLeavesItsRemainingTime) {
    CameraShake& shake = placed<CameraShake>("Camera");
    shake.shakeDuration = 0.5f;
    shake.object().setActive(true);
    shakeRequest() = true;
    f.frames(10);
    const float remaining = shake.shakeDuration;

    shakeRequest() = true;
    EXPECT_EQ(shake.shakeDuration, remaining);
    // The shake of 0.5 s takes 30 frames. 10 + 19 = 29 keeps it just inside, and two more pass the
    // end. Had the second request restarted the time, the shake would run to about frame 40.
    f.frames(19);
    EXPECT_TRUE(shakeRequest());
    f.frames(2);
    EXPECT_FALSE(shakeRequest()) << "the shake ends 0.5 s after it began, not later";
}

TEST_F(EffectsTest, ARequestWithNoShakeActiveWaitsForOne) {
    CameraShake& shake = placed<CameraShake>("Camera");
    shake.shakeDuration = 0.1f;
    shake.shakecamera();
    // 30 frames are 0.5 s, far longer than the 0.1 s duration, so an inactive shake that still
    // counted down would have cleared the request by now.
    f.frames(30);
    EXPECT_TRUE(shakeRequest());
    const engine::FieldDesc* reported = shake.kind()->field("shaketrue");
    ASSERT_NE(reported, nullptr) << "watches and the trace see the request";
    EXPECT_EQ(reported->write(shake), engine::Json(true));

    shake.object().setActive(true);
    // Three frames are 0.05 s, half the duration, so the camera must still be displaced.
    f.frames(3);
    EXPECT_NE(shake.transform().localPosition(), glm::vec3(0.0f));
}

TEST_F(EffectsTest, TheShakenTransformIsTheOneSetAndItsRestIsTakenOnEnable) {
    CameraShake& shake = placed<CameraShake>("Rig");
    SceneObject& lens = rt().createObject("Lens", &shake.object());
    // Set before activation, because the rest position is read when the shake is enabled.
    lens.transform().setLocalPosition({0.0f, 1.0f, 0.0f});
    shake.camTransform = lens.ref();
    shake.shakeDuration = 1.0f;
    shake.object().setActive(true);
    shakeRequest() = true;
    f.frame();

    // The rig that carries the component stays put; only the lens it refers to is displaced.
    EXPECT_EQ(shake.transform().localPosition(), glm::vec3(0.0f));
    EXPECT_NE(lens.transform().localPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(shake.originalPos, glm::vec3(0.0f, 1.0f, 0.0f));
}

// [SECTION] Thermal vision

class ThermalTest : public EffectsTest {
protected:
    // The material gets its two passes and is assigned while the object is inactive, so the effect
    // finds it complete when it starts.
    ThermalTest() {
        engine::Material thermal("Thermal");
        thermal.setShader("thermal");
        thermal.setPasses(2);
        material = render().addMaterial(thermal);
        engine::SceneObject& o = rt().createObject("Camera");
        o.setActive(false);
        o.add<engine::Camera>();
        effect = &o.add<game::CameraEffect>();
        effect->m_Mat = material;
        o.setActive(true);
    }
    engine::RenderModel& render() { return rt().model<engine::RenderModel>(); }
    engine::HeadlessRender& headless() {
        // The cast to a reference throws std::bad_cast if the runtime uses another backend, so a
        // wrong setup fails at once.
        return dynamic_cast<engine::HeadlessRender&>(render().backend());
    }
    uint64_t screenContents() { return headless().contents(render().screen()); }

    engine::AssetRef<engine::Material> material;
    game::CameraEffect* effect = nullptr;
};

TEST_F(ThermalTest, TheImageGoesThroughBothPassesViaAScreenSizedTextureWithTheFrameProperties) {
    // These two values are changed from their defaults, while _HotLight and the second dimension
    // are left alone, so the checks below cover both set and default values.
    effect->m_BlurAmount = 0.8f;
    effect->m_DimensionsX = 0.25f;
    f.frame();

    ASSERT_NE(effect->m_RT, nullptr);
    EXPECT_EQ(effect->m_RT->width(), render().screenWidth());
    EXPECT_EQ(effect->m_RT->height(), render().screenHeight());
    EXPECT_FALSE(effect->m_RT->hasDepth());

    const auto blits = headless().blits();
    ASSERT_EQ(blits.size(), 2U);
    // The blits form a chain: the camera's draw target goes through pass 0 into m_RT, and m_RT
    // goes through pass 1 onto the screen.
    EXPECT_EQ(blits[0].source, headless().draws()[0].target);
    EXPECT_EQ(blits[0].destination, effect->m_RT->id());
    EXPECT_EQ(blits[0].pass, 0);
    EXPECT_EQ(blits[1].source, effect->m_RT->id());
    EXPECT_EQ(blits[1].destination, render().screen().id());
    EXPECT_EQ(blits[1].pass, 1);

    const engine::MaterialValues& sent = blits[0].properties;
    EXPECT_EQ(sent.getFloat("_HotLight"), 0.3f);
    EXPECT_EQ(sent.getFloat("_BlurAmount"), 0.8f);
    EXPECT_EQ(sent.getVector("_Dimensions"), glm::vec4(0.25f, 0.5f, 0.0f, 0.0f));
    const glm::vec4 rnd = sent.getVector("_Rnd");
    // The first two components are random values from 0 to 1; the other two stay zero.
    EXPECT_TRUE(rnd.x >= 0.0f && rnd.x <= 1.0f && rnd.y >= 0.0f && rnd.y <= 1.0f);
    EXPECT_EQ(glm::vec2(rnd.z, rnd.w), glm::vec2(0.0f));

    f.frame();
    // The blit list covers the latest frame only, so index 0 is now the new frame's first pass,
    // while rnd is a copy from the frame before.
    EXPECT_NE(headless().blits()[0].properties.getVector("_Rnd"), rnd) << "drawn every frame";
    EXPECT_EQ(render().textureCount(), 1U) << "one texture, made at start";
}

TEST_F(ThermalTest, SwitchedOffByItsFlagTheImageGoesThroughUnchanged) {
    // The flag leaves the component enabled, so it still handles the image, but with one copy that
    // has no material.
    effect->m_Enable = false;
    f.frame();

    ASSERT_EQ(headless().blits().size(), 1U);
    EXPECT_TRUE(headless().blits()[0].material.empty()) << "a plain copy";
    EXPECT_EQ(screenContents(), headless().draws()[0].contents);
    EXPECT_EQ(material->getFloat("_HotLight"), 0.3f) << "the properties are still sent";
}

TEST_F(ThermalTest, DisabledTheEffectIsLeftOutAndItsTextureIsFreedWithIt) {
    f.frame();
    // Unlike m_Enable, this takes the component out of the image path, so not even the copy is
    // made.
    effect->setEnabled(false);
    f.frame();
    EXPECT_TRUE(headless().blits().empty());
    EXPECT_EQ(screenContents(), headless().draws()[0].contents);

    // effect points into this object, so it must not be used after this call.
    rt().destroy(effect->object());
    f.frame();
    EXPECT_EQ(render().textureCount(), 0U);
}

TEST_F(EffectsTest, AThermalMaterialThatCannotRunBothPassesIsReportedOnceAndSkipped) {
    engine::Material single("Flat");
    auto flat = rt().model<engine::RenderModel>().addMaterial(single);
    // The two ways a material can be unfit: no material at all, and one with a single pass.
    for (const auto& m : {engine::AssetRef<engine::Material>(), flat}) {
        SceneObject& o = rt().createObject("Camera");
        o.setActive(false);
        o.add<engine::Camera>();
        o.add<game::CameraEffect>().m_Mat = m;
        o.setActive(true);
        // Three frames give a repeated message the chance to appear; the counts below require
        // exactly one for each material.
        f.frames(3);
        rt().destroy(o);
        f.frame();
    }
    EXPECT_EQ(f.logs().count("CameraEffect on 'Camera': m_Mat: no material is set"), 1);
    EXPECT_EQ(f.logs().count("m_Mat: material \"Flat\" has 1 pass, two are needed"), 1);
    EXPECT_FALSE(f.logs().contains("error"));
}

// [SECTION] Free look

class LookCameraTest : public EffectsTest {
protected:
    LookCameraTest() {
        look = &placed<game::LookCamera>("Camera");
        look->object().setActive(true);
    }
    // An axis keeps its value until it is set again, so one event turns the camera on each
    // following frame while the button is held.
    void input(const engine::InputEvent& e) { rt().model<engine::InputModel>().apply(e); }

    game::LookCamera* look = nullptr;
};

TEST_F(LookCameraTest, PitchFollowsMouseYWhileTheRightButtonIsHeldAndStopsAt89Point5) {
    input(engine::InputEvent::setAxis("Mouse Y", 3.0f));
    input(engine::InputEvent::setAxis("Mouse X", 2.0f));
    f.frames(3);
    EXPECT_EQ(look->rotY, 0.0f) << "nothing while the right button is up";

    input(engine::InputEvent::mouseDown(engine::MouseButton::Right));
    f.frame();
    // Each axis unit turns 5 degrees a frame: 3 gives a pitch of 15 and 2 gives a yaw of 10. The
    // pitch is applied negated, so rotY 15 becomes -15 about x.
    EXPECT_EQ(look->rotY, 15.0f);
    EXPECT_NEAR(look->transform().localEulerAngles().y, 10.0f, 1e-3f);
    EXPECT_NEAR(look->transform().localEulerAngles().x, -15.0f, 1e-3f);

    f.frames(10);
    // Eleven frames would add up to 165 degrees of pitch, so the limit holds it at 89.5. The yaw
    // has no such limit and reaches 11 * 10 = 110.
    EXPECT_EQ(look->rotY, game::LookCamera::kPitchLimit);
    EXPECT_NEAR(look->transform().localEulerAngles().x, -89.5f, 1e-3f);
    EXPECT_NEAR(look->transform().localEulerAngles().y, 110.0f, 1e-2f);

    input(engine::InputEvent::setAxis("Mouse Y", -3.0f));
    // From 89.5 to -89.5 is 179 degrees, or 12 frames at 15 each; 70 frames leave plenty of time
    // to reach the lower limit.
    f.frames(70);
    EXPECT_EQ(look->rotY, -game::LookCamera::kPitchLimit);
}

TEST_F(LookCameraTest, HoldingUJumpsHighAndARigidBodyHasItsRotationFrozen) {
    SceneObject& o = rt().createObject("Body");
    o.setActive(false);
    auto& body = o.add<engine::RigidBody>();
    o.add<game::LookCamera>();
    o.setActive(true);
    f.frame();
    EXPECT_TRUE(body.freezeRotation);

    input(engine::InputEvent::keyDown(engine::Key::U));
    f.frame();
    // This is the fixture's camera, not the body created above. One frame with the key down raises
    // it by 3500.
    EXPECT_EQ(look->transform().localPosition(), glm::vec3(0.0f, 3500.0f, 0.0f));
    EXPECT_EQ(look->rotY, 0.0f);
}

// [SECTION] Scene props

TEST_F(EffectsTest, PropsTurnAFixedStepEachFrameWhateverTheTimeScale) {
    auto& spinner = placed<game::Rotation>("Fan");
    spinner.speed = 2.0f;
    auto& indicator = placed<game::Indicator>("Arrow");
    indicator.x = 1.0f;
    spinner.object().setActive(true);
    indicator.object().setActive(true);
    f.frames(10);
    rt().clock().setTimeScale(0.0f);
    f.frames(10);

    // Both runs of ten frames count, the second with time stopped: 20 frames at 2 degrees make 40,
    // and at 1 degree make 20.
    EXPECT_NEAR(spinner.transform().localEulerAngles().y, 40.0f, 1e-3f);
    EXPECT_NEAR(indicator.transform().localEulerAngles().x, 20.0f, 1e-3f);
}

TEST_F(EffectsTest, WaterScrollsWithGameTimeOnItsOwnMaterial) {
    engine::Material water("Water");
    auto shared = rt().model<engine::RenderModel>().addMaterial(water);
    SceneObject& o = rt().createObject("River");
    o.setActive(false);
    auto& renderer = o.add<engine::MeshRenderer>();
    renderer.setSharedMaterial(shared);
    auto& flow = o.add<game::Waterflow>();
    flow.scrollSpeed = 0.5f;
    o.setActive(true);

    f.advance(1.0);
    rt().clock().setTimeScale(0.0f);
    f.advance(1.0);
    // Multiplied as a double and narrowed last, because the offset is compared exactly below. The
    // looser check against 0.5 shows that only the first second counted.
    const float expected = static_cast<float>(rt().clock().time() * 0.5);
    EXPECT_NEAR(renderer.material().textureOffset().y, 0.5f, 0.01f);
    EXPECT_EQ(renderer.material().textureOffset(), glm::vec2(0.0f, expected));
    // The scroll is written to the renderer's own material; writing it to the shared one would
    // move every surface that uses it.
    EXPECT_EQ(shared->textureOffset(), glm::vec2(0.0f)) << "the shared material is untouched";
}

TEST_F(EffectsTest, WaterWithoutARendererSaysSoOnce) {
    placed<game::Waterflow>("Puddle").object().setActive(true);
    f.frames(3);
    EXPECT_EQ(f.logs().count("Waterflow on 'Puddle': rend: the object has no MeshRenderer"), 1);
}

} // namespace
