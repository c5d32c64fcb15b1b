// Animators: parameters from their controller, triggers, replacing the controller, the lines a
// designer's mistake gets, and what watches and the headless backend see.

#include "engine/anim/animator.h"
#include "engine/anim/headless_animation.h"
#include "engine/scene/watch.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

// Raises scene events bound in the file, as a UI control does.
class Caller : public Component {
public:
    // Filled from the "press" list of the scene file, through the field registered in the
    // fixture's constructor.
    SceneEvent press;
};

class AnimatorTest : public testing::Test {
protected:
    // `dir` is declared before `f`, so the directory exists when the runtime is given its path.
    // The files and the Caller kind must be in place before load(), which needs both.
    AnimatorTest() : f(dir.path()) {
        dir.write("build.json", R"({"scenes": ["Range"]})");
        dir.write("controllers/Gun.json", R"({"parameters": {
            "fire": {"type": "bool"},
            "ready": {"type": "bool", "default": true},
            "reload": {"type": "trigger"}
        }})");
        // Shares "fire" with the Gun controller but gives it the default true, and has neither
        // "ready" nor "reload". Replacing one controller with the other therefore shows in the
        // names as well as in the values.
        dir.write("controllers/Car.json", R"({"parameters": {
            "destroy": {"type": "bool"}, "fire": {"type": "bool", "default": true}
        }})");
        // The three callers stand for three controls: "button" sets a bool and a trigger in one
        // event, "swap" replaces the controller and "clear" resets the trigger.
        dir.write("scenes/Range.json", R"({"objects": [
            {"id": "gun", "name": "Gun", "components": [
                {"kind": "Animator", "controller": "@controller/Gun"}]},
            {"id": "button", "name": "Button", "components": [{"kind": "Caller", "press": [
                {"target": "#gun:Animator", "call": "setBool", "args": ["fire", true]},
                {"target": "#gun:Animator", "call": "setTrigger", "args": ["reload"]}]}]},
            {"id": "swap", "name": "Swap", "components": [{"kind": "Caller", "press": [
                {"target": "#gun:Animator", "call": "setController",
                 "args": ["@controller/Car"]}]}]},
            {"id": "clear", "name": "Clear", "components": [{"kind": "Caller", "press": [
                {"target": "#gun:Animator", "call": "resetTrigger", "args": ["reload"]}]}]}
        ]})");
        f.kinds.add<Caller>("Caller").field("press", &Caller::press);
    }
    // On failure the message carries the first log line, which usually names the problem; an empty
    // log is guarded because front() needs an element. `gun` is set here, so a test must call
    // load() before it uses it.
    void load() {
        ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Range"))
            << (f.logs().lines().empty() ? "" : f.logs().lines().front().text);
        gun = f.rt().findById("gun")->get<Animator>();
    }
    void press(const char* id) { f.rt().findById(id)->get<Caller>()->press.raise(); }
    // Reads the parameters through the registered field and not through Animator's getters, so it
    // gives one object with all values by name.
    Json reported() const { return f.kinds.find("Animator")->field("parameters")->write(*gun); }

    TempDir dir;
    RuntimeFixture f;
    Animator* gun = nullptr;
};

TEST_F(AnimatorTest, ParameterChangesFromSceneEventsShowThroughTheKindsRegistry) {
    load();
    // "fire" has no default in the file and starts false, "ready" starts at its default of true,
    // and a trigger reads as false until it is set.
    EXPECT_EQ(reported(), Json::parse(R"({"fire": false, "ready": true, "reload": false})"));
    press("button");
    EXPECT_EQ(reported(), Json::parse(R"({"fire": true, "ready": true, "reload": true})"));
    EXPECT_TRUE(gun->getBool("fire"));
    EXPECT_TRUE(gun->isTriggerSet("reload"));
}

TEST_F(AnimatorTest, AWatchOnTheParametersReportsEachChange) {
    load();
    std::vector<std::string> lines;
    f.rt().trace().openSink([&lines](const std::string& line) { lines.push_back(line); });
    std::string error;
    // The path is object id, component kind and field. parse() gives an empty result for a bad
    // path and puts the reason in `error`.
    auto watch = Watch::parse("#gun:Animator.parameters", error);
    ASSERT_TRUE(watch) << error;
    // This check reports the starting value. The next one reports the change, and the third finds
    // nothing new, which makes two lines for three checks.
    watch->check(f.rt());
    gun->setBool("fire", true);
    watch->check(f.rt());
    watch->check(f.rt());
    ASSERT_EQ(lines.size(), 2U) << "the first reading and the one change";
    EXPECT_NE(lines[1].find(R"("value":{"fire":true,"ready":true,"reload":false})"),
              std::string::npos)
        << lines[1];
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilConsumedOrReset) {
    load();
    gun->setTrigger("reload");
    // Lets a second of frames pass, to show that time alone does not clear a trigger.
    f.advance(1.0);
    EXPECT_TRUE(gun->isTriggerSet("reload")) << "nothing consumes it headless";
    // consumeTrigger() returns whether the trigger was set and clears it in the same call, so the
    // second call returns false.
    EXPECT_TRUE(gun->consumeTrigger("reload"));
    EXPECT_FALSE(gun->consumeTrigger("reload")) << "a trigger is consumed once";
    EXPECT_FALSE(gun->isTriggerSet("reload"));

    // The event sets "fire" as well as "reload", so the reset that follows has a bool beside it
    // that must survive.
    press("button");
    press("clear");
    EXPECT_FALSE(gun->isTriggerSet("reload"));
    EXPECT_TRUE(gun->getBool("fire")) << "resetting a trigger leaves the bools";
}

TEST_F(AnimatorTest, ReplacingTheControllerStartsFromTheNewControllersDefaults) {
    load();
    // Moves "fire" and "reload" off their defaults first, so that the values of the old controller
    // differ from what the new one starts with.
    press("button");
    press("swap");
    EXPECT_EQ(gun->controller->name(), "Car");
    EXPECT_EQ(reported(), Json::parse(R"({"destroy": false, "fire": true})"));

    // Assigning the field, as game code may, takes effect the same way.
    gun->controller = AssetRef<AnimatorController>(f.rt().assets().find<AnimatorController>("Gun"));
    // "fire" was true under Car and also before the swap. Reading false shows that Gun starts from
    // its own default again and keeps nothing from its earlier use.
    EXPECT_FALSE(gun->getBool("fire"));
    gun->setBool("fire", true);
    EXPECT_TRUE(gun->getBool("fire"));
}

TEST_F(AnimatorTest, ParametersKeepTheirValuesWhileTheAnimatorIsOff) {
    load();
    // Two ways of being off are covered: the bool is set with the component disabled on an active
    // object, the trigger with the object inactive as well.
    gun->setEnabled(false);
    gun->setBool("fire", true);
    gun->object().setActive(false);
    gun->setTrigger("reload");
    gun->object().setActive(true);
    gun->setEnabled(true);
    EXPECT_TRUE(gun->getBool("fire"));
    EXPECT_TRUE(gun->isTriggerSet("reload"));
}

TEST_F(AnimatorTest, AMistakenParameterLogsOneLineNamingTheObjectAndTheParameter) {
    load();
    // `call` makes one mistake on the animator it is given, and `line` is the full text the log
    // must hold. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        void (*call)(Animator&);
        const char* line;
    };
    const Case cases[] = {
        {[](Animator& a) { a.setBool("fier", true); },
         "Animator on 'Gun': setBool(\"fier\"): controller \"Gun\" has no such parameter"},
        {[](Animator& a) { a.setTrigger("fire"); },
         "Animator on 'Gun': setTrigger(\"fire\"): the parameter is a bool, not a trigger"},
        {[](Animator& a) { a.setBool("reload", true); },
         "Animator on 'Gun': setBool(\"reload\"): the parameter is a trigger, not a bool"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this mistake alone.
        f.logs().clear();
        const Json before = reported();
        // The mistake is repeated in three frames and must still log one line, as game code that
        // makes it each frame would otherwise fill the log.
        for (int frame = 0; frame < 3; ++frame) {
            c.call(*gun);
            f.frame();
        }
        ASSERT_EQ(f.logs().lines().size(), 1U) << c.line;
        EXPECT_EQ(f.logs().lines().front().text, c.line);
        // A call with a wrong name or type must leave the parameters as they were.
        EXPECT_EQ(reported(), before);
    }

    // An animator without a controller logs its own message, and its parameters read as an empty
    // object, not as null.
    Animator& bare = f.rt().createObject("Bare").add<Animator>();
    f.logs().clear();
    bare.setBool("fire", true);
    EXPECT_TRUE(f.logs().contains("Animator on 'Bare': setBool(\"fire\"): the animator has no "
                                  "controller"));
    EXPECT_EQ(f.kinds.find("Animator")->field("parameters")->write(bare), Json::object());
}

TEST_F(AnimatorTest, TheHeadlessBackendRecordsOnlyRealChanges) {
    load();
    // Counts from here, because loading may already have left entries in the record.
    const size_t start = headlessAnimation(f.rt()).record().size();
    // "fire" is already false by default, so these ten calls set it to the value it has.
    for (int frame = 0; frame < 10; ++frame) {
        gun->setBool("fire", false);
        f.frame();
    }
    EXPECT_EQ(headlessAnimation(f.rt()).record().size(), start)
        << "setting a bool to its value changes nothing";

    f.advance(1.0);
    gun->setBool("fire", true);
    const auto& record = headlessAnimation(f.rt()).record();
    ASSERT_EQ(record.size(), start + 1);
    EXPECT_EQ(record.back().animator.get(), gun);
    // The record holds the parameter's index in its controller, so the name has to be looked up
    // there.
    EXPECT_EQ(gun->controller->parameters()[static_cast<size_t>(record.back().parameter)].name,
              "fire");
    EXPECT_TRUE(record.back().value);
    // No frame runs between the change and this check, so the recorded time must equal the
    // clock's.
    EXPECT_NEAR(record.back().time, f.rt().clock().time(), 1e-9);
}

TEST(AnimatorControllerFile, AProblemIsOneLineNamingFileAndLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"{\"parameters\": {\n \"fire\": {\"type\": \"float\"}}}",
         "Gun.json:2: parameters.fire.type: expected \"bool\" or \"trigger\", found \"float\""},
        {"{\"parameters\": {\n \"reload\": {\"type\": \"trigger\", \"default\": true}}}",
         "Gun.json:2: parameters.reload.default: a trigger has no default"},
        {"{\"parameters\": {\n \"fire\": {\"type\": \"bool\", \"default\": 1}}}",
         "Gun.json:2: parameters.fire.default: expected true/false, found a number"},
        {"{\"parameters\": {},\n \"states\": []}", "Gun.json:2: states: unknown key"},
        {"{\"parameters\": [\n]}", "Gun.json:1: parameters: expected {\"name\""},
    };
    // A new directory and runtime for each case. The files are written before the runtime is
    // built, and the lookup must return null and leave exactly one line in the log.
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("build.json", R"({"scenes": []})");
        dir.write("controllers/Gun.json", c.text);
        RuntimeFixture f(dir.path());
        EXPECT_EQ(f.rt().assets().find("controller", "Gun"), nullptr) << c.text;
        ASSERT_EQ(f.logs().lines().size(), 1U) << c.text;
        EXPECT_NE(f.logs().lines().front().text.find(c.says), std::string::npos)
            << f.logs().lines().front().text;
    }
}

TEST(AnimatorControllerFile, OnlyPlainNamesReachTheControllersFolder) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": []})");
    // A well-formed controller one folder above "controllers". "../Secret" would find it if names
    // were used as paths, so its null result shows that the name itself is refused.
    dir.write("Secret.json", R"({"parameters": {}})");
    dir.write("controllers/Gun.json", R"({"parameters": {}})");
    RuntimeFixture f(dir.path());
    // The control: a plain name in the same setup is found.
    EXPECT_NE(f.rt().assets().find("controller", "Gun"), nullptr);
    for (const char* name : {"../Secret", ".hidden", "sub/Gun", "Missing", ""}) {
        EXPECT_EQ(f.rt().assets().find("controller", name), nullptr) << name;
    }
}

} // namespace
