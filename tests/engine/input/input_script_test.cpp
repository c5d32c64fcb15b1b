// Input scripts: reading them (one line naming the file and line of the first problem) and
// playing them in a headless run, frame by frame.

#include "engine/input/input_script.h"
#include "engine/services/device_services.h"
#include "engine/services/headless_device.h"
#include "engine/ui/button.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using ui_test::button;
using ui_test::canvas;
using ui_test::Json;
using ui_test::UiFixture;

namespace {

// Notes the frame of its start: the first frame of its scene.
class FirstFrame : public Component {
public:
    // Stays 0 until onStart has run. The scripts' first actions land in frame 1, so a 0 read here
    // means that the component has not started.
    uint64_t frame = 0;
    void onStart() override { frame = runtime().clock().frameCount(); }
};

// Parses under the name "play.json", which is why the log and error texts expected below begin
// with that name. A text that does not parse records a test failure and gives null. The shared
// pointer is to const, as HeadlessOptions takes it.
std::shared_ptr<const InputScript> script(const std::string& text) {
    std::string error;
    auto parsed = InputScript::parse(text, "play.json", error);
    if (!parsed) {
        // ADD_FAILURE marks the test as failed without leaving the function. The fatal ASSERT
        // macros cannot be used here, since they need a function that returns void.
        ADD_FAILURE() << error;
        return nullptr;
    }
    return std::make_shared<const InputScript>(std::move(*parsed));
}

// Parses without a kinds registry, so it serves scripts that click by "#id". A script that clicks
// by "Kind.operation(...)" has to come through scriptWithKinds.
HeadlessOptions playing(const std::string& text) {
    HeadlessOptions options;
    options.inputScript = script(text);
    return options;
}

// A menu scene with a play button and an inactive dialog whose ok button waits.
Json menu() {
    // Lies clear of the play button (x 500 to 600 against 0 to 200), so neither can take a click
    // meant for the other once both are active.
    Json dialog = button("ok", 500, 300, 100, 50);
    dialog["active"] = false;
    return Json::array(
        {canvas("canvas", 0, Json::array({button("play", 0, 0, 200, 100), dialog}))});
}

// One faulty script and the start of the message it must give. Only the start is compared, so a
// case may leave out the tail of a long message, or wording that comes from the JSON parser.
struct ErrorCase {
    const char* text;
    const char* error;
};

TEST(InputScriptFile, TheFirstProblemIsOneLineNamingTheFileAndLine) {
    const ErrorCase cases[] = {
        {"{ \"actions\": [\n  { \"at\": 1 \"click\": \"#a\" }\n] }", "play.json:2: "},
        {"[ ]", "play.json:1: an input script is an object {\"actions\": [ ... ]}"},
        {"{ \"actions\": [],\n  \"speed\": 2 }", "play.json:2: unknown member 'speed'"},
        {"{ \"actions\": [\n  { \"at\": 1 }\n] }",
         "play.json:2: the action says nothing to do: give one of keyDown"},
        {"{ \"actions\": [\n  { \"at\": 1,\n    \"kyDown\": \"A\" }\n] }",
         "play.json:3: unknown member 'kyDown'"},
        // '~' and '/' are the escapes of the pointer that finds a member's line.
        {"{ \"actions\": [\n  { \"at\": 1,\n    \"a~b/c\": \"A\" }\n] }",
         "play.json:3: unknown member 'a~b/c'"},
        {"{ \"actions\": [],\n  \"~\": 2 }", "play.json:2: unknown member '~'"},
        {"{ \"actions\": [\n  { \"keyDown\": \"A\",\n    \"click\": \"#b\" }\n] }",
         "play.json:3: an action does one thing; this one has 'keyDown' and 'click'"},
        {"{ \"actions\": [\n  { \"at\": -1, \"keyDown\": \"A\" }\n] }",
         "play.json:2: at: expected seconds >= 0"},
        {"{ \"actions\": [\n  { \"at\": \"soon\", \"keyDown\": \"A\" }\n] }",
         "play.json:2: at: expected seconds >= 0, found a string"},
        {"{ \"actions\": [\n  { \"at\": 2, \"keyDown\": \"A\" },\n  { \"at\": 1, \"keyUp\": \"A\" "
         "}\n] }",
         "play.json:3: at 1 comes before the 2 of the action before it"},
        {"{ \"actions\": [\n  { \"keyDown\": \"Esc\" }\n] }",
         "play.json:2: keyDown: no key is named 'Esc'"},
        {"{ \"actions\": [\n  { \"mouseDown\": \"Left\" }\n] }",
         "play.json:2: mouseDown: the left button is the pointer"},
        {"{ \"actions\": [\n  { \"click\": \"play\" }\n] }",
         "play.json:2: click: expected an object \"#id\", found 'play'"},
        {"{ \"actions\": [\n  { \"pointerDown\": [1] }\n] }",
         "play.json:2: pointerDown: expected a screen point [x, y]"},
        {"{ \"actions\": [\n  { \"axis\": \"Mouse X\" }\n] }",
         "play.json:2: axis: expected \"value\": a number"},
        {"{ \"actions\": [\n  { \"keyDown\": \"A\", \"value\": 1 }\n] }",
         "play.json:2: value belongs to an axis action only"},
        {"{ \"actions\": [\n  { \"network\": \"down\" }\n] }",
         "play.json:2: network: expected \"online\" or \"offline\""},
        {"{ \"actions\": [\n  { \"afterScene\": \"\", \"keyDown\": \"A\" }\n] }",
         "play.json:2: afterScene: expected a scene name"},
        {"{ \"actions\": [\n  { \"whenActive\": \"#\", \"keyDown\": \"A\" }\n] }",
         "play.json:2: whenActive: expected an object \"#id\""},
        {"{ \"actions\": [\n  { \"keyDown\": \"A\",\n    \"pointer\": 1 }\n] }",
         "play.json:3: pointer belongs to click, press, release, pointerDown, pointerUp and "
         "pointerMove only"},
        {"{ \"actions\": [\n  { \"click\": \"#a\", \"pointer\": 10 }\n] }",
         "play.json:2: pointer: expected a pointer number from 0 to 9, found 10"},
        {"{ \"actions\": [\n  { \"click\": \"#a\", \"pointer\": -1 }\n] }",
         "play.json:2: pointer: expected a pointer number from 0 to 9, found -1"},
        {"{ \"actions\": [\n  { \"pointerUp\": [1, 2], \"pointer\": 1.5 }\n] }",
         "play.json:2: pointer: expected a pointer number from 0 to 9, found 1.5"},
        {"{ \"actions\": [\n  { \"pointerUp\": [1, 2], \"pointer\": \"1\" }\n] }",
         "play.json:2: pointer: expected a pointer number from 0 to 9, found a string"},
    };
    for (const ErrorCase& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, "play.json", error)) << c.text;
        // The first case checks only "play.json:2: " because what follows is a syntax error's
        // text. The missing comma is on the second line of the script.
        EXPECT_THAT(error, testing::StartsWith(c.error)) << c.text;
        // The script texts hold line breaks themselves, so this also catches a message that quotes
        // a piece of the script unchanged.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Times must not go down from one action to the next, but afterScene begins a new count. Here 5 is
// followed by 1, which would be refused without the wait, and the 2 after it is compared with that
// 1.
TEST(InputScriptFile, TimesStartAgainAfterAWaitForAScene) {
    std::string error;
    const auto s = InputScript::parse(R"({ "actions": [
  { "at": 5, "keyDown": "A" },
  { "afterScene": "1.Gameplay", "at": 1, "keyUp": "A" },
  { "at": 2, "click": "#pause" }
] })",
                                      "play.json", error);
    // Fatal, because the lines below dereference the optional. The size check after it guards the
    // indexing in the same way.
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->actions().size(), 3U);
    EXPECT_EQ(s->actions()[1].line, 3);
    // The name is kept without the '#' that marks an id in the script.
    EXPECT_EQ(s->actions()[2].name, "pause");
    // A file that is missing gives an empty optional and an error with the path but no line
    // number, since there is no line to name.
    EXPECT_EQ(InputScript::load("/no/such/play.json", error), std::nullopt);
    EXPECT_EQ(error, "/no/such/play.json: no such file");
}

// Fire held by the default pointer while a second taps thermal and a third holds it.
TEST(InputScriptPlay, APointerNumberLetsOneFingerHoldWhileAnotherTaps) {
    UiFixture u(playing(R"({ "actions": [
  { "at": 0, "press": "#fire" },
  { "at": 0.5, "click": "#thermal", "pointer": 1 },
  { "at": 1, "pointerDown": [250, 50], "pointer": 9 },
  { "at": 1.5, "release": "#fire" },
  { "at": 2, "pointerUp": [250, 50], "pointer": 9 }
] })"));
    u.load(Json::array({canvas(
        "hud", 0,
        Json::array({button("fire", 0, 0, 100, 100), button("thermal", 200, 0, 100, 100)}))}));
    // Tracing starts after the load and before the first frame, so that the row of the action at
    // time 0 is caught as well.
    u.traceLines();
    // Runs 126 frames, a little past the last action in frame 120.
    u.f.advance(2.1);
    // Neither the tap by pointer 1 nor the press by pointer 9 may end the hold: "fire" is released
    // in frame 90 by its own pointer, and that release still counts as a click.
    EXPECT_THAT(u.calls("fire"), ElementsAre("pressed@1", "released@90", "clicked@90"));
    EXPECT_THAT(u.calls("thermal"), ElementsAre("pressed@30", "released@30", "clicked@30",
                                                "pressed@60", "released@120", "clicked@120"));
    std::vector<Json> inputs;
    for (const std::string& line : u.trace) {
        // The trace can hold rows of other kinds, so the input rows are picked out before they are
        // counted and indexed.
        if (Json j = Json::parse(line); j["kind"] == "input") {
            inputs.push_back(j);
        }
    }
    // One row for each action of the script, in script order. The click is a single row although
    // it both presses and releases, so index 1 is the tap and index 4 is the pointerUp.
    ASSERT_EQ(inputs.size(), 5U);
    EXPECT_FALSE(inputs[0].contains("pointer")) << "0 goes without saying";
    EXPECT_EQ(inputs[1]["pointer"], 1);
    EXPECT_EQ(inputs[4]["pointer"], 9);
}

// A click action puts press, release and click into one frame, while separate press and release
// actions spread them: pressed in frame 60, then released and clicked in frame 90.
TEST(InputScriptPlay, AScriptedClickOnAButtonRaisesItsEventInTheFrameGiven) {
    UiFixture u(playing(R"({ "actions": [
  { "at": 0, "click": "#play" },
  { "at": 0.5, "click": "#play" },
  { "at": 1, "press": "#play" },
  { "at": 1.5, "release": "#play" }
] })"));
    u.load(menu());
    u.traceLines();
    u.f.advance(2.0);
    EXPECT_THAT(u.calls("play"),
                ElementsAre("pressed@1", "released@1", "clicked@1", "pressed@30", "released@30",
                            "clicked@30", "pressed@60", "released@90", "clicked@90"));
    // True once the last action, due in frame 90, has been played; the run goes on to frame 120.
    EXPECT_TRUE(u.device().scriptDone());
    // An action at time 0 runs in frame 1, so its row has the time of that frame, 1/60 s or
    // 0.016667. Its line is 2 because the script's first line holds only the opening of "actions".
    EXPECT_EQ(Json::parse(u.trace.front()),
              Json::parse(R"({"t":0.016667,"frame":1,"kind":"input","line":2,"action":"click",)"
                          R"("target":"#play"})"));
}

TEST(InputScriptPlay, KeysAndAxesGoThroughTheInputModel) {
    UiFixture u(playing(R"({ "actions": [
  { "at": 1, "keyDown": "Escape" },
  { "at": 1, "axis": "Mouse X", "value": 0.5 },
  { "at": 1, "buttonDown": "Jump" },
  { "at": 1.5, "keyUp": "Escape" }
] })"));
    // Frame 59 is at about 0.983 s, just short of the three actions at 1 s. The next frame must
    // play all three together.
    u.f.frames(59);
    EXPECT_FALSE(u.input().keyHeld(Key::Escape));
    u.f.frame();
    // Escape doubles as the back key. The press shows in frame 60 only, while the held state lasts
    // until keyUp, which is why the checks after the next frame differ.
    EXPECT_TRUE(u.input().backKeyPressed());
    EXPECT_EQ(u.input().axis("Mouse X"), 0.5f);
    EXPECT_TRUE(u.input().touch().buttonPressed("Jump"));
    u.f.frame();
    EXPECT_FALSE(u.input().backKeyPressed());
    EXPECT_TRUE(u.input().keyHeld(Key::Escape));
    // Goes from frame 61 to frame 90, the frame of the keyUp at 1.5 s. A release shows in its own
    // frame, so the count has to be exact.
    u.f.frames(29);
    EXPECT_TRUE(u.input().keyReleased(Key::Escape));
}

// Covers three rules: an afterScene action without a time runs in the scene's first frame, later
// times count from that frame, and a second afterScene for the same scene needs a new start of it
// and is not met by the scene already running.
TEST(InputScriptPlay, AnActionThatWaitsForASceneRunsInTheFirstFrameOfThatScene) {
    UiFixture u(playing(R"({ "actions": [
  { "afterScene": "Game", "click": "#go" },
  { "at": 0.5, "click": "#go" },
  { "afterScene": "Game", "at": 0.25, "click": "#go" }
] })"));
    // The kind must be registered before the scene file that uses it is loaded.
    u.f.kinds.add<FirstFrame>("FirstFrame");
    u.load(menu());
    Json game = Json::array({canvas("canvas", 0, Json::array({button("go", 0, 0, 100, 100)}))});
    game[0]["components"].push_back({{"kind", "FirstFrame"}});
    // Nothing in the JSON names the scene; the file name Game.json is what matches the "Game" the
    // script waits for.
    const auto gameFile = u.dir.write("Game.json", Json{{"objects", game}}.dump());

    u.f.frames(10);
    u.rt().model<engine::SceneFileLoader>().loadFile(gameFile);
    u.f.frames(5);
    // The load is asked for after frame 10 and the new scene's first frame is 12. The number is
    // copied out, because the reload below replaces the component.
    const uint64_t first = u.get<FirstFrame>("canvas").frame;
    EXPECT_EQ(first, 12U);
    // The later action's time counts from the scene's first frame too.
    u.f.frames(40);
    // The second action's 0.5 s is 30 frames after the scene's start: 12 + 30 = 42. Counted from
    // the start of the run it would have been due in frame 30.
    EXPECT_THAT(u.calls("go"), ElementsAre("pressed@12", "released@12", "clicked@12", "pressed@42",
                                           "released@42", "clicked@42"));

    // The third waits for the next start of the scene: a reload.
    u.f.frames(30);
    // Asked for after frame 85, so the scene starts again in frame 87, the same two frames later
    // as the first load.
    u.rt().model<engine::SceneFileLoader>().loadFile(gameFile);
    u.f.frames(30);
    const uint64_t second = u.get<FirstFrame>("canvas").frame;
    EXPECT_EQ(second, 87U);
    // The action's 0.25 s is 15 frames, and 87 + 15 = 102. The clicks from before the reload are
    // not in this list.
    EXPECT_THAT(u.calls("go"), ElementsAre("pressed@102", "released@102", "clicked@102"));
}

// The wait blocks the queue but does not restart the clock. The click on "play" is due at 0.1 s,
// frame 6, yet stays behind the wait; when "ok" becomes active it is long overdue and runs in the
// same frame 20. Had the time begun again, it would have come 6 frames later.
TEST(InputScriptPlay, AnActionThatWaitsForAnObjectRunsOnceItIsActiveAndHoldsTheRestBack) {
    UiFixture u(playing(R"({ "actions": [
  { "whenActive": "#ok", "click": "#ok" },
  { "at": 0.1, "click": "#play" }
] })"));
    u.load(menu());
    u.f.frames(19);
    EXPECT_THAT(u.calls("play"), IsEmpty());
    u.object("ok").setActive(true);
    u.f.frame();
    EXPECT_THAT(u.calls("ok"), ElementsAre("pressed@20", "released@20", "clicked@20"));
    EXPECT_THAT(u.calls("play"), ElementsAre("pressed@20", "released@20", "clicked@20"));
}

TEST(InputScriptPlay, AClickThatCannotLandWhereItMeansIsLoggedWithItsLine) {
    UiFixture u(playing(R"({ "actions": [
  { "click": "#nobody" },
  { "click": "#ok" },
  { "at": 0.1, "click": "#covered" }
] })"));
    // Shares its corner with "cover", which is larger and comes later in the canvas, so it lies on
    // top. The click aims at the middle of "covered", (50, 50), and that point belongs to "cover".
    Json covered = button("covered", 0, 0, 100, 100);
    u.load(
        Json::array({canvas("canvas", 0, Json::array({covered, button("cover", 0, 0, 300, 300)})),
                     // An inactive dialog does not count.
                     canvas("dialog", 0, Json::array({[] {
                                Json ok = button("ok", 0, 0, 10, 10);
                                ok["active"] = false;
                                return ok;
                            }()}))}));
    u.f.frames(10);
    EXPECT_EQ(u.f.logs().count("input script play.json:2: click '#nobody': no active object has "
                               "that id; skipped"),
              1)
        << u.logText();
    EXPECT_EQ(u.f.logs().count("input script play.json:3: click '#ok'"), 1);
    EXPECT_EQ(u.f.logs().count("input script play.json:4: click '#covered' at (50, 50) lands on "
                               "'canvas/cover' instead"),
              1)
        << u.logText();
    // The click happened where a finger would have landed.
    EXPECT_THAT(u.calls("cover"), ElementsAre("pressed@6", "released@6", "clicked@6"));
}

TEST(InputScriptPlay, TheNetworkActionFlipsTheHeadlessSwitch) {
    UiFixture u(playing(R"({ "actions": [
  { "at": 0.5, "network": "offline" },
  { "at": 1, "network": "online" }
] })"));
    // The reference is taken once and read between frames. The script changes the same service
    // that the game asks.
    DeviceServices& services = u.rt().model<DeviceServices>();
    // Stops one frame before the action at 0.5 s, so the switch is seen to flip in frame 30
    // exactly. The 30 frames after that reach frame 60, when it flips back.
    u.f.frames(29);
    EXPECT_TRUE(services.networkReachable());
    u.f.frame();
    EXPECT_FALSE(services.networkReachable());
    u.f.frames(30);
    EXPECT_TRUE(services.networkReachable());
}

} // namespace

// [SECTION] Clicks that name their button by the call its click makes

namespace {

// Notes "n why@frame" for each pick.
class Picker : public Component {
public:
    // In the order of the calls. A pick(2, "a") in frame 30 is noted as "2 a@30".
    std::vector<std::string> picks;
    void pick(int n, std::string why) {
        picks.push_back(std::to_string(n) + " " + why + "@" +
                        std::to_string(runtime().clock().frameCount()));
    }
    // Gives the kind an operation with an event parameter, which a script has no way to write as
    // an argument. The parse errors for such a call are tested with it.
    void pickThen(int n, SceneEvent then) {
        pick(n, "then");
        then.raise();
    }
};

// Shared by the parser's registry and the fixture's, so that a call the parser accepts is one the
// loaded scene can make.
void describePicker(KindRegistry& kinds) {
    kinds.add<Picker>("Picker").op("pick", &Picker::pick).op("pickThen", &Picker::pickThen);
}

// The registry lives only during this call, so the script returned must not hold on to anything
// inside it.
std::optional<InputScript> parseWithKinds(const std::string& text, std::string& error) {
    KindRegistry kinds;
    registerEngineKinds(kinds);
    describePicker(kinds);
    return InputScript::parse(text, "play.json", error, &kinds);
}

// As script(), but with the kinds needed to check clicks by call; here too a failed parse marks
// the test as failed and gives null.
std::shared_ptr<const InputScript> scriptWithKinds(const std::string& text) {
    std::string error;
    auto parsed = parseWithKinds(text, error);
    if (!parsed) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return std::make_shared<const InputScript>(std::move(*parsed));
}

// A button whose click picks `n` for `why` (and whose press and release its Probe notes).
Json picking(const std::string& id, float x, int n, const char* why) {
    Json b = button(id, x, 0, 100, 100);
    // Index 2 depends on the order in which ui_test::button lists its components. The assignment
    // replaces the whole onClick list, so the Probe no longer hears the click: calls() for such a
    // button has "pressed" and "released" but no "clicked".
    b["components"][2]["onClick"] = Json::array(
        {{{"target", "#picker:Picker"}, {"call", "pick"}, {"args", Json::array({n, why})}}});
    return b;
}

} // namespace

// Argument types are strict: "1" and 1.5 are not taken for an integer, nor true for a string. An
// event parameter is reported ahead of a wrong count: pick(1) complains of the count, while
// pickThen(1), also one argument short, complains of the event.
TEST(InputScriptFile, AClickByCallNamesAKindItsOperationAndArgumentsOfTheirTypes) {
    const ErrorCase cases[] = {
        {R"js({ "actions": [ { "click": "Pickr.pick(1, \"a\")" } ] })js",
         "play.json:1: click 'Pickr.pick(1, \"a\")': no component kind is named 'Pickr'"},
        {R"js({ "actions": [ { "click": "Picker.choose(1, \"a\")" } ] })js",
         "play.json:1: click 'Picker.choose(1, \"a\")': Picker has no operation 'choose'"},
        {R"js({ "actions": [ { "click": "Picker.pick(1)" } ] })js",
         "play.json:1: click 'Picker.pick(1)': Picker.pick takes 2 argument(s), found 1"},
        {R"js({ "actions": [ { "click": "Picker.pick(\"1\", \"a\")" } ] })js",
         "play.json:1: click 'Picker.pick(\"1\", \"a\")': argument 1: expected an integer, found "
         "\"1\""},
        {R"js({ "actions": [ { "click": "Picker.pick(1.5, \"a\")" } ] })js",
         "play.json:1: click 'Picker.pick(1.5, \"a\")': argument 1: expected an integer"},
        {R"js({ "actions": [ { "click": "Picker.pick(1, true)" } ] })js",
         "play.json:1: click 'Picker.pick(1, true)': argument 2: expected a string, found true"},
        {R"js({ "actions": [ { "click": "Picker.pickThen(1, [])" } ] })js",
         "play.json:1: click 'Picker.pickThen(1, [])': argument 2 of Picker.pickThen is an "
         "event, which a script cannot write; click the button by its \"#id\""},
        {R"js({ "actions": [ { "click": "Picker.pickThen(1)" } ] })js",
         "play.json:1: click 'Picker.pickThen(1)': argument 2 of Picker.pickThen is an event"},
        {R"js({ "actions": [ { "click": "Picker.pick(1, a)" } ] })js",
         "play.json:1: click 'Picker.pick(1, a)': the arguments are JSON values"},
        {R"js({ "actions": [ { "click": "pick(1)" } ] })js",
         "play.json:1: click: expected \"#id\" or \"Kind.operation(arguments)\", found 'pick(1)'"},
        {R"js({ "actions": [ { "click": "Text.setText(\"x\"" } ] })js",
         "play.json:1: click: expected \"#id\" or \"Kind.operation(arguments)\""},
        {R"js({ "actions": [ { "click": "#a", "within": 2 } ] })js",
         "play.json:1: within limits a wait: give it with afterScene or whenActive"},
        {R"js({ "actions": [ { "whenActive": "#a", "click": "#a", "within": 0 } ] })js",
         "play.json:1: within: expected seconds > 0, found 0"},
        {R"js({ "actions": [ { "afterScene": "Menu", "click": "#a", "within": "2" } ] })js",
         "play.json:1: within: expected seconds > 0, found a string"},
    };
    for (const ErrorCase& c : cases) {
        std::string error;
        EXPECT_FALSE(parseWithKinds(c.text, error)) << c.text;
        EXPECT_THAT(error, testing::StartsWith(c.error)) << c.text;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // An engine kind's operation, and a script read without the kinds, which cannot check it.
    std::string error;
    // Text comes from registerEngineKinds and not from describePicker, so this fails if the
    // engine's kinds are left out of the registry.
    EXPECT_TRUE(
        parseWithKinds(R"js({ "actions": [ { "click": "Text.setText(\"x\")" } ] })js", error))
        << error;
    EXPECT_FALSE(InputScript::parse(
        R"js({ "actions": [ { "click": "Picker.pick(1, \"a\")" } ] })js", "play.json", error));
    EXPECT_THAT(error, HasSubstr("no kinds registry"));
}

TEST(InputScriptPlay, AClickByCallLandsOnTheTopmostActiveButtonWhoseClickMakesIt) {
    HeadlessOptions options;
    // Cannot go through playing(), which parses without kinds and would refuse these clicks.
    options.inputScript = scriptWithKinds(R"js({ "actions": [
  { "at": 0.5, "click": "Picker.pick(2, \"a\")" },
  { "at": 1, "click": "Picker.pick(3, \"a\")" },
  { "at": 1.5, "click": "Picker.pick(1, \"a\")" }
] })js");
    UiFixture u(options);
    // This is the registry the scene is loaded with, apart from the one used for parsing, so
    // Picker has to be added here too, and before the load.
    describePicker(u.f.kinds);
    // "hidden" makes the same call as "two" and comes after it, but is inactive; "low" makes it
    // too, on a canvas below.
    Json hidden = picking("hidden", 800, 2, "a");
    hidden["active"] = false;
    u.load(Json::array({{{"id", "picker"}, {"components", {{{"kind", "Picker"}}}}},
                        canvas("lower", 0, Json::array({picking("low", 400, 2, "a")})),
                        canvas("upper", 1,
                               Json::array({picking("one", 0, 1, "a"), picking("two", 200, 2, "a"),
                                            picking("other", 600, 2, "b"), hidden}))}));
    u.traceLines();
    u.f.advance(2.0);
    // "two" and "low" both make pick(2, "a"), and "two" wins because its canvas has the higher
    // order, 1 against 0. The button "other" differs in its second argument alone, which shows
    // that the arguments are compared and not just the operation. No button makes pick(3, "a"), so
    // nothing is noted for frame 60.
    EXPECT_THAT(u.get<Picker>("picker").picks, ElementsAre("2 a@30", "1 a@90"));
    EXPECT_THAT(u.calls("two"), ElementsAre("pressed@30", "released@30"));
    EXPECT_THAT(u.calls("low"), IsEmpty());
    EXPECT_THAT(u.calls("one"), ElementsAre("pressed@90", "released@90"));
    EXPECT_TRUE(u.f.logs().contains("input script play.json:3: click 'Picker.pick(3, \"a\")': no "
                                    "active button's click makes that call; skipped"))
        << u.logText();
    // A click by call is traced with a "call" member where a click by id has "target".
    EXPECT_EQ(Json::parse(u.trace.front()),
              Json::parse(R"js({"t":0.5,"frame":30,"kind":"input","line":2,"action":"click",
                              "call":"Picker.pick(2, \"a\")"})js"));
}

TEST(InputScriptPlay, AWaitThatOutlastsItsWithinEndsTheRunWithItsLine) {
    UiFixture u(playing(R"js({ "actions": [
  { "whenActive": "#ok", "within": 1, "click": "#ok" },
  { "afterScene": "Game", "within": 2, "keyDown": "A" }
] })js"));
    u.load(menu());
    // Frame 59 is still inside the 1 s limit, so the wait goes on and the expiry text is empty.
    u.f.frames(59);
    EXPECT_FALSE(u.rt().quitRequested());
    EXPECT_TRUE(u.device().scriptWaitExpired().empty());
    // Within the limit, the object shows and the action runs; the next wait starts then.
    u.object("ok").setActive(true);
    u.f.frame();
    EXPECT_THAT(u.calls("ok"), ElementsAre("pressed@60", "released@60", "clicked@60"));
    // The second wait begins when the action before it has run, in frame 60. Its 2 s are 120
    // frames, so it expires in frame 180, and frame 179 must still be running.
    u.f.frames(119);
    EXPECT_FALSE(u.rt().quitRequested());
    u.f.frame();
    EXPECT_TRUE(u.rt().quitRequested());
    // The expired wait asks for the run to quit and leaves this text, with the line of the action
    // that waited, for whoever drives the run.
    EXPECT_EQ(u.device().scriptWaitExpired(),
              "play.json:3: waited 2 s (within) for a start of scene 'Game'; the run ends");

    // A wait for an object counts from the action's time, not from the run's start.
    UiFixture late(playing(R"({ "actions": [
  { "at": 1, "whenActive": "#ok", "within": 0.5, "click": "#ok" }
] })"));
    late.load(menu());
    late.f.frames(89);
    EXPECT_FALSE(late.rt().quitRequested());
    late.f.frame();
    EXPECT_EQ(late.device().scriptWaitExpired(),
              "play.json:2: waited 0.5 s (within) for '#ok' to be active; the run ends");
}

TEST(InputScriptPlay, TheGamesQuitWritesAQuitRow) {
    UiFixture u;
    u.load(menu());
    u.traceLines();
    u.f.frame();
    // Called between frames, with no frame run afterwards: the quit request and its trace row must
    // both be there at once, the row with the time and number of the frame just played.
    u.rt().model<DeviceServices>().quit();
    EXPECT_TRUE(u.rt().quitRequested());
    // Fatal, because back() on an empty trace would be undefined.
    ASSERT_FALSE(u.trace.empty());
    EXPECT_EQ(Json::parse(u.trace.back()),
              Json::parse(R"js({"t":0.016667,"frame":1,"kind":"quit"})js"));
}
