// Scene events as operation arguments: written inline in a call's args, checked when the file is
// read, passed from C++, copied with templates, and raised later, still skipping gone targets.

#include "engine/data/object_template.h"
#include "engine/data/scene_reader.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/time/routine.h"
#include "tests/support/scene_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
namespace {

using testing::ElementsAre;

// [SECTION] Test kinds

class Bell : public Component {
public:
    std::string sound = "ding";
    std::vector<std::string> rung;
    void ring(std::string why) { rung.push_back(sound + " " + why); }
};

// Holds two events with their delays, as a task button holds what its press does.
class Relay : public Component {
public:
    // Only this event can be filled as a field of a scene file; the two below get their calls
    // through arm.
    SceneEvent onGo;
    float delay = 0.0f;
    SceneEvent then;
    float otherDelay = 0.0f;
    SceneEvent orElse;

    void go() { onGo.raise(); }
    // Both events are taken by value and moved into the members, so the relay owns what it holds
    // and does not depend on the arguments of the call that armed it.
    void arm(float d, SceneEvent t, float od, SceneEvent o) {
        delay = d;
        then = std::move(t);
        otherDelay = od;
        orElse = std::move(o);
    }
    void press() { then.raise(); }
    void refuse() { orElse.raise(); }
    Routine after(float seconds, SceneEvent event) {
        // The parameter hides the function of the same name, so the call has to be qualified with
        // the namespace.
        co_await engine::seconds(seconds);
        event.raise();
    }
};

// Gives the kinds, fields and operations the names that the JSON of these tests uses. The
// arguments an operation accepts follow from the method's signature, so arm expects a number, an
// event, a number and an event, in that order.
void describeTestKinds(KindRegistry& kinds) {
    kinds.add<Bell>("Bell").field("sound", &Bell::sound).op("ring", &Bell::ring);
    kinds.add<Relay>("Relay")
        .field("onGo", &Relay::onGo)
        .op("arm", &Relay::arm)
        .op("press", &Relay::press)
        .op("refuse", &Relay::refuse)
        .op("after", &Relay::after);
}

// A template whose relay arms itself with calls to its own bell.
constexpr const char* kBooth = R"({
  "id": "booth", "name": "Booth",
  "components": [ { "kind": "Relay", "onGo": [ { "target": "#booth:Relay", "call": "arm",
    "args": [1, [ { "target": "#bell:Bell", "call": "ring", "args": ["own"] } ], 2, []] } ] } ],
  "children": [ { "id": "bell", "name": "Bell", "components": [ { "kind": "Bell" } ] } ] })";

// Relay "r" arms itself, on go, with a ring of bell "a" and, otherwise, a ring of bell "b" and
// the hiding of object "b".
constexpr const char* kArming = R"({ "objects": [
  { "id": "a", "name": "A", "components": [ { "kind": "Bell", "sound": "A" } ] },
  { "id": "b", "name": "B", "components": [ { "kind": "Bell", "sound": "B" } ] },
  { "id": "r", "name": "R", "components": [ { "kind": "Relay", "onGo": [
    { "target": "#r:Relay", "call": "arm", "args": [
      1.5, [ { "target": "#a:Bell", "call": "ring", "args": ["then"] } ],
      2, [ { "target": "#b:Bell", "call": "ring", "args": ["else"] },
           { "target": "#b", "call": "setActive", "args": [false] } ] ] } ] } ] }
] })";

// Adds the two test kinds and a record of the trace to the shared scene file support. The kinds
// are registered in the constructor, so they are known before a test body loads a scene that names
// them.
class EventArguments : public testing::Test, protected testing_support::SceneFiles {
protected:
    EventArguments() : SceneFiles("templates/Booth.json", kBooth) {
        describeTestKinds(fixture.kinds);
    }

    // "target operation" of each call the trace wrote.
    std::vector<std::string> tracedCalls() const {
        std::vector<std::string> out;
        for (const auto& line : trace) {
            // The trace can hold lines of other kinds, which have no place in the list of calls.
            if (line["kind"] == "call") {
                out.push_back(line["target"].get<std::string>() + " " +
                              line["operation"].get<std::string>());
            }
        }
        return out;
    }
    // Each line of the trace is parsed as a JSON value of its own. Calls made before this is
    // opened are not recorded, so it has to come before the ones a test wants to see.
    void traceCalls() {
        rt().trace().openSink(
            [this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
    }

    std::vector<nlohmann::json> trace;
};

// [SECTION] From a scene file

TEST_F(EventArguments, AnEventWrittenInACallsArgsIsHeldAndRaisedLaterWithItsCallsTraced) {
    ASSERT_TRUE(load(kArming));
    traceCalls();
    Relay& relay = component<Relay>("r");

    // Raises onGo, whose single call arms the relay with 1.5, the ring of "a", 2, and the two
    // calls on "b".
    relay.go();
    EXPECT_FLOAT_EQ(relay.delay, 1.5f);
    EXPECT_FLOAT_EQ(relay.otherDelay, 2.0f);
    EXPECT_EQ(relay.then.calls().size(), 1U);
    EXPECT_EQ(relay.orElse.calls().size(), 2U);
    // Arming raises nothing of what it holds.
    EXPECT_TRUE(component<Bell>("a").rung.empty());

    relay.press();
    relay.refuse();
    EXPECT_THAT(component<Bell>("a").rung, ElementsAre("A then"));
    // The calls of one event run in the order they were written: "b" is rung first and hidden
    // afterwards.
    EXPECT_THAT(component<Bell>("b").rung, ElementsAre("B else"));
    EXPECT_FALSE(rt().findById("b")->activeSelf());
    // The held calls appear after arm and in the order press and refuse raised them, which shows
    // that they are traced when they run and not when they are passed.
    EXPECT_THAT(tracedCalls(),
                ElementsAre("#r:Relay arm", "#a:Bell ring", "#b:Bell ring", "#b setActive"));
}

TEST_F(EventArguments, AHeldEventSkipsACallWhoseTargetHasGoneSinceItWasPassed) {
    ASSERT_TRUE(load(kArming));
    Relay& relay = component<Relay>("r");
    relay.go();

    rt().destroy(*rt().findById("b"));
    // A frame passes between the destroy and the raise, so the object is gone by the time refuse
    // looks for it.
    fixture.frame();
    relay.refuse();
    relay.press();

    // The two calls aim at different things, the bell component and the object itself, so each is
    // skipped with a line of its own, exactly once.
    EXPECT_EQ(fixture.logs().count("call 'ring' skipped: its target #b:Bell is gone"), 1);
    EXPECT_EQ(fixture.logs().count("call 'setActive' skipped: its target #b is gone"), 1);
    // A gone target costs only the calls aimed at it; the other held event still works.
    EXPECT_THAT(component<Bell>("a").rung, ElementsAre("A then"));
}

// A routine takes its event by value, so it raises it after the call that started it is over.
TEST_F(EventArguments, ARoutineRaisesItsEventArgumentAfterItsWait) {
    ASSERT_TRUE(load(R"({ "objects": [
  { "id": "a", "components": [ { "kind": "Bell" } ] },
  { "id": "r", "components": [ { "kind": "Relay", "onGo": [
    { "target": "#r:Relay", "call": "after", "args": [
      0.5, [ { "target": "#a:Bell", "call": "ring", "args": ["late"] } ] ] } ] } ] }
] })"));
    component<Relay>("r").go();

    // The half second has to end after frame 29 and no later than frame 31, so the test does not
    // depend on the exact frame in which the wait runs out.
    fixture.frames(29);
    EXPECT_TRUE(component<Bell>("a").rung.empty());
    fixture.frames(2);
    // The scene gives this bell no sound, so the entry starts with the default "ding".
    EXPECT_THAT(component<Bell>("a").rung, ElementsAre("ding late"));
}

// [SECTION] From C++

TEST_F(EventArguments, CodePassesAnEventItBuiltToAnOperationThatTakesOne) {
    ASSERT_TRUE(load(R"({ "objects": [
  { "id": "a", "components": [ { "kind": "Bell" } ] },
  { "id": "r", "components": [ { "kind": "Relay" } ] }
] })"));
    Bell& bell = component<Bell>("a");
    Relay& relay = component<Relay>("r");
    // Built by hand with what a call in a scene file amounts to: the component and its operation
    // already looked up, the arguments, and the texts that name the target and the call.
    EventCall ring;
    ring.component = bell.ref();
    ring.operation = bell.kind()->operation("ring");
    ring.args = {std::string("coded")};
    ring.target = "#a:Bell";
    ring.call = "ring";
    SceneEvent event;
    event.add(ring);
    // One value for each parameter of arm, in its order. The default SceneEvent stands where a
    // file would write an empty list.
    const std::vector<Value> args = {2.0, event, 3.0, SceneEvent()};

    rt().invoke(relay, *relay.kind()->operation("arm"), args);
    relay.press();
    // Raising an event with no calls does nothing and logs nothing, which the last check relies
    // on.
    relay.refuse();

    EXPECT_FLOAT_EQ(relay.delay, 2.0f);
    EXPECT_THAT(bell.rung, ElementsAre("ding coded"));
    EXPECT_TRUE(relay.orElse.empty());
    EXPECT_TRUE(fixture.logs().lines().empty());
}

// [SECTION] Templates and copies

TEST_F(EventArguments, AnEventArgumentOfATemplatePointsIntoEachCopy) {
    ASSERT_TRUE(load(R"({ "objects": [
  { "id": "b1", "template": "@template/Booth" },
  { "id": "b2", "template": "@template/Booth" }
] })"));
    const ObjectTemplate& booth = *rt().assets().find<ObjectTemplate>("Booth");
    // The quaternion takes w first, so 1, 0, 0, 0 means no rotation.
    SceneObject& copy = rt().instantiate(booth, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    std::vector<Relay*> relays = {&component<Relay>("b1"), &component<Relay>("b2"),
                                  copy.get<Relay>()};

    // Every relay is armed and pressed once. If the targets nested in the arguments still pointed
    // at one shared bell, that bell would have three entries and the others none.
    for (Relay* relay : relays) {
        relay->go();
        relay->press();
    }

    // An object placed by a template is found under the id of its placement followed by its own
    // id, so the bell "bell" of "b1" is "b1/bell".
    EXPECT_THAT(component<Bell>("b1/bell").rung, ElementsAre("ding own"));
    EXPECT_THAT(component<Bell>("b2/bell").rung, ElementsAre("ding own"));
    // The copy made at run time was given no id by the test, so its bell is reached through its
    // parent.
    EXPECT_THAT(copy.child(0)->get<Bell>()->rung, ElementsAre("ding own"));
}

// [SECTION] Refused arguments

struct BadArgument {
    const char* name;
    const char* args;
    // What follows "R: Relay.onGo: ", after the file and line.
    std::string what;
};

// Googletest finds this by the type of its argument, so it has to stay in the same namespace as
// BadArgument; without it a failing case would be printed as raw bytes.
void PrintTo(const BadArgument& c, std::ostream* os) {
    *os << c.name;
}

// Calls and arguments are counted from 0, so the two events of arm are arguments 1 and 3. "call 0:
// argument 3: call 0: argument 0" reads from the outside in: the arm call, its second event, the
// ring in that event, and the value 7 given to it.
const BadArgument kBadArguments[] = {
    {"NotAList", R"(1, 5, 2, [])",
     "call 0: argument 1: expected a list of calls {\"target\": \"#id:Kind\", \"call\": "
     "\"operation\", \"args\": []}, got a number"},
    {"UnknownOperationInside", R"(1, [ { "target": "#a:Bell", "call": "rng" } ], 2, [])",
     "call 0: argument 1: call 0: Bell has no operation \"rng\""},
    {"WrongArgumentInside", R"(1, [], 2, [ { "target": "#a:Bell", "call": "ring", "args": [7] } ])",
     "call 0: argument 3: call 0: argument 0: expected a string, got a number"},
    {"DanglingTargetInside",
     R"(1, [ { "target": "#a:Bell", "call": "ring", "args": ["x"] },
             { "target": "#gone", "call": "destroy" } ], 2, [])",
     "call 0: argument 1: call 1: no object with id \"gone\""},
    {"UnknownKeyInside", R"(1, [ { "target": "#a", "call": "destroy", "when": 1 } ], 2, [])",
     "call 0: argument 1: call 0: unknown key \"when\""},
};

class BadEventArgument : public EventArguments, public testing::WithParamInterface<BadArgument> {};

TEST_P(BadEventArgument, IsOneLineNamingTheCallAndArgumentsOnTheWayIn) {
    const BadArgument& c = GetParam();
    const auto file = scene(std::string(R"({ "objects": [
  { "id": "a", "name": "A", "components": [ { "kind": "Bell" } ] },
  { "id": "r", "name": "R", "components": [ { "kind": "Relay",
    "onGo": [ { "target": "#r:Relay", "call": "arm", "args": [ )") +
                            c.args + R"( ] } ] } ] } ] })");
    std::vector<std::string> errors;

    EXPECT_EQ(readSceneFile(file, "Case", rt().kinds(), rt().assets(), errors), nullptr);
    // The list must hold exactly one entry, so a fault inside a nested call may not be reported a
    // second time by the call around it.
    EXPECT_THAT(errors, ElementsAre(file.string() + ":4: R: Relay.onGo: " + c.what));
}

INSTANTIATE_TEST_SUITE_P(SceneReader, BadEventArgument, testing::ValuesIn(kBadArguments),
                         [](const testing::TestParamInfo<BadArgument>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and made of letters and digits only.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace engine
