// No banner or medium rectangle covers a control or a text the player needs, and every control
// lies inside the safe area. The shipped gameplay scene is played headless at three screen sizes,
// each whole and with notches (80 pixels at each side, 40 at the bottom), through every dialog and
// in play (objective, play, pause, level complete, a restart into a level with a cutscene and its
// skip button, level failed, home to the main menu), the walking level with its on-screen
// controls, every screen of the main menu (its panel, settings, shop, the mode screens and their
// ad wait, level selection and the level's loading) and the character store. At every frame no
// active button's or text's rectangle meets the rectangle of a banner or medium rectangle on
// screen, and no active control (button, touch stick, touch button) reaches out of the safe area.
// The rectangles are the UI's own layout (uiAreaOf) and the areas the ad network's overlay gives
// the UI model, at the anchors the facade holds; a full-screen ad covers everything by design and
// closes by itself or by its button. The timed level's countdown, a text of its own canvas, keeps
// to the safe area too.

#include "engine/input/touch_button.h"
#include "engine/input/touch_stick.h"
#include "engine/sdk/ad_settings.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"
#include "game/common/StoredKeys.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"
#include "tests/support/runtime_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using engine::ScreenRect;

std::string describe(const ScreenRect& r) {
    std::ostringstream os;
    os << "[" << r.x << ", " << r.y << " " << r.width << " x " << r.height << "]";
    return os.str();
}

// Sharing more than an edge.
bool meet(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Within a thousandth of a pixel, for the fractions the safe area's anchors are.
bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    constexpr float kSlack = 1e-3f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

struct Screen {
    int width;
    int height;
    bool notched;
    std::string name() const {
        return std::to_string(width) + "x" + std::to_string(height) + (notched ? "_notched" : "");
    }
    friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.name(); }
};

engine::HeadlessOptions screenOf(Screen size) {
    engine::HeadlessOptions options;
    options.screenWidth = size.width;
    options.screenHeight = size.height;
    if (size.notched) {
        options.safeX = 80;
        options.safeY = 40;
        options.safeWidth = size.width - 160;
        options.safeHeight = size.height - 40;
    }
    // Every view fills, so that each is on screen whenever the game shows it.
    options.ads.fillRate = 1.0;
    options.ads.displayFailureRate = 0.0;
    return options;
}

class AdClearance : public testing::TestWithParam<Screen> {
protected:
    AdClearance() : fx(CONVOY_ASSETS, screenOf(GetParam())) {
        game::registerGameKinds(fx.kinds);
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        // Consent given, as the splash stores it, so the ads are set up.
        game::keys::PrivacyPolicy.write(*store, 1);
    }

    engine::UiModel& ui() { return fx.rt().model<engine::UiModel>(); }
    SceneObject* find(const char* id) { return fx.rt().findById(id); }
    bool active(const char* id) {
        SceneObject* o = find(id);
        return o != nullptr && o->activeInHierarchy();
    }
    void click(const char* id) {
        ASSERT_TRUE(active(id)) << id << " is not on screen";
        find(id)->get<engine::Button>()->onClick.raise();
    }
    engine::LocalAdNetwork& network() {
        return dynamic_cast<engine::LocalAdNetwork&>(fx.rt().model<engine::AdNetwork>());
    }
    game::GameplayScript_Handler& controller() {
        return *find("gameplay")->get<game::GameplayScript_Handler>();
    }

    // One frame, then the check.
    void step(const std::string& state) {
        fx.frame();
        checkClearance(state);
    }
    void play(const std::string& state, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            step(state);
        }
    }
    void playUntil(const std::string& state, const std::function<bool()>& done, double within) {
        for (int i = 0; i < static_cast<int>(within * 60) && !done(); ++i) {
            step(state);
        }
        ASSERT_TRUE(done()) << state << ": not reached within " << within << " s";
    }

    std::vector<ScreenRect> adsOnScreen() {
        std::vector<ScreenRect> areas;
        ui().overlayAreas(areas);
        return areas;
    }
    // How many banners and medium rectangles show now, so that no state passes with none.
    void expectAds(const std::string& state, size_t count) {
        EXPECT_EQ(adsOnScreen().size(), count) << "ads on screen in " << state;
    }

    void checkClearance(const std::string& state) {
        const std::vector<ScreenRect> ads = adsOnScreen();
        for (const engine::Canvas* canvas : ui().screenCanvases()) {
            checkTree(state, canvas->object(), ads);
        }
    }
    static bool isControl(const SceneObject& o) {
        const auto enabled = [](const engine::Component* c) {
            return c != nullptr && c->enabled();
        };
        return enabled(o.get<engine::Button>()) || enabled(o.get<engine::TouchStick>()) ||
               enabled(o.get<engine::TouchButton>());
    }
    void checkTree(const std::string& state, const SceneObject& o,
                   const std::vector<ScreenRect>& ads) {
        if (!o.activeInHierarchy()) {
            return;
        }
        const auto* text = o.get<engine::Text>();
        const bool control = isControl(o);
        const bool needed = control || (text != nullptr && text->enabled() && !text->text.empty());
        const ScreenRect area = engine::uiAreaOf(o);
        if (needed) {
            for (const ScreenRect& ad : ads) {
                if (meet(area, ad)) {
                    faults.insert(state + ": " + o.path() + " " + describe(area) +
                                  " meets an ad at " + describe(ad));
                }
            }
        }
        if (control && !inside(area, ui().safeArea())) {
            faults.insert(state + ": " + o.path() + " " + describe(area) +
                          " reaches out of the safe area " + describe(ui().safeArea()));
        }
        for (const SceneObject* child : o.children()) {
            checkTree(state, *child, ads);
        }
    }
    void reportFaults() {
        for (const std::string& fault : faults) {
            ADD_FAILURE() << fault;
        }
    }

    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
    std::set<std::string> faults;
};

TEST_P(AdClearance, NoBannerOrMediumRectangleCoversAButtonOrATextInAnyDialogOrInPlay) {
    ASSERT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    playUntil(
        "the loading screen", [&] { return active("objective"); }, 12);
    play("the objective dialog", 0.5);
    expectAds("the objective dialog", 1);

    click("objectiveOk");
    play("play", 5);
    expectAds("play", 1);
    ASSERT_TRUE(active("thermalButton") && active("gogglesButton") && active("fireButton"));

    click("pauseButton");
    play("the pause dialog", 1);
    expectAds("the pause dialog", 1);
    click("pauseResume");
    play("play after the pause", 1);

    controller().levelFail_CompleteStatusEvent(true);
    playUntil(
        "the level's end", [&] { return active("complete"); }, 5);
    play("the level complete dialog", 4);
    expectAds("the level complete dialog", 2);

    // The level with a cutscene, whose skip button comes while the gameplay banner shows.
    game::keys::SelectedLevel.write(*store, 2);
    click("completeRestart");
    playUntil(
        "the restart", [&] { return active("skipButton"); }, 20);
    play("the cutscene", 1);
    expectAds("the cutscene", 1);
    playUntil(
        "the cutscene", [&] { return active("objective"); }, 10);
    click("objectiveOk");
    play("play of level 2", 2);

    controller().levelFail_CompleteStatusEvent(false);
    playUntil(
        "the level's end", [&] { return active("failed"); }, 5);
    play("the level failed dialog", 4);
    expectAds("the level failed dialog", 2);

    click("failedHome");
    playUntil(
        "going home", [&] { return fx.rt().activeSceneName() == "MainMenu"; }, 20);
    play("the main menu", 0.5);
    expectAds("the main menu", 1);
    reportFaults();
}

// One step through the menu: a click, then a while on the screen it leads to. A step that starts
// a full-screen ad waits for it and closes it; the ads' count is checked after the step unless
// it is negative.
struct MenuStep {
    const char* click;
    const char* state;
    double seconds;
    int ads;
    bool fullScreenAd = false;
};

TEST_P(AdClearance, EveryScreenOfTheMainMenuStaysClearOfTheAdsAndInsideTheSafeArea) {
    // From the splash, which sets the ads up, as every run arrives.
    ASSERT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("Splash"));
    playUntil(
        "the splash", [&] { return fx.rt().activeSceneName() == "MainMenu"; }, 20);
    // The app-open ad, a second into the menu, takes the banner down until it closes.
    playUntil(
        "the app-open ad", [&] { return network().fullScreenAdShowing(); }, 2);
    network().closeFullScreenAd();
    play("the main menu", 0.5);
    expectAds("the main menu", 1);

    // The mode screens show the medium rectangle on the right beside the banner; day or night
    // leads through the ad-wait panel to the interstitial.
    const MenuStep steps[] = {
        {"settingsButton", "the settings panel", 0.5, 1},
        {"settingsClose", "the main menu", 0.5, 1},
        {"shopButton", "the shop panel", 0.5, 1},
        {"shopClose", "the main menu", 0.5, 1},
        {"play", "the mode screen", 0.5, 2},
        {"modeOption1", "the day or night screen", 0.5, 2},
        {"dayNightOption1", "the ad-wait panel", 0.7, -1, true},
        {"weatherOption2", "the difficulty screen", 0.5, 2},
        {"difficultyOption2", "the map screen", 0.5, 2},
        {"mapOption1", "level selection", 1, 1},
        {"levelBack", "the map screen again", 0.5, 1},
        {"mapOption0", "level selection", 1, 1},
    };
    for (const MenuStep& s : steps) {
        click(s.click);
        play(s.state, s.seconds);
        if (s.fullScreenAd) {
            playUntil(
                s.state, [&] { return network().fullScreenAdShowing(); }, 2);
            network().closeFullScreenAd();
            play("after the interstitial", 0.5);
        }
        if (s.ads >= 0) {
            expectAds(s.state, static_cast<size_t>(s.ads));
        }
    }
    click("level0Button");
    playUntil(
        "the level's loading panel", [&] { return fx.rt().activeSceneName() == "1.Gameplay"; }, 20);
    reportFaults();
}

TEST_P(AdClearance, TheCharacterStoreStaysClearOfTheAdsAndInsideTheSafeArea) {
    ASSERT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("CharacterStore"));
    play("the character store", 2);
    reportFaults();
}

TEST_P(AdClearance, TheWalkingLevelsControlsStayClearOfTheBannerAndInsideTheSafeArea) {
    game::keys::SelectedLevel.write(*store, 3);
    ASSERT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    playUntil(
        "the loading screen", [&] { return active("objective"); }, 12);
    click("objectiveOk");
    playUntil(
        "walking", [&] { return active("walkStick") && active("lookPad"); }, 5);
    play("walking", 5);
    expectAds("walking", 1);
    ASSERT_TRUE(active("runButton") && active("jumpButton") && active("fireButton"));
    reportFaults();
}

// The timed level's countdown keeps to the safe area, on a screen whose safe area also stops short
// of the top edge, where the countdown stands.
TEST(TimedLevelDisplay, TheCountdownStaysInsideTheSafeArea) {
    engine::HeadlessOptions options = screenOf(Screen{2340, 1080, true});
    options.safeHeight = 1080 - 40 - 60;
    testing_support::RuntimeFixture fx(CONVOY_ASSETS, options);
    game::registerGameKinds(fx.kinds);
    auto store = engine::SettingsStore::inMemory(fx.rt().log());
    fx.rt().setStore(store.get());
    game::keys::SelectedLevel.write(*store, 5);
    ASSERT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    SceneObject* objective = fx.rt().findById("objective");
    for (int frame = 0; frame < 12 * 60 && !objective->activeInHierarchy(); ++frame) {
        fx.frame();
    }
    fx.rt().findById("objectiveOk")->get<engine::Button>()->onClick.raise();
    fx.frame();
    fx.frame();
    const SceneObject& text = *fx.rt().findById("level5/timerText");
    ASSERT_TRUE(text.activeInHierarchy());
    const ScreenRect area = engine::uiAreaOf(text);
    const ScreenRect safe = fx.rt().model<engine::UiModel>().safeArea();
    EXPECT_TRUE(inside(area, safe)) << describe(area) << " in " << describe(safe);
}

INSTANTIATE_TEST_SUITE_P(Screens, AdClearance,
                         testing::Values(Screen{1280, 720, false}, Screen{1280, 720, true},
                                         Screen{1920, 1080, false}, Screen{1920, 1080, true},
                                         Screen{2340, 1080, false}, Screen{2340, 1080, true}),
                         [](const testing::TestParamInfo<Screen>& info) {
                             return info.param.name();
                         });

} // namespace
