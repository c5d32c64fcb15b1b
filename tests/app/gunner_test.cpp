// `convoy run --autoplay=gunner`, run as a separate process on a small scene: the gun camera with
// its fire button, and helicopters near, far, out of range or behind a wall; and the gunner in
// this process, on the same scene, while its targets come and go.

#include "app/gunner.h"
#include "engine/input/headless_input.h"
#include "engine/ui/ui_rect.h"
#include "game/combat/Helicopter.h"
#include "game/kinds.h"
#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <glm/gtx/norm.hpp>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Result = testing_support::ConvoyResult;

// Builds small gun-range scenes as JSON and checks that the gunner picks targets, presses the fire
// button and lets it go as it should. The fixture's tests write a scene to a temporary directory,
// run `convoy` on it as a child process and judge the run from its trace: "watch" lines tell when
// a helicopter died, "call" lines what the fire button went through. The in-process tests load the
// same kind of scene into a runtime fixture, call the gunner from a frame observer and read the
// muzzle's direction or the button's state directly. There the game's kinds have to be registered
// before the scene is loaded, because the scene names them.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A helicopter that never sees the VIP, so it only takes the gun's shots.
json helicopter(const std::string& id, glm::vec3 at, float health) {
    // Each id and reference inside the helicopter is derived from `id`, so several can stand in
    // one scene without a clash: for "near", GunEndPoint is "#nearMuzzle", which is the first
    // child below.
    const std::string ref = "#" + id;
    return {{"id", id},
            {"name", id},
            {"layer", 3},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"components",
             {{{"kind", "BoxCollider"}, {"size", {4, 2, 6}}},
              {{"kind", "MeshRenderer"}},
              {{"kind", "AudioSource"}},
              {{"kind", "Helicopter"},
               {"health", health},
               {"shooter", ref},
               {"target", ref},
               {"GunEndPoint", ref + "Muzzle"},
               {"BulletTrailPoint", ref + "Muzzle"},
               {"BulletTrail", "@template/Tracer"},
               {"Explosion_Effect", ref + "Boom"},
               {"Fire_Effect", ref + "Boom"},
               {"MuzzleEffect", ref + "Flash:ParticleSystem"},
               {"ShootingClip", "@clip/GunShot"},
               {"ExplosionClip", "@clip/Explosion"},
               {"Explosion_Sound", ref + ":AudioSource"},
               {"HelicopterBody", json::array()}}}},
            {"children",
             {{{"id", id + "Muzzle"}},
              {{"id", id + "Boom"}, {"active", false}},
              {{"id", id + "Flash"},
               {"components", {{{"kind", "ParticleSystem"}, {"playOnCreate", false}}}}}}}};
}

// The order is camera, HUD, then `extra`. A test below reaches the HUD as objects[1], so nothing
// may be put in front of it.
json gunnerScene(const std::vector<json>& extra) {
    json objects = json::array();
    objects.push_back({{"id", "camera"},
                       {"template", "@template/GunCamera"},
                       {"overrides", {{"gun:Player", {{"BulletTxt", "#bullets:Text"}}}}}});
    // The gun is fired through a Button and not called directly, so whatever the gunner does to it
    // shows in the trace as calls on "#fireButton:Button".
    const json fire = {{"kind", "Button"},
                       {"onPress", {{{"target", "#camera/gun:Player"}, {"call", "FireDown"}}}},
                       {"onRelease", {{{"target", "#camera/gun:Player"}, {"call", "FireUp"}}}}};
    objects.push_back({{"id", "hud"},
                       {"components", {{{"kind", "Canvas"}}}},
                       {"children",
                        {{{"id", "fireButton"},
                          {"components",
                           {{{"kind", "UiRect"},
                             {"minAnchor", {0.9, 0.2}},
                             {"maxAnchor", {0.9, 0.2}},
                             {"size", {150, 150}}},
                            {{"kind", "UiImage"}},
                            fire}}},
                         {{"id", "bullets"}, {"components", {{{"kind", "Text"}}}}}}}});
    for (const json& o : extra) {
        objects.push_back(o);
    }
    return {{"objects", objects}};
}

class Gunner : public testing::Test {
protected:
    // The three watches are passed for every scene, including ones that hold only "near", so a
    // test that wants another helicopter followed has to use one of these ids or add a watch here.
    std::vector<json> play(const json& scene, double seconds) const {
        const fs::path sceneFile = dir.write("Range.json", scene.dump(1));
        const fs::path trace = dir.path() / "trace.jsonl";
        const Result run = testing_support::runConvoy(
            dir.path(),
            {"run", "--headless", "--autoplay=gunner", "--scene", sceneFile.string(), "--assets",
             CONVOY_ASSETS, "--data-dir", (dir.path() / "data").string(), "--trace", trace.string(),
             "--seconds", std::to_string(seconds), "--watch", "#near:Helicopter.isAlive", "--watch",
             "#far:Helicopter.isAlive", "--watch", "#away:Helicopter.isAlive"});
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value. After a failed run the code goes on, and a trace that was never written reads as
        // empty text and gives no lines. Tests that expect nothing to happen then rely on this
        // check to fail.
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<json> lines;
        std::istringstream in(readFile(trace));
        for (std::string line; std::getline(in, line);) {
            // One JSON value per line; a malformed or blank line makes parse throw, which fails
            // the test.
            lines.push_back(json::parse(line));
        }
        return lines;
    }

    testing_support::TempDir dir;
};

// The frame at which a watched helicopter was destroyed, or -1.
int64_t destroyedAt(const std::vector<json>& trace, const std::string& id) {
    // The first matching line wins. The id has to be one that play() watches, and only a boolean
    // false counts: null or 0 does not compare equal to it.
    for (const json& line : trace) {
        if (line["kind"] == "watch" && line["watch"] == "#" + id + ":Helicopter.isAlive" &&
            line["value"] == false) {
            return line["frame"].get<int64_t>();
        }
    }
    return -1;
}

// Keeps the trace's order and only the button's own operations; the FireDown and FireUp that it
// sets off have the gun as their target and are left out.
std::vector<std::string> fireButtonCalls(const std::vector<json>& trace) {
    std::vector<std::string> calls;
    for (const json& line : trace) {
        if (line["kind"] == "call" && line["target"] == "#fireButton:Button") {
            calls.push_back(line["operation"].get<std::string>());
        }
    }
    return calls;
}

TEST_F(Gunner, ShootsTheNearestFirstAndLetsGoWhenNothingIsLeftInRange) {
    // "far" comes before "near" in the scene, so taking targets in scene order would fail.
    // Measured from the origin they are about 104 and 36 units away, and "away" is at 400.
    const auto trace =
        play(gunnerScene({helicopter("far", {-50, 12, 90}, 50), helicopter("near", {20, 4, 30}, 50),
                          helicopter("away", {0, 0, 400}, 50)}),
             5.0);
    const int64_t near = destroyedAt(trace, "near");
    const int64_t far = destroyedAt(trace, "far");
    // Above 0 also rules out the -1 of a helicopter that survived; the next check does the same
    // for "far", since -1 cannot exceed `near`.
    ASSERT_GT(near, 0);
    ASSERT_GT(far, near) << "the nearer one first";
    // Three hits at seven shots a second bring a health of 50 down; turning takes no time.
    EXPECT_LE(near, 40);
    EXPECT_EQ(destroyedAt(trace, "away"), -1) << "beyond the gun's 250";

    const auto calls = fireButtonCalls(trace);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "press");
    // Guards the index below: with a single call, size() - 2 would wrap round to a huge number.
    // The list should end in "release", "click", so the release is the last but one.
    ASSERT_GE(calls.size(), 2U);
    EXPECT_EQ(calls[calls.size() - 2], "release") << "let go over the button: a click";
}

TEST_F(Gunner, HoldsFireWhileAWallHidesTheTarget) {
    // A thin 30 by 30 slab at z 20, in front of the helicopter at z 40, which is well within the
    // gun's range; only the wall can be the reason for not firing.
    const json wall = {{"id", "wall"},
                       {"transform", {{"position", {0, 0, 20}}}},
                       {"components", {{{"kind", "BoxCollider"}, {"size", {30, 30, 1}}}}}};
    const auto trace = play(gunnerScene({helicopter("near", {0, 2, 40}, 50), wall}), 3.0);
    EXPECT_TRUE(fireButtonCalls(trace).empty());
    EXPECT_EQ(destroyedAt(trace, "near"), -1);
}

// The gunner reads the runtime's list of targets: one that goes is dropped at once, and one that
// comes is aimed at in the frame it comes.
TEST(GunnerInProcess, TurnsAtOnceToATargetThatComesWhenTheOneItAimedAtGoes) {
    json away = helicopter("away", {-60, 2, 60}, 50);
    // Inactive at first, so that it becomes a target only when the test switches it on.
    away["active"] = false;
    const testing_support::TempDir dir;
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    game::registerGameKinds(f.kinds);
    engine::Runtime& rt = f.rt();
    // A health of a million keeps "near" alive under fire, so it goes when the test destroys it
    // and not before.
    ASSERT_TRUE(rt.model<engine::SceneFileLoader>().loadFileNow(
        dir.write("Range.json", gunnerScene({helicopter("near", {0, 2, 30}, 1e6f), away}).dump())));
    app::Gunner gunner;
    // The observer holds references to the gunner and the runtime, so no frame may run once either
    // is gone.
    rt.addFrameObserver([&] { gunner.afterFrame(rt); });
    // The dot product of two unit vectors is the cosine of the angle between them: above 0.999
    // means within about 2.6 degrees. Seen from the origin, "near" and "away" lie some 45 degrees
    // apart, a dot of about 0.7, so aiming at the wrong one cannot pass.
    const auto aimsAt = [&](const char* id) {
        const auto& muzzle = rt.findById("camera/gun")->get<game::Player>()->GunEndPoint;
        const glm::vec3 from = muzzle->transform().position();
        const glm::vec3 to = glm::normalize(rt.findById(id)->transform().position() - from);
        return glm::dot(muzzle->transform().forward(), to) > 0.999f;
    };

    f.frames(10);
    ASSERT_TRUE(aimsAt("near"));
    // One frame passes with no target at all before "away" appears, and then the gunner gets a
    // single frame to turn to it. More frames here would hide a slow reaction.
    rt.destroy(*rt.findById("near"));
    f.frame();
    rt.findById("away")->setActive(true);
    f.frame();
    EXPECT_TRUE(aimsAt("away"));
}

// The gunner holds fire through a pointer of its own: a tap of the default pointer on another
// button lands while it fires, and does not let go of the fire button.
TEST(GunnerInProcess, HoldsFireWhileAScriptedTapLandsOnAnotherButton) {
    // "thermalOn" is a bare inactive object that serves as a flag: the thermal button's onClick
    // activates it, which shows that the tap was taken as a click.
    json scene = gunnerScene(
        {helicopter("near", {0, 2, 30}, 1e6f), {{"id", "thermalOn"}, {"active", false}}});
    // A reference into `scene`, so the push_back below changes the scene that is loaded later. The
    // new button is anchored at 0.1 of the width and the fire button at 0.9, which keeps the tap
    // off the fire button.
    json& hud = scene["objects"][1]["children"];
    hud.push_back(
        {{"id", "thermal"},
         {"components",
          {{{"kind", "UiRect"},
            {"minAnchor", {0.1, 0.2}},
            {"maxAnchor", {0.1, 0.2}},
            {"size", {100, 100}}},
           {{"kind", "UiImage"}},
           {{"kind", "Button"},
            {"onClick", {{{"target", "#thermalOn"}, {"call", "setActive"}, {"args", {true}}}}}}}}});
    const testing_support::TempDir dir;
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    game::registerGameKinds(f.kinds);
    engine::Runtime& rt = f.rt();
    ASSERT_TRUE(
        rt.model<engine::SceneFileLoader>().loadFileNow(dir.write("Range.json", scene.dump())));
    app::Gunner gunner;
    rt.addFrameObserver([&] { gunner.afterFrame(rt); });
    const auto& fire = *rt.findById("fireButton")->get<engine::Button>();

    f.frames(10);
    ASSERT_TRUE(fire.pressed());
    const glm::vec2 thermal = engine::uiAreaOf(*rt.findById("thermal")).centre();
    // Casting to a reference throws std::bad_cast if the fixture's backend is of another class,
    // instead of giving a null to check.
    auto& device = dynamic_cast<engine::HeadlessInput&>(rt.model<engine::InputModel>().backend());
    // Down and up are both queued before the frame, so the whole tap has to be handled within that
    // one frame.
    device.queue(engine::InputEvent::pointerDown(thermal));
    device.queue(engine::InputEvent::pointerUp(thermal));
    f.frame();
    EXPECT_TRUE(rt.findById("thermalOn")->activeSelf()) << "the tap landed";
    // A few more frames, so that a release that comes late because of the tap would show as well.
    f.frames(3);
    EXPECT_TRUE(fire.pressed()) << "and the gun kept firing";
}

} // namespace
