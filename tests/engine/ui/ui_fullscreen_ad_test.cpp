// While a full-screen ad is up it takes the pointer: presses reach neither the UI nor the world.

#include "engine/sdk/local_ad_network.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing::IsEmpty;
using ui_test::button;
using ui_test::canvas;
using ui_test::Json;
using ui_test::UiFixture;

namespace {

HeadlessOptions reliableAds() {
    HeadlessOptions options;
    options.ads.fillRate = 1.0;
    options.ads.displayFailureRate = 0.0;
    options.ads.displaySeconds = 3.0;
    return options;
}

// Puts an interstitial on screen.
void showInterstitial(UiFixture& u) {
    AdNetwork& ads = u.rt().model<AdNetwork>();
    ads.initialise();
    u.f.advance(1.1);
    ads.load(AdFormat::Interstitial, "inter");
    u.f.advance(1.1);
    ads.show(AdFormat::Interstitial, "inter");
    u.f.frame();
    ASSERT_TRUE(ads.fullScreenAdShowing());
}

TEST(UiFullScreenAd, TakesThePointerFromTheUiAndTheWorldUntilItCloses) {
    UiFixture u(reliableAds());
    u.load(Json::array({canvas("canvas", 0, Json::array({button("play", 0, 0, 200, 100)}))}));
    showInterstitial(u);

    u.tap({50, 50});
    EXPECT_THAT(u.calls("play"), IsEmpty());
    // A press away from the UI does not reach the world either.
    u.device().queue(InputEvent::pointerDown({600, 400}));
    u.f.frame();
    EXPECT_FALSE(u.input().mouseHeld(MouseButton::Left));
    EXPECT_TRUE(u.input().pointerOnUi());

    // Released after the ad has gone: the release still belongs to the ad.
    u.f.advance(3.1);
    ASSERT_FALSE(u.rt().model<AdNetwork>().fullScreenAdShowing());
    u.device().queue(InputEvent::pointerUp({600, 400}));
    u.f.frame();
    EXPECT_FALSE(u.input().mouseReleased(MouseButton::Left));
    EXPECT_FALSE(u.input().pointerOnUi());

    u.tap({50, 50});
    EXPECT_THAT(u.calls("play"), testing::SizeIs(3));
}

} // namespace
