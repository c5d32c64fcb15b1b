// Scene and template files, from text to bound components: what the reader refuses (and how it
// says so), how a valid file binds every field type, and how templates are placed and copied.

#include "engine/data/object_template.h"
#include "engine/data/scene_reader.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

// [SECTION] Test kinds

// What the test kinds' operations did, in order; per runtime, so each test starts empty.
struct Calls {
    using type = std::vector<std::string>;
};

// Target for event calls. ping and hit add an entry to the runtime's Calls list, prefixed with the
// label so that two beacons can be told apart; aim leaves no entry there and only stores the name
// of the object it was given.
class Beacon : public Component {
public:
    std::string label;
    int hits = 0;
    bool created = false;
    std::string aimedAt;

    void onCreate() override { created = true; }
    void ping(std::string word) { runtime().globals().get<Calls>().push_back(label + "." + word); }
    void hit(int n) {
        hits += n;
        runtime().globals().get<Calls>().push_back(label + ".hit");
    }
    void aim(Ref<SceneObject> at) { aimedAt = at->name(); }
};

// Has no fields or operations. It serves as a second component on an object and as a registered
// kind that the template's gun does not carry.
class Marker : public Component {};

// The order must match the list of names given at registration, since position is all that links a
// name to its value: "BottomLeft" is third there and third here.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Carries one field of every type the binding tests cover, with defaults that differ from nearly
// all values in the full test file, so a field that was skipped shows up.
class Probe : public Component {
public:
    float speed = 0.0f;
    int count = 0;
    bool armed = false;
    std::string label;
    glm::vec3 offset{0.0f};
    glm::vec2 size{0.0f};
    // Alpha starts at 0, so an alpha of 1 after loading a three-number colour can only have come
    // from the reader.
    Colour tint{0.0f, 0.0f, 0.0f, 0.0f};
    Ref<SceneObject> target;
    Ref<Beacon> beacon;
    AssetRef<ObjectTemplate> spawn;
    std::vector<int> steps;
    std::vector<Colour> palette;
    std::vector<Ref<SceneObject>> route;
    SceneEvent onFire;
    Corner corner = Corner::TopLeft;

    void fire() { onFire.raise(); }
};

// Must run before a file using these kinds is read, as the reader looks up kinds, fields and
// operations by the names given here. "state" is registered as a computed property without a
// setter, which is why a file that tries to set it is refused.
void describeTestKinds(KindRegistry& kinds) {
    kinds.add<Beacon>("Beacon")
        .field("label", &Beacon::label)
        .field("hits", &Beacon::hits)
        .op("ping", &Beacon::ping)
        .op("hit", &Beacon::hit)
        .op("aim", &Beacon::aim);
    kinds.add<Marker>("Marker");
    kinds.add<Probe>("Probe")
        .field("speed", &Probe::speed)
        .field("count", &Probe::count)
        .field("armed", &Probe::armed)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("size", &Probe::size)
        .field("tint", &Probe::tint)
        .field("target", &Probe::target)
        .field("beacon", &Probe::beacon)
        .field("spawn", &Probe::spawn)
        .field("steps", &Probe::steps)
        .field("palette", &Probe::palette)
        .field("route", &Probe::route)
        .field("onFire", &Probe::onFire)
        .field("corner", &Probe::corner, {"TopLeft", "TopRight", "BottomLeft", "BottomRight"})
        .property("state", [](const Probe& p) { return p.armed ? "armed" : "safe"; })
        .op("fire", &Probe::fire);
}

// [SECTION] Fixture

// A template with a reference to its own root and one to its own grandchild, so that every copy
// must point into itself.
constexpr const char* kTurret = R"({
  "id": "turret", "name": "Turret",
  "components": [ { "kind": "Beacon", "label": "base" } ],
  "children": [
    { "id": "gun", "name": "Gun", "transform": { "position": [0, 1, 0] },
      "components": [ { "kind": "Probe", "speed": 1, "beacon": "#turret:Beacon",
                        "target": "#muzzle" } ],
      "children": [
        { "id": "muzzle", "name": "Muzzle", "transform": { "position": [0, 0, 2] },
          "components": [ { "kind": "Beacon", "label": "muzzle" } ] }
      ] }
  ] })";

// An assets folder with a build list, the Turret template and scenes written by each test.
class SceneFiles : public testing::Test {
protected:
    // The fixture is built on a folder that is still empty; the build list and the template are
    // written afterwards, and tests add further files later still. Kinds are registered last, but
    // before any test body runs.
    SceneFiles() : fixture(dir.path()) {
        dir.write("build.json", R"({ "scenes": ["First", "Broken"] })");
        dir.write("templates/Turret.json", kTurret);
        describeTestKinds(fixture.kinds);
    }

    // Returns the path of the written file, which tests pass to the loader and also use to build
    // the expected error text.
    std::filesystem::path scene(const std::string& name, const std::string& text) {
        return dir.write("scenes/" + name + ".json", text);
    }
    Runtime& rt() { return fixture.rt(); }

    // Looks up the component by object id, including scoped ids such as "t1/gun". A missing object
    // or component throws with the id in the message, so the test fails there instead of
    // dereferencing null. The reference is good only as long as the object lives.
    template <class T> T& component(std::string_view id) {
        SceneObject* o = rt().findById(id);
        if (o == nullptr || o->get<T>() == nullptr) {
            throw std::runtime_error("no such component on #" + std::string(id));
        }
        return *o->get<T>();
    }

    // Must stay declared before the fixture: members are built in this order, and the fixture
    // takes the folder's path. Destruction runs in reverse, so the runtime is gone before the
    // folder object is.
    TempDir dir;
    RuntimeFixture fixture;
};

// [SECTION] Broken files

struct BrokenCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::string text;
    // Counted from 1: the line of the value or key at fault. For an event this is the line where
    // the field's list starts, even if the faulty call stands on a later one.
    int line;
    // "object/path: field: " as the line names them; empty for bad JSON, which has neither.
    std::string where;
    // A part of the message that must occur somewhere after the line number and the "where" text.
    std::string what;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failing case would be shown as a dump of raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// Object "a" carries a Beacon and object "b" a Probe whose fields are the given text, on line 4.
std::string probeWith(const std::string& fields) {
    return R"({ "objects": [
  { "id": "a", "name": "A", "components": [ { "kind": "Beacon" } ] },
  { "id": "b", "name": "B", "components": [ { "kind": "Probe",
    )" + fields +
           R"( } ] }
] })";
}

std::string instanceWith(const std::string& keys) {
    return R"({ "objects": [
  { "id": "t1", "name": "T", "template": "@template/Turret",
    )" + keys +
           R"( }
] })";
}

// Each text holds exactly one mistake, because the test accepts exactly one error. List items,
// calls and arguments are counted from 0, so in [1, "two"] the bad one is "item 1". 3000000000 is
// a whole number but lies above 2147483647, the largest 32-bit int. When an override names an
// object or kind that is not there, the error is put on the instance ("T: overrides: "); once the
// component is found, a bad field is reported at the object inside the instance ("T/Gun:
// Probe.sped: ").
const BrokenCase kBrokenCases[] = {
    {"UnknownKind", R"({ "objects": [
  { "id": "a", "name": "A",
    "components": [
      { "kind": "Blinker" }
    ] }
] })",
     4, "A: kind: ", "unknown kind \"Blinker\""},
    {"UnknownFieldOnAChild", R"({ "objects": [
  { "name": "A", "children": [
    { "name": "B",
      "components": [ { "kind": "Probe",
        "sped": 2 } ] }
  ] }
] })",
     5, "A/B: Probe.sped: ", "unknown field of Probe"},
    {"StringForNumber", probeWith(R"("speed": "fast")"), 4,
     "B: Probe.speed: ", "expected a number, got a string"},
    {"FloatForInteger", probeWith(R"("count": 2.5)"), 4,
     "B: Probe.count: ", "expected an integer, got a number"},
    {"IntegerOutOfRange", probeWith(R"("count": 3000000000)"), 4,
     "B: Probe.count: ", "expected an integer"},
    {"NumberForBool", probeWith(R"("armed": 1)"), 4, "B: Probe.armed: ", "expected true or false"},
    {"ShortVector", probeWith(R"("offset": [1, 2])"), 4,
     "B: Probe.offset: ", "expected a vector [x, y, z]"},
    {"BadHexColour", probeWith(R"("tint": "#ff80")"), 4, "B: Probe.tint: ", "expected a colour"},
    {"UnknownEnumName", probeWith(R"("corner": "Middle")"), 4, "B: Probe.corner: ",
     "expected one of \"TopLeft\", \"TopRight\", \"BottomLeft\", \"BottomRight\""},
    {"WrongListItem", probeWith(R"("steps": [1, "two"])"), 4,
     "B: Probe.steps: ", "item 1: expected an integer, got a string"},
    {"PropertyIsNotSetInFiles", probeWith(R"("state": "armed")"), 4,
     "B: Probe.state: ", "reported by Probe, not set in files"},
    {"DanglingId", probeWith(R"("target": "#nobody")"), 4,
     "B: Probe.target: ", "no object with id \"nobody\""},
    {"DanglingIdInList", probeWith(R"("route": ["#a", "#c"])"), 4,
     "B: Probe.route: ", "item 1: no object with id \"c\""},
    {"ObjectRefWhereComponentWanted", probeWith(R"("beacon": "#a")"), 4,
     "B: Probe.beacon: ", "expected a component reference \"#id:Kind\" or null, got \"#a\""},
    {"ComponentRefToObjectLackingKind", probeWith(R"("beacon": "#b:Beacon")"), 4,
     "B: Probe.beacon: ", "object #b has no component \"Beacon\""},
    {"ComponentRefOfAnotherKind", probeWith(R"("beacon": "#b:Probe")"), 4,
     "B: Probe.beacon: ", "\"Probe\" is not the kind this field takes"},
    {"AssetOfAnotherKind", probeWith(R"("spawn": "@clip/Boom")"), 4, "B: Probe.spawn: ",
     "expected an asset reference \"@template/name\" or null, got \"@clip/Boom\""},
    {"MissingTemplateAsset", probeWith(R"("spawn": "@template/Barrel")"), 4,
     "B: Probe.spawn: ", "no template asset \"Barrel\""},
    {"EventUnknownOperation",
     probeWith(R"("onFire": [ { "target": "#a:Beacon", "call": "blow" } ])"), 4,
     "B: Probe.onFire: ", "call 0: Beacon has no operation \"blow\""},
    {"EventArgumentOfWrongType",
     probeWith(R"("onFire": [ { "target": "#a", "call": "setActive", "args": [true] },
                { "target": "#a:Beacon", "call": "ping", "args": [3] } ])"),
     4, "B: Probe.onFire: ", "call 1: argument 0: expected a string, got a number"},
    {"EventArgumentCount", probeWith(R"("onFire": [ { "target": "#a:Beacon", "call": "ping" } ])"),
     4, "B: Probe.onFire: ", "call 0: ping takes 1 arguments, got 0"},
    {"EventDanglingTarget", probeWith(R"("onFire": [ { "target": "#z:Beacon", "call": "ping" } ])"),
     4, "B: Probe.onFire: ", "call 0: no object with id \"z\""},
    {"DuplicateId", R"({ "objects": [
  { "id": "a", "name": "First" },
  { "id": "a", "name": "Second" }
] })",
     3, "Second: id: ", "the id \"a\" is used twice"},
    {"MissingComma", R"({ "objects": [
  { "id": "a",
    "name": "A"
    "tag": "x" }
] })",
     4, "", "expected ',' or '}' after an object member"},
    {"UnknownObjectKey", R"({ "objects": [
  { "id": "a", "name": "A",
    "colour": "red" }
] })",
     3, "A: colour: ", "unknown key"},
    {"LayerOutOfRange", R"({ "objects": [
  { "name": "A",
    "layer": 32 }
] })",
     3, "A: layer: ", "expected an integer 0..31"},
    {"UnknownTemplate", R"({ "objects": [
  { "id": "c", "name": "Crate",
    "template": "@template/Barrel" }
] })",
     3, "Crate: template: ", "no template \"Barrel\""},
    {"OverrideOfUnknownLocalId", instanceWith(R"("overrides": { "barrel:Probe": { "speed": 2 } })"),
     3, "T: overrides: ", "the template has no object \"barrel\""},
    {"OverrideOfMissingKind", instanceWith(R"("overrides": { "gun:Marker": { } })"), 3,
     "T: overrides: ", "\"T/Gun\" has no component \"Marker\""},
    {"OverrideOfUnknownField", instanceWith(R"("overrides": { "gun:Probe": { "sped": 2 } })"), 3,
     "T/Gun: Probe.sped: ", "unknown field of Probe"},
    {"OverrideOfWrongType", instanceWith(R"("overrides": { "gun:Probe": { "speed": "x" } })"), 3,
     "T/Gun: Probe.speed: ", "expected a number, got a string"},
    // Template-local ids are scoped by the instance: the scene must write "#t1/gun".
    {"UnscopedTemplateId", R"({ "objects": [
  { "id": "t1", "template": "@template/Turret" },
  { "name": "B", "components": [
    { "kind": "Probe", "target": "#gun" } ] }
] })",
     4, "B: Probe.target: ", "no object with id \"gun\""},
};

// Joins the file fixture with the parameter, so every case gets its own folder and runtime and
// cannot see files or errors of another.
class BrokenFile : public SceneFiles, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFile, IsRefusedWithOneLineNamingFileLineObjectAndField) {
    const BrokenCase& c = GetParam();
    const auto file = scene("Case", c.text);
    std::vector<std::string> errors;
    // Calls the reader directly, without loading into the runtime, so the errors come back in the
    // vector and the null result shows that nothing is built from a file with a mistake.
    auto desc = readSceneFile(file, "Case", rt().kinds(), rt().assets(), errors);
    EXPECT_EQ(desc, nullptr);
    // Fatal on purpose: the lines below index the first error, which must exist.
    ASSERT_EQ(errors.size(), 1U) << testing::PrintToString(errors);
    // For the unknown kind this gives the file's path followed by ":4: A: kind: ". Bad JSON has an
    // empty "where", so there the prefix ends after the line number.
    const std::string prefix = file.string() + ":" + std::to_string(c.line) + ": " + c.where;
    EXPECT_EQ(errors[0].substr(0, prefix.size()), prefix) << errors[0];
    // substr throws if its start lies beyond the end. The check above does not stop the test, so a
    // message shorter than the prefix would get here; std::min then yields an empty rest and an
    // ordinary failure.
    EXPECT_THAT(errors[0].substr(std::min(prefix.size(), errors[0].size())), HasSubstr(c.what));
}

// Names each test after its case instead of its index, so a single case can be picked with a
// filter and inserting one does not rename the others.
INSTANTIATE_TEST_SUITE_P(SceneReader, BrokenFile, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SceneFiles, SceneWithErrorsDoesNotLoadAndTheCurrentSceneStays) {
    scene("First", R"({ "objects": [ { "id": "keep", "name": "Keep",
  "components": [ { "kind": "Beacon", "label": "kept" } ] } ] })");
    const auto broken = scene("Broken", R"({ "objects": [
  { "id": "x", "name": "X", "components": [ { "kind": "Beacon", "label": 7 } ] }
] })");
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadNow("First"));
    const Ref<SceneObject> keep = rt().findById("keep")->ref();
    const std::string line =
        broken.string() + ":2: X: Beacon.label: expected a string, got a number";

    EXPECT_FALSE(rt().model<engine::SceneFileLoader>().loadFileNow(broken));
    // The same through the build list, loading at the end of a frame.
    rt().loadScene("Broken");
    fixture.frame();

    EXPECT_EQ(rt().activeSceneName(), "First");
    EXPECT_TRUE(keep.alive());
    EXPECT_TRUE(keep->activeInHierarchy());
    EXPECT_EQ(rt().findById("x"), nullptr);
    EXPECT_EQ(fixture.logs().count(line), 2);
    EXPECT_EQ(fixture.logs().count("scene \"Broken\" has errors and was not loaded; staying in "
                                   "\"First\""),
              2);
}

// A broken template is reported at its own file and line; a scene placing it does not load.
TEST_F(SceneFiles, BrokenTemplateIsReportedAtItsOwnLine) {
    const auto tmpl = dir.write("templates/Bad.json", R"({ "id": "bad", "name": "Bad",
  "components": [ { "kind": "Probe", "speed": true } ] })");
    const auto file =
        scene("UsesBad", R"({ "objects": [ { "name": "X", "template": "@template/Bad" } ] })");
    std::vector<std::string> errors;

    EXPECT_EQ(readTemplateFile(tmpl, rt().kinds(), rt().assets(), errors), nullptr);
    EXPECT_THAT(errors, ElementsAre(tmpl.string() +
                                    ":2: Bad: Probe.speed: expected a number, got true/false"));

    EXPECT_FALSE(rt().model<engine::SceneFileLoader>().loadFileNow(file));
    EXPECT_TRUE(fixture.logs().contains(errors[0]));
    EXPECT_TRUE(fixture.logs().contains(file.string() + ":1: X: template: no template \"Bad\""));
}

// [SECTION] Binding a valid file

constexpr const char* kEveryField = R"({ "objects": [
  { "id": "a", "name": "A", "components": [ { "kind": "Beacon", "label": "A" } ] },
  { "id": "b", "name": "B", "components": [ { "kind": "Beacon", "label": "B" },
                                            { "kind": "Marker" } ] },
  { "id": "rig", "name": "Rig", "tag": "Player", "layer": 31,
    "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
    "components": [ {
      "kind": "Probe", "speed": 1.5, "count": -3, "armed": true, "label": "probe",
      "offset": [0.5, -1, 4], "size": [3, 4], "tint": [1, 0.5, 0],
      "palette": ["#ff8000", [0, 0, 1, 0.25], "#00000080"],
      "target": "#arm", "beacon": "#b:Beacon", "spawn": "@template/Turret",
      "steps": [3, 1, 2], "route": ["#b", "#a", "#arm"], "corner": "BottomLeft",
      "onFire": [
        { "target": "#a:Beacon", "call": "ping", "args": ["one"] },
        { "target": "#arm", "call": "setActive", "args": [true] },
        { "target": "#b:Beacon", "call": "hit", "args": [2] },
        { "target": "#b:Beacon", "call": "aim", "args": ["#rig"] },
        { "target": "#b:Beacon", "call": "ping", "args": ["two"] }
      ] } ],
    "children": [
      { "id": "arm", "name": "Arm", "active": false,
        "components": [ { "kind": "Probe", "enabled": false, "target": null } ] }
    ] }
] })";

TEST_F(SceneFiles, ValidFileBindsEveryFieldType) {
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(scene("Every", kEveryField)));
    const Probe& p = component<Probe>("rig");
    SceneObject& arm = *rt().findById("arm");

    EXPECT_FLOAT_EQ(p.speed, 1.5f);
    EXPECT_EQ(p.count, -3);
    EXPECT_TRUE(p.armed);
    EXPECT_EQ(p.label, "probe");
    EXPECT_EQ(p.offset, glm::vec3(0.5f, -1.0f, 4.0f));
    EXPECT_EQ(p.size, glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(p.tint, (Colour{1.0f, 0.5f, 0.0f, 1.0f}));
    ASSERT_EQ(p.palette.size(), 3U);
    EXPECT_EQ(p.palette[0], (Colour{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(p.palette[1], (Colour{0.0f, 0.0f, 1.0f, 0.25f}));
    EXPECT_EQ(p.palette[2], (Colour{0.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(p.target.get(), &arm);
    EXPECT_EQ(p.beacon.get(), &component<Beacon>("b"));
    ASSERT_TRUE(p.spawn);
    EXPECT_EQ(p.spawn->name(), "Turret");
    EXPECT_EQ(p.spawn.get(), rt().assets().find<ObjectTemplate>("Turret"));
    EXPECT_THAT(p.steps, ElementsAre(3, 1, 2));
    ASSERT_EQ(p.route.size(), 3U);
    EXPECT_EQ(p.route[0].get(), rt().findById("b"));
    EXPECT_EQ(p.route[1].get(), rt().findById("a"));
    EXPECT_EQ(p.route[2].get(), &arm);
    EXPECT_EQ(p.corner, Corner::BottomLeft);
    EXPECT_EQ(p.onFire.calls().size(), 5U);

    // The object header.
    const SceneObject& rig = p.object();
    EXPECT_EQ(rig.name(), "Rig");
    EXPECT_EQ(rig.tag(), "Player");
    EXPECT_EQ(rig.layer(), 31);
    EXPECT_EQ(rig.transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(rig.transform().localEulerAngles().y, 90.0f, 1e-4f);
    EXPECT_EQ(rig.transform().localScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(arm.parent(), &rig);
    EXPECT_EQ(arm.path(), "Rig/Arm");
    EXPECT_FALSE(arm.activeSelf());
    EXPECT_FALSE(arm.activeInHierarchy());
    const Probe& armProbe = *arm.get<Probe>();
    EXPECT_FALSE(armProbe.enabled());
    EXPECT_FALSE(armProbe.target);
    // Untouched fields keep the kind's defaults.
    EXPECT_EQ(armProbe.corner, Corner::TopLeft);
    EXPECT_TRUE(component<Beacon>("a").created);
}

TEST_F(SceneFiles, EventRaisesItsCallsInOrderAndSkipsATargetThatIsGone) {
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(scene("Every", kEveryField)));
    std::vector<nlohmann::json> trace;
    rt().trace().openSink(
        [&trace](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
    Probe& p = component<Probe>("rig");
    auto& calls = rt().globals().get<Calls>();

    p.fire();
    EXPECT_THAT(calls, ElementsAre("A.one", "B.hit", "B.two"));
    EXPECT_TRUE(rt().findById("arm")->activeInHierarchy());
    EXPECT_EQ(component<Beacon>("b").hits, 2);
    EXPECT_EQ(component<Beacon>("b").aimedAt, "Rig");
    std::vector<std::string> traced;
    for (const auto& line : trace) {
        if (line["kind"] == "call") {
            traced.push_back(line["target"].get<std::string>() + " " +
                             line["operation"].get<std::string>());
        }
    }
    EXPECT_THAT(traced, ElementsAre("#a:Beacon ping", "#arm setActive", "#b:Beacon hit",
                                    "#b:Beacon aim", "#b:Beacon ping"));

    rt().destroy(*rt().findById("a"));
    fixture.frame();
    calls.clear();
    p.fire();
    EXPECT_THAT(calls, ElementsAre("B.hit", "B.two"));
    EXPECT_EQ(fixture.logs().count("call 'ping' skipped: its target #a:Beacon is gone"), 1);
}

// [SECTION] Templates

TEST_F(SceneFiles, TemplateInstancesTakeOverridesAndScopeTheirIds) {
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(scene("Yard", R"({ "objects": [
  { "id": "t1", "template": "@template/Turret", "transform": { "position": [5, 0, 0] },
    "overrides": { "gun:Probe": { "speed": 9, "label": "left" }, ":Beacon": { "label": "one" } } },
  { "id": "t2", "name": "Second", "template": "@template/Turret" },
  { "id": "watcher", "name": "Watcher", "components": [
    { "kind": "Probe", "beacon": "#t1/muzzle:Beacon", "target": "#t2/gun",
      "route": ["#t1", "#t2/muzzle"] } ] }
] })")));
    SceneObject& t1 = *rt().findById("t1");
    SceneObject& t2 = *rt().findById("t2");
    const Probe& gun1 = component<Probe>("t1/gun");
    const Probe& gun2 = component<Probe>("t2/gun");

    EXPECT_EQ(t1.name(), "Turret");
    EXPECT_EQ(t2.name(), "Second");
    EXPECT_EQ(t1.transform().position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(gun1.object().parent(), &t1);
    EXPECT_EQ(gun1.object().path(), "Turret/Gun");
    // An override changes one instance only, and only the fields it names.
    EXPECT_FLOAT_EQ(gun1.speed, 9.0f);
    EXPECT_EQ(gun1.label, "left");
    EXPECT_EQ(component<Beacon>("t1").label, "one");
    EXPECT_FLOAT_EQ(gun2.speed, 1.0f);
    EXPECT_EQ(gun2.label, "");
    EXPECT_EQ(component<Beacon>("t2").label, "base");
    // References inside the template point into their own instance.
    EXPECT_EQ(gun1.beacon.get(), t1.get<Beacon>());
    EXPECT_EQ(gun2.beacon.get(), t2.get<Beacon>());
    EXPECT_EQ(gun1.target.get(), rt().findById("t1/muzzle"));
    EXPECT_EQ(gun2.target.get(), rt().findById("t2/muzzle"));
    EXPECT_EQ(rt().findById("t1/muzzle")->parent(), &gun1.object());
    // The scene reaches inside instances through "instance/local".
    const Probe& watcher = component<Probe>("watcher");
    EXPECT_EQ(watcher.beacon.get(), &component<Beacon>("t1/muzzle"));
    EXPECT_EQ(watcher.target.get(), &gun2.object());
    ASSERT_EQ(watcher.route.size(), 2U);
    EXPECT_EQ(watcher.route[0].get(), &t1);
    EXPECT_EQ(watcher.route[1].get(), rt().findById("t2/muzzle"));
    // Template-local ids are not the scene's.
    EXPECT_EQ(rt().findById("gun"), nullptr);
    EXPECT_EQ(rt().findById("turret"), nullptr);
    // Overrides leave the template itself as it was.
    const ObjectTemplate& tmpl = *rt().assets().find<ObjectTemplate>("Turret");
    EXPECT_EQ(tmpl.root().children.at(0).components.at(0).fields.at(0).value, 1);
}

TEST_F(SceneFiles, TemplateIsCopiedAtRunTimeAtAPositionAndRotation) {
    ASSERT_TRUE(
        rt().model<engine::SceneFileLoader>().loadFileNow(scene("Empty", R"({ "objects": [] })")));
    const ObjectTemplate* tmpl = rt().assets().find<ObjectTemplate>("Turret");
    ASSERT_NE(tmpl, nullptr);
    const glm::quat yaw = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

    SceneObject& a = rt().instantiate(*tmpl, {10, 0, 0}, yaw);
    SceneObject& b = rt().instantiate(*tmpl, {-10, 0, 0}, glm::quat(1, 0, 0, 0));

    for (SceneObject* copy : {&a, &b}) {
        SCOPED_TRACE(copy->transform().position().x);
        ASSERT_EQ(copy->children().size(), 1U);
        SceneObject& gun = *copy->child(0);
        SceneObject& muzzle = *gun.child(0);
        const Probe& probe = *gun.get<Probe>();
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_TRUE(muzzle.get<Beacon>()->created);
        EXPECT_EQ(probe.beacon.get(), copy->get<Beacon>());
        EXPECT_EQ(probe.target.get(), &muzzle);
        // Children keep their place relative to the copy.
        const glm::vec3 expected =
            copy->transform().position() + copy->transform().rotation() * glm::vec3(0, 1, 2);
        EXPECT_NEAR(glm::distance(muzzle.transform().position(), expected), 0.0f, 1e-5f);
    }
    EXPECT_NEAR(glm::distance(a.transform().position(), glm::vec3(10, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(a.transform().rotation(), yaw)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(a.child(0)->child(0)->transform().position(), glm::vec3(12, 1, 0)),
                0.0f, 1e-5f);
    // Copies are made many times, so their template ids are not registered.
    EXPECT_EQ(rt().findById("turret"), nullptr);
    EXPECT_EQ(rt().findById("muzzle"), nullptr);
    EXPECT_TRUE(fixture.logs().lines().empty());
}

// [SECTION] Background loads

TEST_F(SceneFiles, BackgroundLoadBuildsInSlicesWithProgressBelowOneUntilDone) {
    std::string objects;
    for (int i = 0; i < 280; ++i) {
        objects += std::string(i == 0 ? "" : ",") + R"({ "name": "O" })";
    }
    scene("First", R"({ "objects": [)" + objects + "] }");
    auto load = rt().loadScene("First", engine::LoadMode::Background);
    std::vector<float> seen;
    for (int frame = 0; frame < 5 && !load->done(); ++frame) {
        fixture.frame();
        seen.push_back(load->progress());
    }
    // 280 objects: 128 a frame, the binding pass counted as one more unit of work.
    EXPECT_THAT(seen, ElementsAre(128.0f / 281.0f, 256.0f / 281.0f, 1.0f));
    EXPECT_TRUE(load->done());
    EXPECT_EQ(rt().activeSceneName(), "First");
    EXPECT_EQ(rt().activeScene().roots().size(), 280U);
}

} // namespace
} // namespace engine
