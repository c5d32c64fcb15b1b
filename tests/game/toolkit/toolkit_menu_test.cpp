// The template main menu on the shipped "ToolKit_MainMenu" scene: the chain of choice screens and
// its keys, one screen at a time, the garage, the settings rows and sliders, and the web links.

#include "engine/data/scene_file_loader.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/toolkit/ToolKit_Garage.h"
#include "game/toolkit/ToolKit_Main_Menu.h"
#include "game/toolkit/ToolKit_Quality.h"
#include "game/toolkit/ToolKit_Slider_Value.h"
#include "tests/game/monetisation/game_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using game_testing::GameRun;
using testing::ElementsAre;
using testing_support::TempDir;

namespace {

// The order matters: visibleScreens reports in this order, and the ids must match those in the
// scene file, spelling included.
const std::vector<std::string> kScreens = {"mainPanel",        "settings",     "exitPanel",
                                           "modePanel",        "weatherPanel", "enviormentPanel",
                                           "difficulityPanel", "garagePanel"};

// One start of the game with the shipped menu scene loaded and one frame run, so that its
// components have started before a test touches them. Two of these on the same directory, one
// after the other, act as two starts on one device.
struct TemplateMenu {
    explicit TemplateMenu(const TempDir& dir) : run(std::make_unique<GameRun>(dir.path())) {
        EXPECT_TRUE(run->rt().model<engine::SceneFileLoader>().loadNow("ToolKit_MainMenu"));
        run->frame();
    }

    engine::SceneObject& object(const std::string& id) {
        engine::SceneObject* o = run->rt().findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    bool shown(const std::string& id) { return object(id).activeInHierarchy(); }
    // Raises the button's event directly, with no pointer input, so layout and hit testing play no
    // part. The frame afterwards lets the effects of the click take hold before a test looks at
    // the screens.
    void click(const std::string& id) {
        object(id).get<engine::Button>()->onClick.raise();
        run->frame();
    }
    // Returns every screen that is showing and not just the first, so a comparison with a single
    // id also proves that the other seven are hidden.
    std::vector<std::string> visibleScreens() {
        std::vector<std::string> visible;
        for (const std::string& id : kScreens) {
            if (shown(id)) {
                visible.push_back(id);
            }
        }
        return visible;
    }
    // Builds ids such as "quality2Highlight" from the row name and the index. The count must not
    // exceed the options the scene has, as a missing id fails the test.
    std::vector<bool> highlights(const std::string& row, int count) {
        std::vector<bool> lit;
        for (int i = 0; i < count; ++i) {
            lit.push_back(shown(row + std::to_string(i) + "Highlight"));
        }
        return lit;
    }
    // -1 marks a key that was never written, which keeps it apart from a stored choice of 0.
    int stored(const char* key) { return run->store().getInt(key, -1); }
    engine::DeviceServices& device() { return run->rt().model<engine::DeviceServices>(); }

    std::unique_ptr<GameRun> run;
};

} // namespace

// [SECTION] Choice screens

TEST(ToolKitMainMenu, TheChoicesAreStoredUnderTheirKeysOneScreenAtATimeAndBackingOutKeepsThem) {
    TempDir dir;
    TemplateMenu m(dir);
    EXPECT_THAT(m.visibleScreens(), ElementsAre("mainPanel"));
    // A button to click and the one screen that must be showing after it.
    struct Step {
        std::string button;
        std::string screen;
    };
    struct Way {
        const char* name;
        std::vector<Step> steps;
    };
    // Both ways run on the same menu without a reload, so their order counts: the second starts on
    // the garage screen where the first ended.
    const Way ways[] = {
        {"forward through the choices",
         {
             {"play", "modePanel"},
             {"modePanel2", "weatherPanel"},
             {"weatherPanel0", "enviormentPanel"},
             {"enviormentPanel1", "difficulityPanel"},
             {"difficulityPanel3", "garagePanel"},
         }},
        {"back out, then into settings and exit and out again",
         {
             {"garageBack", "difficulityPanel"},
             {"difficulityPanelBack", "enviormentPanel"},
             {"enviormentPanelBack", "weatherPanel"},
             {"weatherPanelBack", "modePanel"},
             {"modePanelBack", "mainPanel"},
             {"settingsButton", "settings"},
             {"settingsBack", "mainPanel"},
             {"exit", "exitPanel"},
             {"exitNo", "mainPanel"},
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const Step& step : way.steps) {
            m.click(step.button);
            EXPECT_THAT(m.visibleScreens(), ElementsAre(step.screen)) << step.button;
        }
        // The digit at the end of each button's id is the value stored: modePanel2 gives Mode 2
        // and weatherPanel0 gives Weather 0. The checks run after each way, so the second pass
        // shows that the back buttons, settings and exit leave all four alone.
        EXPECT_EQ(m.stored("Mode"), 2);
        EXPECT_EQ(m.stored("Weather"), 0);
        EXPECT_EQ(m.stored("Enviorment"), 1);
        EXPECT_EQ(m.stored("Difficulity"), 3);
    }
    // The first way out of the exit screen was exitNo, which must not have asked the game to quit;
    // only exitYes does.
    EXPECT_FALSE(m.run->rt().quitRequested());
    m.click("exit");
    m.click("exitYes");
    EXPECT_TRUE(m.run->rt().quitRequested());
}

TEST(ToolKitMainMenu, TheGarageShowsTheCurrentCharacterAloneWhileItIsShownAndBrowsesRound) {
    TempDir dir;
    TemplateMenu m(dir);
    auto& garage = *m.object("garagePanel").get<game::ToolKit_Garage>();
    // Stops the test here if the list is too short, because the code below reads its first entry
    // and compares the lights of three characters.
    ASSERT_GE(garage.ToolKit_Gararge_Characters.size(), 3U);
    // Asks for activeInHierarchy, so a character also counts as dark when something above it in
    // the scene is switched off.
    const auto characters = [&] {
        std::vector<bool> lit;
        for (const auto& c : garage.ToolKit_Gararge_Characters) {
            lit.push_back(c.ToolKit_Character_Object->activeInHierarchy());
        }
        return lit;
    };
    const auto name = [&] { return m.object("garageName").get<engine::Text>()->text; };
    EXPECT_THAT(characters(), ElementsAre(false, false, false));
    // The garage is reached through the whole chain of choices, as a player would reach it, and
    // not by switching its panel on.
    for (const char* b :
         {"play", "modePanel0", "weatherPanel0", "enviormentPanel0", "difficulityPanel0"}) {
        m.click(b);
    }
    EXPECT_THAT(characters(), ElementsAre(true, false, false));
    EXPECT_EQ(name(), garage.ToolKit_Gararge_Characters[0].ToolKit_Character_Name);
    // Browsing wraps at both ends: with three characters, previous from 0 goes to 2, and the two
    // next clicks then go from 2 to 0 and on to 1.
    m.click("garagePrevious");
    EXPECT_THAT(characters(), ElementsAre(false, false, true));
    m.click("garageNext");
    m.click("garageNext");
    EXPECT_THAT(characters(), ElementsAre(false, true, false));
    EXPECT_EQ(garage.ToolKit_Gararge_Characters_Index, 1);
    // Leaving hides the character but keeps the index at 1, so coming back through the difficulty
    // screen lights the second character and not the first.
    m.click("garageBack");
    EXPECT_THAT(characters(), ElementsAre(false, false, false));
    m.click("difficulityPanel0");
    EXPECT_THAT(characters(), ElementsAre(false, true, false)) << "back to the same character";
}

TEST(ToolKitMainMenu, TheWebLinksGoThroughTheDeviceOpenerWhichOpensOnlyWebAddresses) {
    TempDir dir;
    TemplateMenu m(dir);
    auto& menu = *m.object("menu").get<game::ToolKit_Main_Menu>();
    m.click("rateUs");
    // The address is taken from the component and not written out here, so the check follows
    // whatever the scene file holds.
    EXPECT_EQ(m.run->countTraced("open_url", "url", menu.toolKit_Main_Menu_Rate_Us_URL), 1);
    menu.toolKit_Main_Menu_More_Games_URL = "";
    menu.toolKit_Main_Menu_Privacy_Policy_URL = "file:///etc/passwd; rm -rf ~";
    m.click("moreGames");
    m.click("privacy");
    // The one line counted is the earlier rateUs click; a refused address leaves a log line but no
    // open_url trace.
    EXPECT_EQ(m.run->countTraced("open_url"), 1) << "nothing else opened";
    EXPECT_EQ(m.run->logs().count("open address refused"), 1) << "the empty address is no line";
}

// [SECTION] Settings

TEST(ToolKitSettings, AQualityOptionIsStoredAppliedAndHighlightedAlone) {
    TempDir dir;
    {
        // The inner block ends the first run before the second opens the same directory, so the
        // second can learn the choices only from what was stored.
        TemplateMenu m(dir);
        m.click("settingsButton");
        EXPECT_EQ(m.device().qualityLevel(), 0) << "nothing stored: level 0";
        EXPECT_THAT(m.highlights("quality", 4), ElementsAre(true, false, false, false));
        m.click("quality2");
        EXPECT_EQ(m.stored("Quality"), 2);
        EXPECT_EQ(m.device().qualityLevel(), 2);
        EXPECT_THAT(m.highlights("quality", 4), ElementsAre(false, false, true, false));
        m.click("controls1");
        EXPECT_EQ(m.stored("Controls"), 1);
        EXPECT_THAT(m.highlights("controls", 3), ElementsAre(false, true, false));
        // The controls click chose option 1, so a level still at 2 shows that the rows share their
        // highlighting but not the effect on the device.
        EXPECT_EQ(m.device().qualityLevel(), 2) << "the controls row sets no quality";
    }
    TemplateMenu m(dir);
    m.click("settingsButton");
    EXPECT_EQ(m.device().qualityLevel(), 2);
    EXPECT_THAT(m.highlights("quality", 4), ElementsAre(false, false, true, false));
    EXPECT_THAT(m.highlights("controls", 3), ElementsAre(false, true, false));
}

TEST(ToolKitSettings, AnIndexOutsideTheRowLightsNothingAndLeavesTheQualityLevel) {
    TempDir dir;
    TemplateMenu m(dir);
    m.click("settingsButton");
    auto& quality = *m.object("settings").get<game::ToolKit_Quality>();
    // Option 1 is chosen first, so the loop has a lit highlight to see go dark and a level other
    // than the default 0 to see kept.
    quality.ToolKit_Quality_Settings_Menu_Quality_Set_Btn(1);
    // A row of 4 has the indices 0 to 3, so 4 is the first one past the end and -1 the first one
    // before the start.
    for (const int outside : {4, -1, 99}) {
        // Cleared on each pass, so the count of 1 below belongs to this index alone.
        m.run->logs().clear();
        quality.ToolKit_Quality_Settings_Menu_Quality_Check(outside);
        EXPECT_EQ(m.device().qualityLevel(), 1) << outside;
        EXPECT_THAT(m.highlights("quality", 4), ElementsAre(false, false, false, false)) << outside;
        EXPECT_EQ(m.run->logs().count("is not an option of its row of 4"), 1) << outside;
    }
}

TEST(ToolKitSettings, TheMusicSliderStoresItsValueAndShowsItAndTheNextStartPutsItBack) {
    TempDir dir;
    {
        TemplateMenu m(dir);
        m.click("settingsButton");
        EXPECT_EQ(m.object("musicValue").get<engine::Text>()->text, "") << "start writes no label";
        // Setting the slider is enough: the scene connects its change to the component, which
        // writes the store and the label. 0.25 has an exact float form, so the comparisons need no
        // tolerance.
        m.object("musicSlider").get<engine::Slider>()->setValue(0.25F);
        EXPECT_EQ(m.run->store().getFloat("Music", -1.0F), 0.25F);
        EXPECT_EQ(m.object("musicValue").get<engine::Text>()->text, "0.25");
        // Only the music key is written, which is why the sound slider still stands at 0 in the
        // second run.
        EXPECT_FALSE(m.run->store().typeOf("Sound").has_value());
    }
    TemplateMenu m(dir);
    m.click("settingsButton");
    EXPECT_EQ(m.object("musicSlider").get<engine::Slider>()->value(), 0.25F);
    EXPECT_EQ(m.object("musicValue").get<engine::Text>()->text, "");
    EXPECT_EQ(m.object("soundSlider").get<engine::Slider>()->value(), 0.0F);
}

TEST(ToolKitSettings, ASliderWithBothFlagsStoresBothAndShowsTheSoundWithNeitherOnlyItsLabel) {
    struct Case {
        bool music;
        bool sound;
        float shownAtStart;
        float musicAfter;
        float soundAfter;
    };
    // With both flags the slider starts at the sound's 0.7, and a change to 0.5 overwrites both
    // keys. With neither it starts at 0, and the stored 0.3 and 0.7 stay as they were while the
    // label still changes.
    for (const Case c :
         {Case{true, true, 0.7F, 0.5F, 0.5F}, Case{false, false, 0.0F, 0.3F, 0.7F}}) {
        TempDir dir;
        GameRun run(dir.path());
        // The two stored values differ so that the slider's starting position tells which key it
        // was read from.
        run.store().setFloat("Music", 0.3F);
        run.store().setFloat("Sound", 0.7F);
        auto& object = run.rt().createObject("Slider");
        auto& slider = object.add<engine::Slider>();
        auto& label = run.rt().createObject("Label").add<engine::Text>();
        auto& value = object.add<game::ToolKit_Slider_Value>();
        value.isMusic = c.music;
        value.isSound = c.sound;
        value.toolKit_Slider_Value_Slider = engine::refTo(slider);
        value.toolKit_Slider_Value_Text = engine::refTo(label);
        // The flags and references are set before this frame, since the component reads them when
        // it starts.
        run.frame();
        EXPECT_EQ(slider.value(), c.shownAtStart);
        slider.setValue(0.5F);
        // Nothing connects this hand-built slider to the component, as the scene file does for the
        // shipped ones, so the handler is called directly.
        value.ToolKit_Slider_Value_Change_Value();
        EXPECT_EQ(label.text, "0.5");
        EXPECT_EQ(run.store().getFloat("Music"), c.musicAfter);
        EXPECT_EQ(run.store().getFloat("Sound"), c.soundAfter);
    }
}

TEST(ToolKitSettings, TheSliderLabelIsTheShortestTextThatReadsBack) {
    EXPECT_EQ(game::sliderLabel(0.25F), "0.25");
    // The float nearest to 0.1 is about 0.1000000015, but "0.1" already reads back as that same
    // float, so no further digits are shown. Whole values such as 1 get no decimal point for the
    // same reason.
    EXPECT_EQ(game::sliderLabel(0.1F), "0.1");
    EXPECT_EQ(game::sliderLabel(1.0F), "1");
    EXPECT_EQ(game::sliderLabel(0.0F), "0");
}
