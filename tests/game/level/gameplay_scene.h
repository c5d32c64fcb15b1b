/*
 * Assembles by hand what a gameplay controller needs, so that a test starts from a known state.
 * The constructor writes a build list to a temporary directory, installs an in-memory settings
 * store and loads the empty scene. build() then creates the parts, fills in their references and
 * activates the controller's host last, because activation runs the controller's creation code.
 * The remaining helpers drive frames and input or read state back from the runtime, the store, the
 * ad network and analytics. References and pointers kept here belong to the current runtime, so
 * after restart() a test calls build() again before using them.
 */
#pragma once
// A small gameplay scene built in code around one GameplayScript_Handler: a few level models
// (each with a spawn point and a path on its first child), a three-car convoy, the dialogs and
// buttons the controller switches, the ad facade with its wrapper and analytics object, and, when
// asked, a sound manager and a coin wallet. The build
// list holds "MainMenu" and "1.Gameplay" (both empty files), so the exits can load scenes.

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/input/headless_input.h"
#include "engine/input/input_model.h"
#include "engine/path/path_container.h"
#include "engine/path/path_mover.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_analytics.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/common/StoredKeys.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelModel_Handler.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/Analytics.h"
#include "game/monetisation/Ids.h"
#include "game/monetisation/VantorAdManager.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace gameplay_test {

using engine::Ref;
using engine::SceneObject;
using game::GameplayScript_Handler;
using game::LevelModel_Handler;

// The setters return the object itself, so a test states only what differs from the defaults:
// SceneOptions().withLevels(1).withoutWallet() keeps the 3 second loading screen and the sound
// manager.
struct SceneOptions {
    SceneOptions& withLevels(int n) {
        levels = n;
        return *this;
    }
    SceneOptions& withLoadingTime(float seconds) {
        loadingScreenDisplayTime = seconds;
        return *this;
    }
    // The index in the list is the level number: {0, 0, 4} gives a cutscene of length 4 to level 2
    // only. Levels past the end of the list get none.
    SceneOptions& withCutScenes(std::vector<float> lengths) {
        cutScenes = std::move(lengths);
        return *this;
    }
    SceneOptions& withoutWallet() {
        wallet = false;
        return *this;
    }

    int levels = 3;
    float loadingScreenDisplayTime = 3.0f;
    // Level number → cutscene length; 0 for no cutscene.
    std::vector<float> cutScenes;
    bool sound = true;
    bool wallet = true;
    // Ten entries, although only three levels are built by default. 100 and 110 each occur twice,
    // so an amount alone does not tell which entry it came from.
    std::vector<int> rewards{100, 110, 500, 60, 70, 80, 90, 100, 110, 120};
};

class GameplaySceneTest : public testing::Test {
protected:
    // The runtime fixture is built from the temporary directory's path, so `dir` has to be
    // declared before `fx`. The files are written in the body, after the fixture exists but before
    // loadNow() asks for a scene by name.
    GameplaySceneTest() : fx(dir.path()) {
        dir.write("build.json", R"({"scenes": ["MainMenu", "1.Gameplay"]})");
        dir.write("scenes/MainMenu.json", R"({"objects": []})");
        dir.write("scenes/1.Gameplay.json", R"({"objects": []})");
        game::registerGameKinds(fx.kinds);
        store = engine::SettingsStore::inMemory(fx.rt().log());
        fx.rt().setStore(store.get());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing
        // function, which a constructor does not allow. restart() is a plain void function and can
        // use ASSERT.
        EXPECT_TRUE(fx.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    }

    engine::Runtime& rt() { return fx.rt(); }
    // A fresh run: new runtime, empty store, the empty gameplay scene loaded.
    void restart() {
        // The reset comes first: the runtime was handed a raw pointer to the store, and assigning
        // a new store destroys the old one. The scene files stay in the temporary directory and
        // need no rewriting.
        fx.reset();
        store = engine::SettingsStore::inMemory(rt().log());
        rt().setStore(store.get());
        ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    }
    engine::SettingsStore& settings() { return *store; }

    // Passing false lets the caller add components and fill their fields before a later
    // setActive(true) brings them to life.
    SceneObject& object(const std::string& name, bool active, SceneObject* parent = nullptr) {
        SceneObject& o = rt().createObject(name, parent);
        o.setActive(active);
        return o;
    }

    // Builds the scene and activates the controller (its creation runs now, its start next frame).
    GameplayScript_Handler& build(const SceneOptions& options = {}) {
        // setUpAdsAndAnalytics() may already have built the facade. The check allows either order
        // of calls without a second instance.
        if (!game::AdManager::Instance(rt())) {
            buildFacade();
        }
        if (options.sound) {
            buildSoundManager();
        }
        if (options.wallet) {
            // Inactive while the reward table is filled in, so the wallet wakes with its table in
            // place. Without this block `wallet` is not set.
            SceneObject& w = object("Wallet", false);
            wallet = &w.add<game::StoreScriptHandler>();
            wallet->rewardPerLevels = options.rewards;
            w.setActive(true);
        }
        SceneObject& host = object("Controller", false);
        GameplayScript_Handler& g = host.add<GameplayScript_Handler>();
        controller = refTo(g);
        for (int i = 0; i < options.levels; ++i) {
            const float cutScene =
                static_cast<size_t>(i) < options.cutScenes.size() ? options.cutScenes[i] : 0.0f;
            // Pushed in order of number, so that the index in Levels equals the level number, as
            // model() relies on.
            g.Levels.push_back(buildLevel(i, cutScene).ref());
        }
        buildConvoy(g);
        buildUi(g);
        g.loadingScreenDisplayTime = options.loadingScreenDisplayTime;
        // Last on purpose: the controller's creation code runs inside this call, so levels,
        // convoy, UI references and the loading time must all be set by now.
        host.setActive(true);
        return g;
    }

    // Creates the path object before the spawn point, which makes it child 0 of the level, the
    // place where the path is looked for. The root stays inactive.
    SceneObject& buildLevel(int number, float cutScene) {
        SceneObject& root = object("Level " + std::to_string(number), false);
        SceneObject& track = object("Path", true, &root);
        auto& path = track.add<engine::PathContainer>();
        // A route that turns from +z to +x: 40 straight ahead, a diagonal of about 42.4, then 30
        // across, measured along straight lines between the points.
        path.points = {{0, 0, 0}, {0, 0, 40}, {30, 0, 70}, {60, 0, 70}};
        SceneObject& spawn = object("Spawn", true, &root);
        // Each level has a spawn of its own, so the convoy's position tells which level was used:
        // level 0 gives (0, 0, -5), level 2 gives (20, 0, -5). The 90 degree turn makes a copied
        // rotation visible as well.
        spawn.transform().setPosition({10.0f * static_cast<float>(number), 0.0f, -5.0f});
        spawn.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
        auto& model = root.add<LevelModel_Handler>();
        model.primaryObjective = "Objective " + std::to_string(number);
        model.containsCutScene = cutScene > 0.0f;
        model.cutSceneDuration = cutScene;
        model.spawnPoint = spawn.ref();
        return root;
    }

    // The convoy starts at (100, 0, 100), away from every spawn point buildLevel() makes, so a
    // move to the spawn shows. The cars are active children of an inactive parent and come up with
    // it, at local z 0, -6 and -12.
    void buildConvoy(GameplayScript_Handler& g) {
        SceneObject& convoy = object("Convoy", false);
        convoy.transform().setPosition({100.0f, 0.0f, 100.0f});
        g.Convey = convoy.ref();
        for (int i = 0; i < 3; ++i) {
            SceneObject& car = object("Car " + std::to_string(i), true, &convoy);
            car.transform().setLocalPosition({0.0f, 0.0f, -6.0f * static_cast<float>(i)});
            g.cars.push_back(refTo(car.add<engine::PathMover>()));
        }
    }

    // Dialogs and panels start hidden, while texts, images, the gameplay buttons and the rewarded
    // offer start visible. Tests that look for a switch depend on these starting states.
    void buildUi(GameplayScript_Handler& g) {
        g.loadingScreen = object("LoadingScreen", false).ref();
        g.LoadingImage = refTo(object("LoadingBar", true).add<engine::UiImage>());
        g.LoadingImage->setFillAmount(0.0f);
        g.loading_Text = refTo(object("LoadingText", true).add<engine::Text>());
        g.objDialoug = object("Objective", false).ref();
        g.objText = refTo(object("ObjectiveText", true).add<engine::Text>());
        g.pauseScreen = object("Pause", false).ref();
        g.completeScreen = object("Complete", false).ref();
        g.failedScreen = object("Failed", false).ref();
        g.totalCoinsEarned = refTo(object("Coins", true).add<engine::Text>());
        g.skipCutScene = object("Skip", false).ref();
        g.AdWAitPanel = object("AdWait", false).ref();
        g.rewardedAd = object("RewardedOffer", true).ref();
        g.spinnerImage = refTo(object("Spinner", true).add<engine::UiImage>());
        for (int i = 0; i < 2; ++i) {
            g.gpButtons.push_back(object("Button " + std::to_string(i), true).ref());
        }
        g.Environment = object("Environment", false).ref();
        g.AUDIO = object("Audio", false).ref();
        auto& animator = object("Shoot", true).add<engine::Animator>();
        // The object is active but the component is off, so a test has to look at the animator's
        // enabled flag and not at the object.
        animator.setEnabled(false);
        g.SHOOT = refTo(animator);
        g.Googles = object("Goggles", false).ref();
        g.gun = object("Gun", true).ref();
        g.forward_Transform = object("Forward", true).ref();
        // The two points share a height and differ in z, 2 against -1, so a test can tell which of
        // them was used.
        g.forward_Transform->transform().setPosition({0.0f, 1.0f, 2.0f});
        g.backward_Transform = object("Backward", true).ref();
        g.backward_Transform->transform().setPosition({0.0f, 1.0f, -1.0f});
    }

    // Facade and wrapper refer to each other, so all components are added first and linked
    // afterwards. The root stays inactive until the links and the unit ids are set.
    void buildFacade() {
        SceneObject& root = object("AdManager", false);
        auto& facade = root.add<game::AdManager>();
        auto& wrapper = root.add<game::VantorAdManager>();
        auto& ids = root.add<game::Ids>();
        auto& analytics = root.add<game::Analytics>();
        facade.VantorAdManager = refTo(wrapper);
        facade.VantorAnalytics = refTo(analytics);
        wrapper.Ids = refTo(ids);
        wrapper.AdManager = refTo(facade);
        wrapper.Analytics = refTo(analytics);
        // Distinct units, so that each banner can be seen on its own.
        ids.Applovin_Intertial_adUnitId = "interstitial";
        ids.Applovin_MainMenu_Banner_adUnitId = "main-menu-banner";
        ids.Applovin_GamePlay_Banner_adUnitId = "gameplay-banner";
        ids.Applovin_Mrec_adUnitId = "mrec";
        ids.AppOpen_adUnitId = "app-open";
        ids.Applovin_Rewarded_adUnitId = "rewarded";
        root.setActive(true);
    }

    // Stores consent and runs the ad and analytics set-up, as the splash does, until analytics is
    // ready and the first full-screen ads have loaded.
    void setUpAdsAndAnalytics() {
        if (!game::AdManager::Instance(rt())) {
            buildFacade();
        }
        game::AdManager& facade = *game::AdManager::Instance(rt());
        // The consent is in the store before Initialized() is called, so the set-up finds it
        // there.
        settings().setInt("PrivacyPolicy", 1);
        facade.Initialized();
        // Gives up after 1200 frames, 20 seconds at 60 frames a second, so a set-up that stalls
        // fails the test instead of hanging it.
        for (int i = 0; i < 20 * 60 && !facade.firebaseLoaded; ++i) {
            fx.frame();
        }
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(facade.firebaseLoaded);
        fx.advance(5.0);
    }
    engine::LocalAdNetwork& network() {
        // Casting to a reference throws std::bad_cast if the runtime holds another kind of ad
        // network.
        return dynamic_cast<engine::LocalAdNetwork&>(rt().model<engine::AdNetwork>());
    }
    engine::LocalAnalytics& analytics() {
        return dynamic_cast<engine::LocalAnalytics&>(rt().model<engine::AnalyticsService>());
    }
    // The analytics events queued since the test began, oldest first.
    std::vector<std::string> queuedEvents() {
        std::vector<std::string> names;
        for (const engine::QueuedEvent& e : analytics().queue().events()) {
            names.push_back(e.name);
        }
        return names;
    }
    // The format of the full-screen ad that is up, or none.
    bool interstitialShowing() {
        // No ad showing and a full-screen ad of another format both give false.
        const engine::AdUnitState* ad = network().showingAd();
        return ad != nullptr && ad->format == engine::AdFormat::Interstitial;
    }
    // Which of the banners and the medium rectangle are on screen.
    struct AdViews {
        // The three flags are compared as a whole, so one check also catches a view that should
        // have been hidden.
        bool mainMenuBanner = false;
        bool gameplayBanner = false;
        bool mrec = false;
        bool operator==(const AdViews&) const = default;
        // gtest finds this by argument-dependent lookup and uses it to print the flags when a
        // comparison fails.
        friend void PrintTo(const AdViews& v, std::ostream* os) {
            *os << "{mainMenuBanner " << v.mainMenuBanner << ", gameplayBanner " << v.gameplayBanner
                << ", mrec " << v.mrec << "}";
        }
    };
    // Takes the unit ids from the facade's own component, so the facade must exist. A unit the
    // network does not know counts as not visible.
    AdViews adViews() {
        const game::Ids& ids = *game::AdManager::Instance(rt())->VantorAdManager->Ids;
        const auto visible = [&](engine::AdFormat format, const std::string& id) {
            const engine::AdUnitState* unit = network().find(format, id);
            return unit != nullptr && unit->visible;
        };
        return {visible(engine::AdFormat::Banner, ids.Applovin_MainMenu_Banner_adUnitId),
                visible(engine::AdFormat::Banner, ids.Applovin_GamePlay_Banner_adUnitId),
                visible(engine::AdFormat::MediumRectangle, ids.Applovin_Mrec_adUnitId)};
    }

    void buildSoundManager() {
        SceneObject& root = object("SoundManager", false);
        sound = &root.add<game::SoundManager>();
        // Sources are children of the manager's root and become active together with it.
        const auto source = [&](const char* name) {
            return refTo(object(name, true, &root).add<engine::AudioSource>());
        };
        sound->musicSource = source("Music");
        sound->sfxSource = source("Sfx");
        sound->levelFail_CompleteSource = source("Jingle");
        // The five clip names differ, so the clip on a source tells which sound was chosen.
        sound->mainMenuSound = clip("MenuTrack");
        sound->gamePlaySound = clip("GameplayTrack");
        sound->buttonClick = clip("Click");
        sound->levelComplete = clip("Complete");
        sound->levelFailed = clip("Failed");
        root.setActive(true);
    }

    engine::AssetRef<engine::AudioClip> clip(const char* name) {
        return engine::AssetRef<engine::AudioClip>(rt().assets().find<engine::AudioClip>(name));
    }

    // Press and release are queued together and taken up by one frame, so the key is not left held
    // down for later frames. That frame has already run when this returns.
    void pressEscape() {
        auto& input =
            dynamic_cast<engine::HeadlessInput&>(rt().model<engine::InputModel>().backend());
        input.queue(engine::InputEvent::keyDown(engine::kBackKey));
        input.queue(engine::InputEvent::keyUp(engine::kBackKey));
        fx.frame();
    }

    float timeScale() { return rt().clock().timeScale(); }
    bool active(const Ref<SceneObject>& o) { return o->activeInHierarchy(); }
    // Needs build() first. A level number outside the list throws from at().
    LevelModel_Handler& model(int level) {
        return *controller->Levels.at(static_cast<size_t>(level))->get<LevelModel_Handler>();
    }
    // Reads the settings store and not the controller, so it shows what was really saved.
    int stored(const game::IntKey& key) { return key.read(settings()); }

    testing_support::TempDir dir;
    testing_support::RuntimeFixture fx;
    std::unique_ptr<engine::SettingsStore> store;
    Ref<GameplayScript_Handler> controller;
    game::SoundManager* sound = nullptr;
    game::StoreScriptHandler* wallet = nullptr;
};

} // namespace gameplay_test
