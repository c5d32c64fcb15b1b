// Record fields: plain structs of named fields, written in scene files as JSON objects (and lists
// of them). How they bind, how the reader refuses them, and how templates and copies treat them.

#include "engine/data/object_template.h"
#include "engine/data/scene_reader.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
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

class Post : public Component {
public:
    // Words in the order the calls came, so a test can tell both that an event reached this
    // component and how many times.
    std::vector<std::string> heard;
    void say(std::string word) { heard.push_back(std::move(word)); }
};

// The order here matches the name list given for "pace" in Leg's describeRecord; a new value needs
// its name there in the same place.
enum class Pace { Walk, Run };

// The inner record of Leg: it shows that binding, defaults, overrides and error paths also work
// one level further down.
struct Stop {
    Ref<SceneObject> at;
    float wait = 1.0f;
};

// The builder's type picks the overload, so each record type has its own describeRecord. The
// strings are the keys that scene files use, and the name given to named() is the one that error
// messages print.
void describeRecord(RecordBuilder<Stop>& r) {
    r.named("Stop").field("at", &Stop::at).field("wait", &Stop::wait);
}

// Holds one field of each sort a record is tested with: text, number, object and component
// references, a list, an enum, an event and a nested record. The initial values matter, since a
// key left out of the file leaves them in place: reward 5, pace Walk, stop.wait 1.
struct Leg {
    std::string text;
    int reward = 5;
    Ref<SceneObject> at;
    Ref<Post> post;
    std::vector<Ref<SceneObject>> route;
    Pace pace = Pace::Walk;
    SceneEvent onReach;
    Stop stop;
};

// The order of these calls is visible outside: the NotAnObject case expects the fields listed as
// "Leg {text, reward, at, ...}". Adding, renaming or moving a field means changing that expected
// text too.
void describeRecord(RecordBuilder<Leg>& r) {
    r.named("Leg")
        .field("text", &Leg::text)
        .field("reward", &Leg::reward)
        .field("at", &Leg::at)
        .field("post", &Leg::post)
        .field("route", &Leg::route)
        .field("pace", &Leg::pace, {"Walk", "Run"})
        .field("onReach", &Leg::onReach)
        .field("stop", &Leg::stop);
}

// Takes the same record once as a plain field and once as a list, because the two give different
// error paths ("first: ..." and "legs: item 0: ...") and behave differently under overrides.
class Route : public Component {
public:
    Leg first;
    std::vector<Leg> legs;
};

// Must run before a scene or template that uses these kinds is read. The operation name "say" is
// what the "call" entries in the scenes refer to; a name that is not registered, such as "shout",
// is refused.
void describeTestKinds(KindRegistry& kinds) {
    kinds.add<Post>("Post").op("say", &Post::say);
    kinds.add<Route>("Route").field("first", &Route::first).field("legs", &Route::legs);
}

// A template whose records point inside it, so each copy's records must point into that copy.
constexpr const char* kCourse = R"({
  "id": "course", "name": "Course",
  "components": [ { "kind": "Route",
    "first": { "text": "start", "at": "#flag", "stop": { "at": "#flag", "wait": 2 } },
    "legs": [ { "text": "one", "at": "#flag", "post": "#flag:Post" } ] } ],
  "children": [ { "id": "flag", "name": "Flag", "components": [ { "kind": "Post" } ] } ] })";

// Hands the Course template to the base and registers the kinds in the constructor's body, so both
// are in place before a test's first load. BadRecordFile builds on it as well.
class RecordFiles : public testing::Test, protected testing_support::SceneFiles {
protected:
    RecordFiles() : SceneFiles("templates/Course.json", kCourse) {
        describeTestKinds(fixture.kinds);
    }
};

// [SECTION] Binding

TEST_F(RecordFiles, ListOfRecordsBindsEveryFieldAndLeavesTheRestAtTheirDefaults) {
    // Object "r" refers to "later", which is declared after it, so the references can only be
    // resolved once the whole file is known.
    ASSERT_TRUE(load(R"({ "objects": [
  { "id": "r", "name": "R", "components": [ { "kind": "Route",
    "first": { "text": "solo" },
    "legs": [
      { "text": "go", "reward": 7, "at": "#later", "post": "#later:Post", "route": ["#r", "#later"],
        "pace": "Run", "stop": { "at": "#r", "wait": 0.5 },
        "onReach": [ { "target": "#later:Post", "call": "say", "args": ["here"] } ] },
      { }
    ] } ] },
  { "id": "later", "name": "Later", "components": [ { "kind": "Post" } ] }
] })"));
    const Route& route = component<Route>("r");
    SceneObject* later = rt().findById("later");

    EXPECT_EQ(route.first.text, "solo");
    EXPECT_EQ(route.first.reward, 5);
    ASSERT_EQ(route.legs.size(), 2U);
    const Leg& go = route.legs[0];
    EXPECT_EQ(go.text, "go");
    EXPECT_EQ(go.reward, 7);
    EXPECT_EQ(go.at.get(), later);
    EXPECT_EQ(go.post.get(), later->get<Post>());
    ASSERT_EQ(go.route.size(), 2U);
    // "#r" inside the component of "r" leads back to its own object: a record may point at its
    // owner.
    EXPECT_EQ(go.route[0].get(), &route.object());
    EXPECT_EQ(go.route[1].get(), later);
    EXPECT_EQ(go.pace, Pace::Run);
    EXPECT_EQ(go.stop.at.get(), &route.object());
    EXPECT_FLOAT_EQ(go.stop.wait, 0.5f);
    // Raising the event runs the bound call for real. Post::say appends its argument, so exactly
    // one "here" proves the target, the operation and the argument together.
    go.onReach.raise();
    EXPECT_THAT(later->get<Post>()->heard, ElementsAre("here"));
    // An empty record is all defaults.
    const Leg& empty = route.legs[1];
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.reward, 5);
    EXPECT_FALSE(empty.at);
    EXPECT_EQ(empty.pace, Pace::Walk);
    EXPECT_FLOAT_EQ(empty.stop.wait, 1.0f);
    // Leaving keys out is normal use and must not log anything, not even for the record with no
    // keys at all.
    EXPECT_TRUE(fixture.logs().lines().empty());
}

// A handle from a record names its record field when it is used empty.
TEST_F(RecordFiles, EmptyReferenceInARecordNamesItsField) {
    // A null reference is accepted when the file is read; the error comes only when the handle is
    // followed.
    ASSERT_TRUE(load(R"({ "objects": [
  { "id": "r", "components": [ { "kind": "Route", "first": { "at": null } } ] } ] })"));
    // Following the handle has to throw. If it returned instead, FAIL would end the test, so a
    // silent pass is not possible.
    try {
        (void)component<Route>("r").first.at->name();
        FAIL() << "an empty handle was followed";
    } catch (const MissingReference& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("at"));
    }
}

// [SECTION] Refused records

struct BadRecord {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // JSON members pasted into the Route component after its "kind" and a comma, so the text has
    // no comma at its start or end. Keep it on one line, as the expected line number counts on it.
    const char* fields;
    // What follows "R: Route.", after the file and line.
    std::string what;
};

// GoogleTest finds this by argument type and prints the case's name, where it would otherwise dump
// the raw bytes of the struct.
void PrintTo(const BadRecord& c, std::ostream* os) {
    *os << c.name;
}

// Each expected text walks from the outside in: component field, list item, record field, then the
// fault. Items and calls count from 0, so the bad key in the third leg of UnknownKeyInAListItem is
// reported at "item 2".
const BadRecord kBadRecords[] = {
    {"NotAnObject", R"("first": ["solo"])",
     "first: expected a Leg {text, reward, at, post, route, pace, onReach, stop}, got an array"},
    {"UnknownKeyInAListItem", R"("legs": [ {}, {}, { "txt": "go" } ])",
     "legs: item 2: txt: unknown field of Leg"},
    {"WrongTypeInARecord", R"("legs": [ { "reward": 1.5 } ])",
     "legs: item 0: reward: expected an integer, got a number"},
    {"DanglingIdInARecord", R"("legs": [ { "at": "#post" }, { "at": "#nobody" } ])",
     "legs: item 1: at: no object with id \"nobody\""},
    {"ComponentOfAnotherKind", R"("first": { "post": "#r:Route" })",
     "first: post: \"Route\" is not the kind this field takes"},
    {"UnknownEnumName", R"("first": { "pace": "Crawl" })",
     "first: pace: expected one of \"Walk\", \"Run\", got a string"},
    {"NestedRecord", R"("first": { "stop": { "wait": "long" } })",
     "first: stop: wait: expected a number, got a string"},
    {"EventInARecord",
     R"("legs": [ { "onReach": [ { "target": "#post:Post", "call": "shout" } ] } ])",
     "legs: item 0: onReach: call 0: Post has no operation \"shout\""},
};

// Adds the table's parameter to the fixture, so each bad record gets a runtime and scene files of
// its own.
class BadRecordFile : public RecordFiles, public testing::WithParamInterface<BadRecord> {};

TEST_P(BadRecordFile, IsOneLineNamingFieldItemAndRecordField) {
    const BadRecord& c = GetParam();
    const auto file = scene(std::string(R"({ "objects": [
  { "id": "post", "name": "Post", "components": [ { "kind": "Post" } ] },
  { "id": "r", "name": "R", "components": [ { "kind": "Route",
    )") + c.fields + R"( } ] } ] })");
    std::vector<std::string> errors;

    // A refused file gives a null result and puts its reasons in errors. ElementsAre also demands
    // that there is just one, so one mistake must not cause follow-up messages.
    EXPECT_EQ(readSceneFile(file, "Case", rt().kinds(), rt().assets(), errors), nullptr);
    EXPECT_THAT(errors, ElementsAre(file.string() + ":4: R: Route." + c.what));
}

INSTANTIATE_TEST_SUITE_P(SceneReader, BadRecordFile, testing::ValuesIn(kBadRecords),
                         [](const testing::TestParamInfo<BadRecord>& info) {
                             return std::string(info.param.name);
                         });

// [SECTION] Templates and copies

TEST_F(RecordFiles, OverrideReachesIntoARecordAndKeepsTheTemplatesOtherValues) {
    // The override of "first" is merged key by key, also inside "stop": wait turns from 2 to 9
    // while both "at" references stay. The override of "legs" replaces the whole list.
    ASSERT_TRUE(load(R"({ "objects": [
  { "id": "c1", "template": "@template/Course",
    "overrides": { ":Route": { "first": { "text": "changed", "stop": { "wait": 9 } },
                               "legs": [ { "text": "only", "at": "#c1" } ] } } },
  { "id": "c2", "template": "@template/Course" }
] })"));
    const Route& one = component<Route>("c1");
    const Route& two = component<Route>("c2");
    // Objects inside an instance are found under the instance's id, a slash and their id in the
    // template.
    SceneObject* flag1 = rt().findById("c1/flag");

    EXPECT_EQ(one.first.text, "changed");
    EXPECT_EQ(one.first.at.get(), flag1);
    EXPECT_EQ(one.first.stop.at.get(), flag1);
    EXPECT_FLOAT_EQ(one.first.stop.wait, 9.0f);
    ASSERT_EQ(one.legs.size(), 1U);
    EXPECT_EQ(one.legs[0].text, "only");
    EXPECT_EQ(one.legs[0].at.get(), &one.object());
    // The template's leg has a post and the overriding leg does not name one. An empty post shows
    // that the new leg starts from Leg's defaults, not from the template's leg at the same index.
    EXPECT_FALSE(one.legs[0].post);
    // The other instance keeps the template's records, pointing into itself.
    EXPECT_EQ(two.first.text, "start");
    EXPECT_FLOAT_EQ(two.first.stop.wait, 2.0f);
    ASSERT_EQ(two.legs.size(), 1U);
    EXPECT_EQ(two.legs[0].at.get(), rt().findById("c2/flag"));
    EXPECT_EQ(two.legs[0].post.get(), rt().findById("c2/flag")->get<Post>());
}

TEST_F(RecordFiles, OverrideWithAnUnknownRecordKeyIsRefused) {
    const auto file = scene(R"({ "objects": [
  { "id": "c1", "name": "C", "template": "@template/Course",
    "overrides": { ":Route": {
      "first": { "colour": 1 } } } }
] })");
    std::vector<std::string> errors;

    EXPECT_EQ(readSceneFile(file, "Case", rt().kinds(), rt().assets(), errors), nullptr);
    EXPECT_THAT(errors,
                ElementsAre(file.string() + ":4: C: Route.first: colour: unknown field of Leg"));
}

TEST_F(RecordFiles, CopyAtRunTimePointsItsRecordsIntoItself) {
    // The scene is empty, so the only objects with a Route are the two copies made below.
    ASSERT_TRUE(load(R"({ "objects": [] })"));
    const ObjectTemplate& course = *rt().assets().find<ObjectTemplate>("Course");

    // Two copies live at once, so a reference that still led to the other copy would be caught.
    // The quaternion takes w first, which makes (1, 0, 0, 0) no rotation.
    SceneObject& a = rt().instantiate(course, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    SceneObject& b = rt().instantiate(course, {5, 0, 0}, glm::quat(1, 0, 0, 0));

    // The flag is the template's only child, hence child(0). Each reference must lead to the flag
    // of its own copy, at every depth: in the record, in its nested stop and in the list.
    for (SceneObject* copy : {&a, &b}) {
        const Route& route = *copy->get<Route>();
        SceneObject* flag = copy->child(0);
        EXPECT_EQ(route.first.at.get(), flag);
        EXPECT_EQ(route.first.stop.at.get(), flag);
        ASSERT_EQ(route.legs.size(), 1U);
        EXPECT_EQ(route.legs[0].at.get(), flag);
        EXPECT_EQ(route.legs[0].post.get(), flag->get<Post>());
    }
}

} // namespace
} // namespace engine
