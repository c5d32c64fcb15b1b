// The input model: held keys and buttons with their one-frame edges, the platform axes, pointer
// presses that the UI takes, and the touch-input layer.

#include "engine/input/touch_button.h"
#include "engine/input/touch_stick.h"
#include "tests/engine/ui/ui_fixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing::ElementsAre;
using ui_test::button;
using ui_test::canvas;
using ui_test::Json;
using ui_test::UiFixture;

namespace {

// What a component sees in its frame update: held, pressed, released of one key.
class KeyWatcher : public Component {
public:
    // Starts as Escape, the key that the edge test sends; set it before the first frame to watch
    // another.
    Key key = Key::Escape;
    std::vector<std::string> seen;
    // Adds one text of three characters per frame, a dash standing for "no": "HP-" is held and
    // pressed but not released. The length of the list is therefore the number of frames the
    // component has lived through.
    void onUpdate() override {
        const InputModel& in = runtime().model<InputModel>();
        seen.push_back(std::string(in.keyHeld(key) ? "H" : "-") + (in.keyPressed(key) ? "P" : "-") +
                       (in.keyReleased(key) ? "R" : "-"));
    }
};

// Drives the model through the device's event queue and whole frames. KeyWatcher is registered in
// the constructor, before a test adds one to an object.
class InputModelTest : public testing::Test {
protected:
    InputModelTest() { u.f.kinds.add<KeyWatcher>("KeyWatcher"); }
    // Only queues the event. Nothing changes until the next frame, and all events sent before it
    // belong to that same frame.
    void send(InputEvent e) { u.device().queue(std::move(e)); }
    // An on-screen button "Leap" at the top right and a stick of radius 100 at the top left.
    void loadLeapButtonAndStick() {
        // The button spans x from 1000 to 1200 and y from 0 to 200, so the tests press its centre
        // at (1100, 100). The stick's square has its centre at (200, 200), and a finger that goes
        // down there starts with no deflection.
        u.load(
            Json::array({canvas("canvas", 0,
                                Json::array({{{"id", "jump"},
                                              {"components",
                                               {ui_test::rectAt(1000, 0, 200, 200),
                                                {{"kind", "TouchButton"}, {"button", "Leap"}}}}},
                                             {{"id", "stick"},
                                              {"components",
                                               {ui_test::rectAt(0, 0, 400, 400),
                                                {{"kind", "TouchStick"}, {"radius", 100}}}}}}))}));
    }
    // The headless runtime with its UI, device and logs, made anew for each test.
    UiFixture u;
};

TEST_F(InputModelTest, PressedAndReleasedEdgesLastExactlyOneFrame) {
    // Seven frames follow, so seven entries are expected. The first frame runs without input to
    // give a quiet start.
    auto& watcher = u.rt().createObject("watcher").add<KeyWatcher>();
    u.f.frame();
    send(InputEvent::keyDown(Key::Escape));
    u.f.frame();
    u.f.frame();
    send(InputEvent::keyUp(Key::Escape));
    u.f.frame();
    u.f.frame();
    // Down and up within one frame: pressed and released in that frame, never held.
    send(InputEvent::keyDown(Key::Escape));
    // Both events are queued before one frame, so the model must report both edges in it, though
    // the key is already up when the component looks.
    send(InputEvent::keyUp(Key::Escape));
    u.f.frame();
    u.f.frame();
    // By frame: quiet, down, still held, up, quiet, down and up together, quiet.
    EXPECT_THAT(watcher.seen, ElementsAre("---", "HP-", "H--", "--R", "---", "-PR", "---"));
    // The last frame had no event at all, so no press may be left over from the one before.
    EXPECT_FALSE(u.input().backKeyPressed());
}

TEST_F(InputModelTest, MouseButtonEdgesLastOneFrameToo) {
    u.f.frame();
    send(InputEvent::mouseDown(MouseButton::Right));
    u.f.frame();
    EXPECT_TRUE(u.input().mousePressed(MouseButton::Right));
    // In the frame of the press the button counts as held as well, just as a key does.
    EXPECT_TRUE(u.input().mouseHeld(MouseButton::Right));
    u.f.frame();
    EXPECT_FALSE(u.input().mousePressed(MouseButton::Right));
    EXPECT_TRUE(u.input().mouseHeld(MouseButton::Right));
    send(InputEvent::mouseUp(MouseButton::Right));
    u.f.frame();
    EXPECT_TRUE(u.input().mouseReleased(MouseButton::Right));
    EXPECT_FALSE(u.input().mouseHeld(MouseButton::Right));
    u.f.frame();
    EXPECT_FALSE(u.input().mouseReleased(MouseButton::Right));
    // A second down while held is no new press.
    send(InputEvent::mouseDown(MouseButton::Middle));
    send(InputEvent::mouseDown(MouseButton::Middle));
    u.f.frame();
    // This repeat comes in a later frame than the first two, so it could only show up as a false
    // new press in the frame checked below.
    send(InputEvent::mouseDown(MouseButton::Middle));
    u.f.frame();
    EXPECT_FALSE(u.input().mousePressed(MouseButton::Middle));
}

// The keys held together in one frame, and the value each axis must have in that frame.
struct AxisCase {
    std::vector<Key> held;
    float horizontal;
    float vertical;
};

TEST_F(InputModelTest, KeyboardAxesAreRawSumsOfTheirKeys) {
    // Opposite keys cancel out: A with D gives 0. Two keys for the same direction count once: Left
    // with A gives -1, not -2.
    const AxisCase cases[] = {
        {{}, 0, 0},
        {{Key::A}, -1, 0},
        {{Key::Right}, 1, 0},
        {{Key::A, Key::D}, 0, 0},
        {{Key::Left, Key::A}, -1, 0},
        {{Key::W}, 0, 1},
        {{Key::Down, Key::D}, 1, -1},
        {{Key::S, Key::Up}, 0, 0},
    };
    for (const AxisCase& c : cases) {
        for (Key k : c.held) {
            send(InputEvent::keyDown(k));
        }
        u.f.frame();
        EXPECT_EQ(u.input().axis("Horizontal"), c.horizontal) << testing::PrintToString(c.held);
        EXPECT_EQ(u.input().axis("Vertical"), c.vertical) << testing::PrintToString(c.held);
        // Lets go of the keys and runs a frame, so that the next case starts with none held.
        for (Key k : c.held) {
            send(InputEvent::keyUp(k));
        }
        u.f.frame();
    }
}

TEST_F(InputModelTest, MouseAxesFollowThisFramesPointerMovement) {
    // The first move only sets the starting point; the checks begin with the next frame.
    send(InputEvent::pointerMove({100, 100}));
    u.f.frame();
    send(InputEvent::pointerMove({130, 80}));
    // Both moves count in one frame: from (100, 100) to (150, 90) is 50 and -10 pixels. The axes
    // give a tenth of that, 5 and -1.
    send(InputEvent::pointerMove({150, 90}));
    u.f.frame();
    EXPECT_FLOAT_EQ(u.input().axis("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(u.input().axis("Mouse Y"), -1.0f);
    EXPECT_EQ(u.input().pointerPosition(), glm::vec2(150, 90));
    // A locked cursor reports movement without a position.
    send(InputEvent::mouseMotion({-20, 40}));
    u.f.frame();
    EXPECT_FLOAT_EQ(u.input().axis("Mouse X"), -2.0f);
    EXPECT_FLOAT_EQ(u.input().axis("Mouse Y"), 4.0f);
    // No event came in this frame, so the axis drops back to zero instead of keeping its last
    // value.
    u.f.frame();
    EXPECT_EQ(u.input().axis("Mouse X"), 0.0f);
}

TEST_F(InputModelTest, AnAxisSetByNameHoldsItsValueAndAnUnknownNameIsLoggedOnce) {
    // The set value stays for both frames without being sent again, and it wins over the D key,
    // which alone would give 1.
    send(InputEvent::setAxis("Horizontal", 0.5f));
    send(InputEvent::keyDown(Key::D));
    u.f.frame();
    u.f.frame();
    EXPECT_EQ(u.input().axis("Horizontal"), 0.5f);
    // Reading an unknown axis gives 0 and does not throw. It is read twice to show that a name
    // asked for in every frame does not fill the log.
    EXPECT_EQ(u.input().axis("Horizontl"), 0.0f);
    EXPECT_EQ(u.input().axis("Horizontl"), 0.0f);
    EXPECT_EQ(u.f.logs().count("no axis is named 'Horizontl'"), 1);
}

TEST_F(InputModelTest, APressThatLandsOnTheUiNeverReachesTheWorld) {
    // The button covers 0 to 100 both ways, so (50, 50) is on it and (600, 400) is not. Who owns a
    // press is decided where the pointer goes down and holds until it goes up.
    u.load(Json::array({canvas("canvas", 0, Json::array({button("fire", 0, 0, 100, 100)}))}));
    send(InputEvent::pointerDown({50, 50}));
    u.f.frame();
    EXPECT_FALSE(u.input().mousePressed(MouseButton::Left));
    EXPECT_FALSE(u.input().mouseHeld(MouseButton::Left));
    EXPECT_TRUE(u.input().pointerOnUi());
    // Leaving the button while held does not hand the pointer to the world.
    send(InputEvent::pointerMove({600, 400}));
    u.f.frame();
    EXPECT_TRUE(u.input().pointerOnUi());
    send(InputEvent::pointerUp({600, 400}));
    u.f.frame();
    // The world never saw the press, so it must not see a release without one, even though the
    // pointer came up off the button.
    EXPECT_FALSE(u.input().mouseReleased(MouseButton::Left));
    EXPECT_FALSE(u.input().pointerOnUi());

    // Elsewhere, the press is the world's.
    send(InputEvent::pointerDown({600, 400}));
    u.f.frame();
    EXPECT_TRUE(u.input().mousePressed(MouseButton::Left));
    EXPECT_FALSE(u.input().pointerOnUi());
    // ... and stays the world's when it slides over the button.
    send(InputEvent::pointerMove({50, 50}));
    send(InputEvent::pointerUp({50, 50}));
    u.f.frame();
    EXPECT_TRUE(u.input().mouseReleased(MouseButton::Left));
    // Only the first press reached the button: down in frame 1, up in frame 3 after the move in
    // frame 2. There is no click, as it was let go elsewhere, and the world's press that ended
    // over the button adds no call.
    EXPECT_THAT(u.calls("fire"), ElementsAre("pressed@1", "released@3"));
}

TEST_F(InputModelTest, ThePointersOnTheWorldHoldTheLeftButtonBetweenThemAndAllMoveTheMouseAxes) {
    // The last argument is the pointer's id. The ids 0 and 3 leave a gap, so they cannot be taken
    // for a count of the pointers.
    send(InputEvent::pointerDown({100, 100}, 0));
    u.f.frame();
    EXPECT_TRUE(u.input().mousePressed(MouseButton::Left));
    send(InputEvent::pointerDown({500, 500}, 3));
    u.f.frame();
    EXPECT_TRUE(u.input().mouseHeld(MouseButton::Left));
    EXPECT_FALSE(u.input().mousePressed(MouseButton::Left)) << "one button, pressed once";
    // Each pointer moves from its own place.
    send(InputEvent::pointerMove({110, 100}, 0));
    send(InputEvent::pointerMove({520, 505}, 3));
    u.f.frame();
    // The sum of both movements: (10, 0) from pointer 0 and (20, 5) from pointer 3. Measured from
    // one shared position, the jump between the two fingers would count as movement.
    EXPECT_EQ(u.input().pointerDelta(), glm::vec2(30, 5));
    EXPECT_EQ(u.input().pointerPosition(3), glm::vec2(520, 505));
    send(InputEvent::pointerUp({110, 100}, 0));
    u.f.frame();
    EXPECT_TRUE(u.input().mouseHeld(MouseButton::Left)) << "pointer 3 is still down";
    EXPECT_FALSE(u.input().mouseReleased(MouseButton::Left));
    // The last pointer on the world goes up, and only now is the left button released.
    send(InputEvent::pointerUp({520, 505}, 3));
    u.f.frame();
    EXPECT_TRUE(u.input().mouseReleased(MouseButton::Left));
    EXPECT_FALSE(u.input().pointerHeld(0));
    EXPECT_FALSE(u.input().pointerHeld(3));
}

// Goes through the values from 0 to kKeyCount - 1, so the enum must have no gaps. Finding each key
// again by its own name also proves that no two keys share a name.
TEST(InputKeys, EveryKeyHasItsOwnNameAndIsFoundByIt) {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const auto key = static_cast<Key>(i);
        ASSERT_FALSE(keyName(key).empty()) << i;
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
    EXPECT_EQ(keyName(Key::Digit0), "0");
    EXPECT_EQ(keyName(Key::F12), "F12");
    EXPECT_EQ(keyName(Key::Escape), "Escape");
    EXPECT_EQ(keyName(Key::LeftShift), "LeftShift");
    // Names must match in case: "Escape" is a key and "escape" is none. An unknown name gives an
    // empty optional.
    EXPECT_EQ(keyFromName("escape"), std::nullopt);
    EXPECT_EQ(mouseButtonFromName("Right"), MouseButton::Right);
    EXPECT_EQ(mouseButtonFromName("Fourth"), std::nullopt);
}

// [SECTION] Touch-input layer

TEST_F(InputModelTest, TouchAxesAndButtonsMergeTheVirtualControlsWithThePlatform) {
    TouchInput& touch = u.input().touch();
    send(InputEvent::keyDown(Key::A));
    u.f.frame();
    EXPECT_EQ(touch.axis("Horizontal"), -1.0f); // the keyboard, while the stick rests
    // Takes effect at once, with no frame in between, and wins over the -1 that the A key still
    // gives.
    touch.setAxis("Horizontal", 0.25f);
    EXPECT_EQ(touch.axis("Horizontal"), 0.25f);

    // Space is the platform's key for "Jump", so the touch layer reports it with no on-screen
    // control present.
    send(InputEvent::keyDown(Key::Space));
    u.f.frame();
    EXPECT_TRUE(touch.buttonPressed("Jump"));
    send(InputEvent::virtualButton("Jump", true));
    u.f.frame();
    EXPECT_TRUE(touch.button("Jump"));
    // Space is held since the last frame, but the virtual button went down in this one.
    EXPECT_TRUE(touch.buttonPressed("Jump"));
    // Shows where the edge above came from: not from Space, whose own press was a frame earlier.
    EXPECT_FALSE(u.input().keyPressed(Key::Space));
    send(InputEvent::keyUp(Key::Space));
    // Both sources let go in the same frame, so none still holds the button and its release is
    // reported.
    send(InputEvent::virtualButton("Jump", false));
    u.f.frame();
    EXPECT_TRUE(touch.buttonReleased("Jump"));
    EXPECT_FALSE(touch.button("Jump"));
}

TEST_F(InputModelTest, OnScreenControlsFeedTheTouchLayer) {
    loadLeapButtonAndStick();
    TouchInput& touch = u.input().touch();
    // Declared by its control, so reading it before any press is no mistake.
    EXPECT_FALSE(touch.button("Leap"));
    // Loading the scene is enough to declare "Leap"; an undeclared name would have been logged by
    // the read above.
    EXPECT_EQ(u.f.logs().count("no control declares"), 0);

    send(InputEvent::pointerDown({1100, 100}));
    u.f.frame();
    EXPECT_TRUE(touch.buttonPressed("Leap"));
    u.f.frame();
    EXPECT_FALSE(touch.buttonPressed("Leap"));
    EXPECT_TRUE(touch.button("Leap"));
    send(InputEvent::pointerUp({1100, 100}));
    u.f.frame();
    EXPECT_TRUE(touch.buttonReleased("Leap"));

    send(InputEvent::pointerDown({200, 200}));
    // The finger moves 50 across and 150 along y, towards smaller y. Divided by the radius of 100
    // that is 0.5 and -1.5, and the second is limited to -1. Each axis is limited by itself, so
    // the horizontal value stays a full 0.5.
    send(InputEvent::pointerMove({250, 50}));
    u.f.frame();
    EXPECT_FLOAT_EQ(touch.axis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(touch.axis("Vertical"), -1.0f); // held at the rim
    // Letting go returns the stick to rest in the next frame.
    send(InputEvent::pointerUp({250, 50}));
    u.f.frame();
    EXPECT_EQ(touch.axis("Horizontal"), 0.0f);

    // No control declares "Fly", so it reads as not held, and the two reads together log one line.
    EXPECT_FALSE(touch.button("Fly"));
    EXPECT_FALSE(touch.button("Fly"));
    EXPECT_EQ(u.f.logs().count("no control declares a button 'Fly'"), 1);
}

// On a larger screen the stick is drawn larger, and the same share of it must give the same
// deflection: its radius is in units of its canvas.
TEST(TouchStickScale, TheRadiusScalesWithTheCanvas) {
    // One and a half times 1280x720 each way. The canvas scales with it, so the radius of 100
    // units is 150 pixels on this screen.
    HeadlessOptions options;
    options.screenWidth = 1920;
    options.screenHeight = 1080;
    UiFixture u(options);
    u.load(Json::array({canvas("canvas", 0,
                               Json::array({{{"id", "stick"},
                                             {"components",
                                              {ui_test::rectAt(0, 0, 400, 400),
                                               {{"kind", "TouchStick"}, {"radius", 100}}}}}}))}));
    // The square of 400 units is now 600 pixels wide, which puts the stick's centre at (300, 300).
    // From there the finger moves 75 pixels.
    u.device().queue(InputEvent::pointerDown({300, 300}));
    u.device().queue(InputEvent::pointerMove({375, 300}));
    u.f.frame();
    EXPECT_FLOAT_EQ(u.input().touch().axis("Horizontal"), 0.5f) << "75 of 150 pixels";
}

// Each control follows the id of the pointer that pressed it, so the events of one finger must not
// move or release the other's control.
TEST_F(InputModelTest, OneFingerHoldsAnOnScreenButtonWhileAnotherWorksTheStick) {
    loadLeapButtonAndStick();
    TouchInput& touch = u.input().touch();
    send(InputEvent::pointerDown({1100, 100}, 1));
    send(InputEvent::pointerDown({200, 200}, 2));
    send(InputEvent::pointerMove({250, 200}, 2));
    u.f.frame();
    EXPECT_TRUE(touch.buttonPressed("Leap"));
    EXPECT_FLOAT_EQ(touch.axis("Horizontal"), 0.5f);
    send(InputEvent::pointerUp({250, 200}, 2));
    u.f.frame();
    EXPECT_EQ(touch.axis("Horizontal"), 0.0f);
    EXPECT_TRUE(touch.button("Leap")) << "the stick's finger let go, not the button's";
    send(InputEvent::pointerUp({1100, 100}, 1));
    u.f.frame();
    EXPECT_TRUE(touch.buttonReleased("Leap"));
}

TEST_F(InputModelTest, TheCursorLockIsOneForThePlatformAndTheTouchLayer) {
    // Sets the lock through the touch layer and clears it through the model, reading it from the
    // other side each time. The device must agree, since it is what really holds the cursor.
    u.input().touch().lockCursor(true);
    EXPECT_TRUE(u.input().cursorLocked());
    EXPECT_TRUE(u.device().cursorLocked());
    u.input().setCursorLocked(false);
    EXPECT_FALSE(u.input().touch().cursorLocked());
    EXPECT_FALSE(u.device().cursorLocked());
}

} // namespace

namespace {

// One step of the cursor lock's life: what happens, then whether the lock is held (and the
// backend told so) and still asked for.
struct LockStep {
    // Names the step in a failure message.
    const char* what;
    std::function<void()> act;
    bool held;
    bool wanted;
};

} // namespace

// One lock goes through all the steps in a row, and each step starts from the state the last one
// left, so their order cannot be changed freely. What the game asked for is kept apart from what
// is held: only the scene's own call withdraws the wish.
TEST_F(InputModelTest, TheCursorLockLetsGoForEscapePauseAndFocusAndIsTakenAgainOnResume) {
    // Builds a step instead of running it. Press and release get a frame each, so the key is up
    // again before the next step.
    const auto tap = [this](Key k) {
        return [this, k] {
            send(InputEvent::keyDown(k));
            u.f.frame();
            send(InputEvent::keyUp(k));
            u.f.frame();
        };
    };
    // Runs a frame after the change, while the focus and ask steps below run none: their effect
    // must show as soon as the call returns.
    const auto scale = [this](float s) {
        return [this, s] {
            u.rt().clock().setTimeScale(s);
            u.f.frame();
        };
    };
    const auto focus = [this](bool f) { return [this, f] { u.input().setFocused(f); }; };
    const auto ask = [this](bool a) { return [this, a] { u.input().setCursorLocked(a); }; };
    // (300, 300) has no UI here, as no scene is loaded, so the press goes to the world.
    const auto pressWorld = [this] {
        send(InputEvent::pointerDown({300, 300}));
        send(InputEvent::pointerUp({300, 300}));
        u.f.frame();
    };
    // Joins two steps into one, so only the state after the second is checked. It copies its
    // functions, so it can be nested, as in the step with Escape and the focus.
    const auto both = [](std::function<void()> first, std::function<void()> then) {
        return [first, then] {
            first();
            then();
        };
    };
    // Escape lets go until a press on the world, a new ask, a resume or the return of the focus. A
    // pause or lost focus lets go only while it lasts, and a press without the focus does not take
    // the lock back. After the scene lets go, a pause and resume must not bring it back. An ask
    // during a pause is remembered and met on resume.
    const LockStep steps[] = {
        {"asked", ask(true), true, true},
        {"Escape", tap(Key::Escape), false, true},
        {"another key", tap(Key::W), false, true},
        {"a press on the world", pressWorld, true, true},
        {"Escape again", tap(Key::Escape), false, true},
        {"asked again", ask(true), true, true},
        {"paused", scale(0.0f), false, true},
        {"Escape while paused", tap(Key::Escape), false, true},
        {"resumed", scale(1.0f), true, true},
        {"a slower time scale", scale(0.5f), true, true},
        {"focus lost", focus(false), false, true},
        {"a press without the focus", pressWorld, false, true},
        {"focus back", focus(true), true, true},
        {"Escape, then the focus lost and back",
         both(tap(Key::Escape), both(focus(false), focus(true))), true, true},
        {"let go by the scene", ask(false), false, false},
        {"paused and resumed", both(scale(0.0f), scale(1.0f)), false, false},
        {"asked while paused", both(scale(0.0f), ask(true)), false, true},
        {"resumed after the ask", scale(1.0f), true, true},
    };
    u.f.frame();
    for (const LockStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(u.input().cursorLocked(), step.held);
        // The device is checked as well as the model, so the two cannot drift apart.
        EXPECT_EQ(u.device().cursorLocked(), step.held);
        EXPECT_EQ(u.input().cursorLockWanted(), step.wanted);
    }
}

// A press on the UI is the player's use of the cursor, not a return to the world.
TEST_F(InputModelTest, APressOnTheUiDoesNotTakeTheCursorLockAgainAfterEscape) {
    loadLeapButtonAndStick();
    u.input().setCursorLocked(true);
    send(InputEvent::keyDown(Key::Escape));
    u.f.frame();
    // The centre of the "Leap" button, so the UI takes this press and it never reaches the world.
    send(InputEvent::pointerDown({1100, 100}));
    send(InputEvent::pointerUp({1100, 100}));
    u.f.frame();
    EXPECT_FALSE(u.input().cursorLocked());
    // The wish stays, so the lock is only let go for now and not given up.
    EXPECT_TRUE(u.input().cursorLockWanted());
}
