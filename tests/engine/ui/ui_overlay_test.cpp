// Overlays registered with the UI model: one that covers the screen takes the pointer from the UI
// and the world, with no ad network involved; presses go to the topmost overlay that takes them;
// and the text an overlay fits into a box stays inside it.

#include "engine/ui/ui_overlay.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;
using ui_test::button;
using ui_test::canvas;
using ui_test::Json;
using ui_test::UiFixture;

namespace {

// Covers the screen while `up`, or else one rectangle; notes the presses it takes.
class TestOverlay : public UiOverlay {
public:
    TestOverlay(std::string name, ScreenRect area, std::vector<std::string>& presses)
        : name_(std::move(name)), area_(area), presses_(presses) {}

    bool up = false;

    bool coversScreen() const override { return up; }
    void coveredAreas(const UiModel&, std::vector<ScreenRect>& out) const override {
        out.push_back(area_);
    }
    bool press(const UiModel&, glm::vec2 point) override {
        if (up || area_.contains(point)) {
            presses_.push_back(name_);
            return true;
        }
        return false;
    }
    void draw(const UiModel&, OverlayPainter&) override {}

private:
    std::string name_;
    ScreenRect area_;
    std::vector<std::string>& presses_;
};

TEST(UiOverlay, OneThatCoversTheScreenTakesThePointerFromTheUiAndTheWorld) {
    UiFixture u;
    u.load(Json::array({canvas("canvas", 0, Json::array({button("play", 0, 0, 200, 100)}))}));
    std::vector<std::string> presses;
    auto& overlay = static_cast<TestOverlay&>(u.ui().addOverlay(
        std::make_unique<TestOverlay>("overlay", ScreenRect{0, 0, 10, 10}, presses)));
    overlay.up = true;
    EXPECT_TRUE(u.ui().pointerTaken());

    u.tap({50, 50});
    EXPECT_THAT(u.calls("play"), IsEmpty());
    u.device().queue(InputEvent::pointerDown({600, 400}));
    u.f.frame();
    EXPECT_FALSE(u.input().mouseHeld(MouseButton::Left));
    EXPECT_TRUE(u.input().pointerOnUi());
    u.device().queue(InputEvent::pointerUp({600, 400}));
    u.f.frame();

    overlay.up = false;
    EXPECT_FALSE(u.ui().pointerTaken());
    u.tap({50, 50});
    EXPECT_THAT(u.calls("play"), testing::SizeIs(3));
}

TEST(UiOverlay, APressGoesToTheTopmostOverlayUnderItAndTheirAreasAreListed) {
    UiFixture u;
    std::vector<std::string> presses;
    u.ui().addOverlay(std::make_unique<TestOverlay>("lower", ScreenRect{0, 0, 100, 100}, presses));
    u.ui().addOverlay(std::make_unique<TestOverlay>("upper", ScreenRect{50, 0, 100, 100}, presses));

    EXPECT_TRUE(u.ui().pressOverlay({75, 50}));
    EXPECT_TRUE(u.ui().pressOverlay({25, 50}));
    EXPECT_FALSE(u.ui().pressOverlay({400, 50}));
    EXPECT_THAT(presses, ElementsAre("upper", "lower"));

    std::vector<ScreenRect> areas;
    u.ui().overlayAreas(areas);
    EXPECT_THAT(areas, ElementsAre(ScreenRect{0, 0, 100, 100}, ScreenRect{50, 0, 100, 100}));
}

// Glyphs 0.6 of the size wide plus one pixel of rounding; lines 1.2 sizes apart.
class GridPainter : public OverlayPainter {
public:
    void rect(const ScreenRect&, Colour) override {}
    void text(std::string_view, const ScreenRect&, int, Colour, TextAlignment) override {}
    float textWidth(std::string_view line, int size) override {
        return static_cast<float>(line.size()) * (0.6f * static_cast<float>(size) + 1.0f);
    }
    float lineHeight(int size) override { return 1.2f * static_cast<float>(size); }
};

TEST(UiOverlay, FittedTextIsTheLargestSizeUpToTheWishedOneThatFitsBothWays) {
    GridPainter painter;
    struct Case {
        const char* text;
        glm::vec2 box;
        int largest;
        int expected;
    };
    // Width 10 * (0.6 s + 1) and height 1.2 s a line.
    const Case cases[] = {
        {"0123456789", {1000, 1000}, 40, 40},   // room to spare: the wished size
        {"0123456789", {250, 1000}, 225, 40},   // a medium rectangle's wish, cut by the width
        {"0123456789", {1000, 61}, 225, 50},    // cut by the height
        {"01234\n56789", {1000, 121}, 225, 50}, // two lines share the height
        {"0123456789", {5, 5}, 40, 1},          // nothing fits: the smallest size
    };
    for (const Case& c : cases) {
        const int size = fittedTextSize(painter, c.text, c.box, c.largest);
        EXPECT_EQ(size, c.expected) << c.text << " in " << c.box.x << " x " << c.box.y;
    }
}

} // namespace
