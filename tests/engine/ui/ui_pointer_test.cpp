// Which UI element a point lands on, and what buttons and sliders do with presses, drags and
// releases.

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;
using ui_test::button;
using ui_test::canvas;
using ui_test::Json;
using ui_test::UiFixture;

namespace {

// The id of the object that handles a press at `point`, or "" when none does.
std::string handlerAt(UiFixture& u, glm::vec2 point) {
    const UiHit hit = u.ui().hitTest(point);
    return hit.handler != nullptr ? hit.handler->object().id() : "";
}

TEST(UiHitTest, OverlappingButtonsGiveThePressToTheTopmost) {
    UiFixture u;
    // Two canvases of equal order: the later one is on top. A third, earlier in the file but of
    // a higher sort order, is above both.
    u.load(Json::array({
        canvas("top", 5, Json::array({button("sorted", 0, 0, 100, 100)})),
        canvas("first", 0,
               Json::array({button("under", 0, 0, 300, 300), button("over", 150, 150, 300, 300)})),
        canvas("second", 0, Json::array({button("later", 250, 250, 100, 100)})),
    }));
    EXPECT_EQ(handlerAt(u, {50, 50}), "sorted");
    EXPECT_EQ(handlerAt(u, {120, 120}), "under");
    EXPECT_EQ(handlerAt(u, {200, 200}), "over");  // the later sibling
    EXPECT_EQ(handlerAt(u, {275, 275}), "later"); // the later canvas
    EXPECT_EQ(handlerAt(u, {400, 400}), "over");
    EXPECT_EQ(handlerAt(u, {1000, 700}), "");

    u.tap({200, 200});
    EXPECT_THAT(u.calls("over"), ElementsAre("pressed@1", "released@1", "clicked@1"));
    EXPECT_THAT(u.calls("under"), IsEmpty());

    // Hidden, disabled or turned-off elements are not hit; what lies below is.
    u.object("over").setActive(false);
    EXPECT_EQ(handlerAt(u, {200, 200}), "under");
    u.get<Canvas>("top").setEnabled(false);
    EXPECT_EQ(handlerAt(u, {50, 50}), "under");
    u.get<Button>("under").setEnabled(false);
    EXPECT_EQ(handlerAt(u, {50, 50}), "");
}

TEST(UiHitTest, APressOnAButtonsIconPressesTheButtonAndAPanelStopsPressesBelowIt) {
    UiFixture u;
    Json withIcon = button("play", 0, 0, 200, 100);
    withIcon["children"] =
        Json::array({{{"id", "icon"},
                      {"components", {ui_test::rectAt(10, 10, 50, 50), {{"kind", "UiImage"}}}}}});
    u.load(Json::array({canvas(
        "canvas", 0,
        Json::array({withIcon,
                     {{"id", "panel"},
                      {"active", false},
                      {"components", {ui_test::rectAt(0, 0, 500, 500), {{"kind", "UiImage"}}}}},
                     {{"id", "picture"},
                      {"components",
                       {ui_test::rectAt(150, 0, 50, 50),
                        {{"kind", "UiImage"}, {"blocksPointer", false}}}}}}))}));
    // The icon takes the pointer; its button handles the press.
    EXPECT_EQ(&u.ui().hitTest({20, 20}).element->object(), &u.object("icon"));
    EXPECT_EQ(handlerAt(u, {20, 20}), "play");
    // A picture that lets presses by.
    EXPECT_EQ(handlerAt(u, {160, 10}), "play");

    u.object("panel").setActive(true);
    const UiHit blocked = u.ui().hitTest({20, 20});
    ASSERT_NE(blocked.element, nullptr);
    EXPECT_EQ(&blocked.element->object(), &u.object("panel"));
    EXPECT_EQ(blocked.handler, nullptr);
    u.tap({20, 20});
    EXPECT_THAT(u.calls("play"), IsEmpty());
    // The press was the UI's all the same: the world's mouse never saw it.
    EXPECT_FALSE(u.input().mouseReleased(MouseButton::Left));
}

TEST(UiButton, AClickIsAPressAndAReleaseOnTheSameButton) {
    UiFixture u;
    u.load(Json::array({canvas(
        "canvas", 0, Json::array({button("a", 0, 0, 100, 100), button("b", 200, 0, 100, 100)}))}));
    // Pressed on a, released over b: a hears its press and release, nobody a click.
    u.device().queue(InputEvent::pointerDown({50, 50}));
    u.f.frame();
    EXPECT_TRUE(u.get<Button>("a").pressed());
    u.device().queue(InputEvent::pointerMove({250, 50}));
    u.device().queue(InputEvent::pointerUp({250, 50}));
    u.f.frame();
    EXPECT_THAT(u.calls("a"), ElementsAre("pressed@1", "released@2"));
    EXPECT_THAT(u.calls("b"), IsEmpty());
    EXPECT_FALSE(u.get<Button>("a").pressed());

    // Dragged off and back again before the release: a click.
    u.device().queue(InputEvent::pointerDown({50, 50}));
    u.device().queue(InputEvent::pointerMove({250, 50}));
    u.f.frame();
    u.device().queue(InputEvent::pointerMove({60, 60}));
    u.device().queue(InputEvent::pointerUp({60, 60}));
    u.f.frame();
    EXPECT_THAT(u.calls("a"),
                ElementsAre("pressed@1", "released@2", "pressed@3", "released@4", "clicked@4"));
}

TEST(UiButton, ANonInteractableButtonTakesThePointerButRaisesNothing) {
    UiFixture u;
    u.load(Json::array({canvas("canvas", 0, Json::array({button("fire", 0, 0, 100, 100)}))}));
    auto& fire = u.get<Button>("fire");
    fire.interactable = false;
    u.tap({50, 50});
    EXPECT_THAT(u.calls("fire"), IsEmpty());
    EXPECT_FALSE(u.input().mouseReleased(MouseButton::Left));

    // Made non-interactable while held: the release still comes, the click does not.
    fire.interactable = true;
    u.device().queue(InputEvent::pointerDown({50, 50}));
    u.f.frame();
    fire.interactable = false;
    u.device().queue(InputEvent::pointerUp({50, 50}));
    u.f.frame();
    EXPECT_THAT(u.calls("fire"), ElementsAre("pressed@2", "released@3"));
}

TEST(UiButton, PressReleaseAndClickEachWriteACallLineBeforeTheirEvents) {
    UiFixture u;
    u.load(Json::array({canvas("canvas", 0, Json::array({button("play", 0, 0, 100, 100)}))}));
    u.traceLines();
    u.tap({10, 10});
    std::vector<std::string> calls;
    for (const std::string& line : u.trace) {
        const Json j = Json::parse(line);
        if (j["kind"] == "call") {
            calls.push_back(j["target"].get<std::string>() + " " +
                            j["operation"].get<std::string>());
        }
    }
    EXPECT_THAT(calls,
                ElementsAre("#play:Button press", "#play:Probe pressed", "#play:Button release",
                            "#play:Probe released", "#play:Button click", "#play:Probe clicked"));
}

TEST(UiButton, AButtonWhoseObjectGoesWhileHeldHearsNoMore) {
    UiFixture u;
    u.load(Json::array({canvas("canvas", 0, Json::array({button("fire", 0, 0, 100, 100)}))}));
    u.device().queue(InputEvent::pointerDown({50, 50}));
    u.f.frame();
    u.object("fire").setActive(false);
    EXPECT_FALSE(u.get<Button>("fire").pressed());
    u.device().queue(InputEvent::pointerUp({50, 50}));
    u.f.frame();
    u.object("fire").setActive(true);
    EXPECT_THAT(u.calls("fire"), ElementsAre("pressed@1"));
    // The pointer is free again: the next press works as any other.
    u.tap({50, 50});
    EXPECT_THAT(u.calls("fire"), ElementsAre("pressed@1", "pressed@3", "released@3", "clicked@3"));
}

// [SECTION] Several pointers

// A gunner's fire and thermal buttons, side by side.
Json fireAndThermal() {
    return Json::array({canvas(
        "hud", 0,
        Json::array({button("fire", 0, 0, 100, 100), button("thermal", 200, 0, 100, 100)}))});
}

TEST(UiPointers, AFingerHoldingFireLeavesATapOnThermalToLandAndEachLetsGoOfItsOwn) {
    UiFixture u;
    u.load(fireAndThermal());
    const glm::vec2 fire{50, 50};
    const glm::vec2 thermal{250, 50};
    u.device().queue(InputEvent::pointerDown(fire, 0));
    u.f.frame();
    u.device().queue(InputEvent::pointerDown(thermal, 1));
    u.device().queue(InputEvent::pointerUp(thermal, 1));
    u.f.frame();
    EXPECT_TRUE(u.get<Button>("fire").pressed()) << "the tap's release is not the fire finger's";
    u.device().queue(InputEvent::pointerDown(thermal, 1));
    u.f.frame();
    u.device().queue(InputEvent::pointerUp(fire, 0));
    u.f.frame();
    EXPECT_TRUE(u.get<Button>("thermal").pressed());
    EXPECT_EQ(u.ui().pressedElement(1), u.object("thermal").get<Button>());
    u.device().queue(InputEvent::pointerUp(thermal, 1));
    u.f.frame();
    EXPECT_THAT(u.calls("fire"), ElementsAre("pressed@1", "released@4", "clicked@4"));
    EXPECT_THAT(u.calls("thermal"), ElementsAre("pressed@2", "released@2", "clicked@2", "pressed@3",
                                                "released@5", "clicked@5"));
    EXPECT_EQ(u.ui().pressedElement(0), nullptr);
    EXPECT_EQ(u.ui().pressedElement(1), nullptr);
}

TEST(UiPointers, ASecondPointerOnAHeldButtonDoesNothingAndTheWorldDoesNotSeeIt) {
    UiFixture u;
    u.load(fireAndThermal());
    u.device().queue(InputEvent::pointerDown({50, 50}, 0));
    u.f.frame();
    u.device().queue(InputEvent::pointerDown({60, 60}, 2));
    u.f.frame();
    EXPECT_FALSE(u.input().mouseHeld(MouseButton::Left));
    EXPECT_TRUE(u.input().pointerOnUi(2));
    u.device().queue(InputEvent::pointerUp({60, 60}, 2));
    u.f.frame();
    EXPECT_TRUE(u.get<Button>("fire").pressed()) << "still held by the pointer that pressed it";
    u.device().queue(InputEvent::pointerUp({50, 50}, 0));
    u.f.frame();
    EXPECT_THAT(u.calls("fire"), ElementsAre("pressed@1", "released@4", "clicked@4"));
    EXPECT_FALSE(u.input().mouseReleased(MouseButton::Left));
}

// [SECTION] Sliders

Json slider(const std::string& id, Json fields) {
    Json s{{"kind", "Slider"}, {"onValueChanged", ui_test::call(id, "changed")}};
    s.update(fields);
    return {{"id", id}, {"components", {ui_test::rectAt(100, 0, 200, 20), {{"kind", "Probe"}}, s}}};
}

TEST(UiSlider, TheValueChangedEventFiresOnChangeOnly) {
    UiFixture u;
    u.load(Json::array({canvas("canvas", 0, Json::array({slider("music", {{"value", 0.5}})}))}));
    auto& s = u.get<Slider>("music");
    s.setValue(0.5f); // the same value
    EXPECT_THAT(u.calls("music"), IsEmpty());
    s.setValue(0.25f);
    s.setValue(0.25f);
    EXPECT_THAT(u.calls("music"), ElementsAre("changed@0"));
    // Values beyond the range are held at its ends; holding at the same end changes nothing.
    s.setValue(7.0f);
    s.setValue(9.0f);
    EXPECT_EQ(s.value(), 1.0f);
    s.setValue(-1.0f);
    EXPECT_EQ(s.value(), 0.0f);
    EXPECT_EQ(u.calls("music").size(), 3U);
    // Set-up code shows a value without reporting it.
    s.setValueWithoutEvent(0.75f);
    EXPECT_EQ(s.value(), 0.75f);
    EXPECT_EQ(u.calls("music").size(), 3U);
}

TEST(UiSlider, WholeNumbersAndReversedRangesHoldTheirValues) {
    UiFixture u;
    u.load(Json::array({canvas(
        "canvas", 0,
        Json::array(
            {slider("count",
                    {{"minValue", 0}, {"maxValue", 10}, {"wholeNumbers", true}, {"value", 3.4}}),
             slider("reversed", {{"minValue", 1}, {"maxValue", 0}, {"value", 2}})}))}));
    auto& count = u.get<Slider>("count");
    EXPECT_EQ(count.value(), 3.0f); // the file's value, held without an event
    EXPECT_THAT(u.calls("count"), IsEmpty());
    count.setValue(3.2f); // rounds to the value it has
    EXPECT_THAT(u.calls("count"), IsEmpty());
    count.setValue(3.6f);
    EXPECT_EQ(count.value(), 4.0f);
    EXPECT_EQ(u.calls("count").size(), 1U);
    EXPECT_FLOAT_EQ(count.normalizedValue(), 0.4f);

    auto& reversed = u.get<Slider>("reversed");
    EXPECT_EQ(reversed.value(), 1.0f);
    EXPECT_EQ(reversed.normalizedValue(), 0.0f);
}

TEST(UiSlider, APressAndADragSetTheValueFromThePointerAcrossTheSlider) {
    UiFixture u;
    u.load(Json::array({canvas("canvas", 0, Json::array({slider("sound", {{"value", 0}})}))}));
    u.device().queue(InputEvent::pointerDown({150, 10})); // a quarter of the way
    u.f.frame();
    EXPECT_FLOAT_EQ(u.get<Slider>("sound").value(), 0.25f);
    u.device().queue(InputEvent::pointerMove({400, 10})); // past the right end
    u.device().queue(InputEvent::pointerUp({400, 10}));
    u.f.frame();
    EXPECT_EQ(u.get<Slider>("sound").value(), 1.0f);
    EXPECT_THAT(u.calls("sound"), ElementsAre("changed@1", "changed@2"));

    u.get<Slider>("sound").interactable = false;
    u.tap({100, 10});
    EXPECT_EQ(u.get<Slider>("sound").value(), 1.0f);
}

} // namespace
