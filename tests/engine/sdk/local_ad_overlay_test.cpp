// The local ad network's ads as the UI model knows them: each shown view at its anchor in the safe
// area, every text drawn inside its box at any screen size, a full-screen ad taking the pointer,
// and presses on the ads clicking or closing them.

#include "engine/sdk/local_ad_overlay.h"
#include "engine/ui/ui_model.h"
#include "tests/engine/sdk/sdk_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;
using sdk_testing::SdkRun;
using testing::ElementsAre;

namespace {

std::string describe(const ScreenRect& r) {
    std::ostringstream os;
    os << "[" << r.x << ", " << r.y << " " << r.width << " x " << r.height << "]";
    return os.str();
}

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Keeps what is drawn. Glyphs are 0.6 of the size wide, lines 1.2 sizes apart.
class RecordingPainter : public OverlayPainter {
public:
    struct Label {
        std::string text;
        ScreenRect box;
        int size;
    };
    std::vector<ScreenRect> rects;
    std::vector<Label> labels;

    void rect(const ScreenRect& r, Colour) override { rects.push_back(r); }
    void text(std::string_view text, const ScreenRect& r, int size, Colour,
              TextAlignment) override {
        labels.push_back({std::string(text), r, size});
    }
    float textWidth(std::string_view line, int size) override {
        return 0.6f * static_cast<float>(line.size() * static_cast<size_t>(size));
    }
    float lineHeight(int size) override { return 1.2f * static_cast<float>(size); }

    // Whether the label's text, as this painter measures it, fits its box.
    bool fits(const Label& l) {
        return textWidth(l.text, l.size) <= l.box.width && lineHeight(l.size) <= l.box.height;
    }
};

HeadlessOptions screen(int width, int height) {
    HeadlessOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    options.ads.fillRate = 1.0;
    options.ads.displayFailureRate = 0.0;
    return options;
}

// A banner at the bottom centre and the medium rectangle at the centre right, both shown and
// filled by a network with a long name.
void showViews(SdkRun& run) {
    run.ads().settings().networks = {"A Mediated Network With A Long Name"};
    run.ads().initialise();
    run.ads().createBanner("banner", AdPosition::BottomCenter);
    run.ads().createMediumRectangle("mrec", AdPosition::CenterRight);
    run.ads().showBanner("banner");
    run.ads().showMediumRectangle("mrec");
    run.advance(3.0);
}

// The notifications traced for `unit`, in order.
std::vector<std::string> events(SdkRun& run, const std::string& unit) {
    std::vector<std::string> out;
    for (const auto& line : run.traced("ad")) {
        if (line.contains("event") && line.value("ad_unit", "") == unit) {
            out.push_back(line["event"]);
        }
    }
    return out;
}

std::vector<ScreenRect> areas(SdkRun& run) {
    std::vector<ScreenRect> out;
    run.rt().model<UiModel>().overlayAreas(out);
    return out;
}

TEST(LocalAdOverlay, ShownViewsLieAtTheirAnchorsSizedInPointsOfAPhone) {
    struct Case {
        int width, height;
        ScreenRect banner, mrec;
    };
    // 2 and 3 pixels a point.
    const Case cases[] = {
        {1280, 720, {320, 0, 640, 100}, {680, 110, 600, 500}},
        {1920, 1080, {480, 0, 960, 150}, {1020, 165, 900, 750}},
        {2340, 1080, {690, 0, 960, 150}, {1440, 165, 900, 750}},
    };
    for (const Case& c : cases) {
        SdkRun run(1, screen(c.width, c.height));
        EXPECT_THAT(areas(run), testing::IsEmpty()) << "nothing is shown yet";
        showViews(run);
        EXPECT_THAT(areas(run), ElementsAre(c.banner, c.mrec)) << c.width << " x " << c.height;
        run.ads().hideBanner("banner");
        EXPECT_THAT(areas(run), ElementsAre(c.mrec));
    }
}

TEST(LocalAdOverlay, ViewsAreAnchoredInsideTheSafeArea) {
    HeadlessOptions options = screen(2340, 1080);
    // A notch on the right.
    options.safeWidth = 2240;
    options.safeHeight = 1080;
    SdkRun run(1, options);
    showViews(run);
    EXPECT_THAT(areas(run),
                ElementsAre(ScreenRect{640, 0, 960, 150}, ScreenRect{1340, 165, 900, 750}));
}

TEST(LocalAdOverlay, EveryTextIsDrawnInsideItsBoxAtEveryScreenSize) {
    for (const auto& [width, height] : {std::pair{1280, 720}, {1920, 1080}, {2340, 1080}}) {
        SdkRun run(1, screen(width, height));
        showViews(run);
        run.ads().load(AdFormat::Rewarded, "rewarded");
        run.advance(1.5);
        run.ads().show(AdFormat::Rewarded, "rewarded");
        run.frame();
        RecordingPainter painter;
        run.rt().model<UiModel>().drawOverlays(painter);

        const std::vector<ScreenRect> views = areas(run);
        const ScreenRect whole{0, 0, static_cast<float>(width), static_cast<float>(height)};
        // The two views' texts, then the full-screen ad's title, network, countdown and close.
        ASSERT_EQ(painter.labels.size(), 6U);
        for (size_t i = 0; i < painter.labels.size(); ++i) {
            const RecordingPainter::Label& l = painter.labels[i];
            const ScreenRect& within = i < views.size() ? views[i] : whole;
            EXPECT_TRUE(inside(l.box, within))
                << l.text << " " << describe(l.box) << " in " << describe(within);
            EXPECT_TRUE(painter.fits(l)) << l.text << " at " << l.size << " in " << describe(l.box);
            EXPECT_GE(l.size, 12) << l.text << ": still readable";
        }
    }
}

TEST(LocalAdOverlay, AFullScreenAdTakesThePointerAndItsPressesAndAViewIsClickedWhereItLies) {
    SdkRun run(1, screen(1280, 720));
    showViews(run);
    UiModel& ui = run.rt().model<UiModel>();
    EXPECT_FALSE(ui.pointerTaken());
    EXPECT_FALSE(ui.pressOverlay({100, 400})) << "the game's, not an ad's";
    EXPECT_TRUE(ui.pressOverlay({640, 50})) << "the banner";
    run.frame();
    EXPECT_THAT(events(run, "banner"), testing::Contains("clicked"));

    run.ads().load(AdFormat::Interstitial, "inter");
    run.advance(1.5);
    run.ads().show(AdFormat::Interstitial, "inter");
    EXPECT_TRUE(ui.pointerTaken());
    EXPECT_TRUE(ui.pressOverlay({100, 400})) << "a click on the ad";
    const ScreenRect close = LocalAdOverlay::closeButton(ui);
    EXPECT_TRUE(ui.pressOverlay(close.centre()));
    run.frame();
    EXPECT_FALSE(ui.pointerTaken()) << "closed before its time";
    EXPECT_THAT(events(run, "inter"), testing::IsSupersetOf({"clicked", "hidden"}));
}

} // namespace
