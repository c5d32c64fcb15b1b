// The sound manager: music switching on its own source, the click and the jingles on theirs, the
// stored volumes, and one manager per run across scene loads.

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "game/frontend/SoundManager.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

using game::SoundManager;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

// A sound manager with its three sources as children; the sources are set to start on their
// own and with the wrong loop flags, which the manager puts right.
std::string soundScene(const std::string& menuTrack) {
    // The text is split around menuTrack, so two scenes can be made that differ in the menu clip
    // alone. References of the form "#music:AudioSource" tie the manager's fields to the child
    // objects below it. The music child carries the gameplay clip and the click child a looping
    // one, both with playOnCreate, so an unwanted start would leave a trace in the audio record.
    return R"({"objects": [
        {"id": "sound", "name": "SoundManager", "components": [
            {"kind": "SoundManager", "mainMenuSound": "@clip/)" +
           menuTrack + R"(", "gamePlaySound": "@clip/GameplayMusic",
             "buttonClick": "@clip/ButtonClick", "levelFailed": "@clip/LevelFailed",
             "levelComplete": "@clip/LevelComplete", "musicSource": "#music:AudioSource",
             "sfxSource": "#sfx:AudioSource", "levelFail_CompleteSource": "#jingle:AudioSource"}],
         "children": [
            {"id": "music", "name": "Music", "components": [
                {"kind": "AudioSource", "clip": "@clip/GameplayMusic", "playOnCreate": true}]},
            {"id": "sfx", "name": "Click", "components": [
                {"kind": "AudioSource", "clip": "@clip/ButtonClick", "loop": true,
                 "playOnCreate": true}]},
            {"id": "jingle", "name": "Jingle", "components": [
                {"kind": "AudioSource", "loop": true}]}]}
    ]})";
}

// Runs the tests on a temporary project of scene and clip files. MainMenu and 1.Gameplay hold the
// same manager set-up but different menu tracks, which lets a test tell from the playing clip
// which scene's manager is in charge.
class SoundManagerTest : public testing::Test {
protected:
    // The runtime is built on the directory's path, so dir has to stay declared before f. The
    // files are written and the component kinds registered here, before a test loads a scene that
    // needs them.
    SoundManagerTest() : f(dir.path()) {
        dir.write("build.json", R"({"scenes": ["MainMenu", "1.Gameplay", "Controls"]})");
        dir.write("clips.json", R"({"clips": {
            "MainMenuMusic": {"length": 90}, "OtherMenuMusic": {"length": 60},
            "GameplayMusic": {"length": 120}, "ButtonClick": {"length": 0.15},
            "LevelComplete": {"length": 2.5}, "LevelFailed": {"length": 2}}})");
        dir.write("scenes/MainMenu.json", soundScene("MainMenuMusic"));
        dir.write("scenes/1.Gameplay.json", soundScene("OtherMenuMusic"));
        game::registerWalletAndSoundKinds(f.kinds);
        store = engine::SettingsStore::inMemory(f.rt().log());
        // The runtime gets a bare pointer; ownership stays with the fixture's store member,
        // through which tests write values before calling the manager.
        f.rt().setStore(store.get());
    }
    // Loads MainMenu on the first call if no manager exists yet, and runs one frame; later calls
    // return the one already there. A test that wants another scene must load it before calling
    // this or music(), sfx() or jingle(), which all go through here.
    SoundManager& manager() {
        if (SoundManager::soundManager(f.rt()) == nullptr) {
            EXPECT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("MainMenu"));
            f.frame();
        }
        return *SoundManager::soundManager(f.rt());
    }
    engine::AudioSource& music() { return *manager().musicSource; }
    engine::AudioSource& sfx() { return *manager().sfxSource; }
    engine::AudioSource& jingle() { return *manager().levelFail_CompleteSource; }
    // Gives no value for a source without a playing clip, so comparing the result with a clip name
    // fails cleanly on silence instead of following a null pointer.
    std::optional<std::string> playing(const engine::AudioSource& source) {
        if (source.playingClip() == nullptr) {
            return std::nullopt;
        }
        return source.playingClip()->name();
    }
    // Asks the headless backend for the volume of the source's voice rather than reading the
    // source's volume field, so a volume that was set but did not reach the output is noticed.
    float heard(const engine::AudioSource& source) {
        return engine::headlessAudio(f.rt()).heardVolume(source.voice());
    }
    double now() { return f.rt().clock().realTime(); }

    TempDir dir;
    RuntimeFixture f;
    std::unique_ptr<engine::SettingsStore> store;
};

TEST_F(SoundManagerTest, OnCreationNoSourcePlaysOnItsOwnAndOnlyTheMusicLoops) {
    manager();
    f.frames(3);
    EXPECT_FALSE(music().isPlaying());
    EXPECT_FALSE(sfx().isPlaying());
    EXPECT_FALSE(jingle().isPlaying());
    EXPECT_TRUE(music().loop);
    EXPECT_FALSE(sfx().loop);
    EXPECT_FALSE(jingle().loop);
    // An empty record is stronger than the three checks above: it also rules out a source that
    // started and was stopped again before the frames ended.
    EXPECT_TRUE(engine::headlessAudio(f.rt()).record().empty());
}

TEST_F(SoundManagerTest, TheJingleKeepsPlayingWhenTheGameplayTrackRestartsSilent) {
    manager().playGameplaySounds(0.45f);
    f.advance(10.0);
    // No frame runs between this reading and the restart, so startedAt must equal it exactly. A
    // track that merely had its volume changed would still report a start 10 s earlier.
    const double end = now();

    // Completing a level.
    manager().playLevelCompleteSound();
    manager().playGameplaySounds(0.0f);
    f.frame();
    EXPECT_EQ(playing(jingle()), "LevelComplete");
    EXPECT_EQ(playing(music()), "GameplayMusic");
    EXPECT_DOUBLE_EQ(music().startedAt(), end) << "the track restarts from its beginning";
    EXPECT_EQ(heard(music()), 0.0f);
    EXPECT_EQ(heard(jingle()), 1.0f);

    // LevelComplete lasts 2.5 s. One frame and 2 s after its start it must still sound; another
    // second takes it past its end, where a source left looping would still be playing.
    f.advance(2.0);
    EXPECT_EQ(playing(jingle()), "LevelComplete") << "the music change does not cut it";
    f.advance(1.0);
    EXPECT_FALSE(jingle().isPlaying()) << "a jingle plays once";
    EXPECT_EQ(playing(music()), "GameplayMusic") << "the silent track goes on";

    // Back in play the track comes back audible, from its start.
    manager().playGameplaySounds(0.45f);
    f.frame();
    EXPECT_FLOAT_EQ(heard(music()), 0.45f);

    manager().playLevelFailedSound();
    manager().playGameplaySounds(0.0f);
    f.frame();
    EXPECT_EQ(playing(jingle()), "LevelFailed");
}

TEST_F(SoundManagerTest, EnteringTheMenuRestartsTheMenuTrackAtFullVolumeEvenWhenPlaying) {
    manager().playMainMenuSounds(1.0f);
    f.advance(5.0);
    // Read just before the second call. If the call were skipped because the track already plays,
    // startedAt would stay 5 s behind this value.
    const double again = now();
    manager().playMainMenuSounds(1.0f);
    f.frame();
    EXPECT_EQ(playing(music()), "MainMenuMusic");
    EXPECT_DOUBLE_EQ(music().startedAt(), again);
    EXPECT_EQ(heard(music()), 1.0f);

    // Level 0 plays the menu track silent; the next menu entry brings it back at 1.0.
    manager().playMainMenuSounds(0.0f);
    f.frame();
    EXPECT_EQ(playing(music()), "MainMenuMusic");
    EXPECT_EQ(heard(music()), 0.0f);
    manager().playMainMenuSounds(1.0f);
    f.frame();
    EXPECT_EQ(heard(music()), 1.0f);

    // The forms without a volume keep the one in force.
    manager().playMainMenuSounds(0.3f);
    manager().playGameplaySounds();
    f.frame();
    EXPECT_EQ(playing(music()), "GameplayMusic");
    EXPECT_FLOAT_EQ(heard(music()), 0.3f);
}

TEST_F(SoundManagerTest, ASecondClickCutsTheFirstAndLeavesTheMusicAndJingleAlone) {
    manager().playMainMenuSounds(1.0f);
    manager().playLevelFailedSound();
    f.frame();
    manager().playButtonClickSound();
    // The click lasts 0.15 s, so after 0.05 s the first one is still sounding when the second is
    // asked for. The second must take over the source, which its start time shows.
    f.advance(0.05);
    const double second = now();
    manager().playButtonClickSound();
    f.frame();
    EXPECT_DOUBLE_EQ(sfx().startedAt(), second);
    EXPECT_EQ(playing(sfx()), "ButtonClick");
    EXPECT_EQ(playing(music()), "MainMenuMusic");
    EXPECT_EQ(playing(jingle()), "LevelFailed");
    // With the frame before it, this passes the 0.15 s of the second click. The scene file sets
    // loop on this source, so silence here also shows that the manager cleared the flag.
    f.advance(0.2);
    EXPECT_FALSE(sfx().isPlaying());
}

TEST_F(SoundManagerTest, AnEmptyClipLeavesItsSourceSilentWithoutAMessage) {
    // The first call puts a real click on the source. No time passes before the second call, so
    // the click would still be sounding one frame later if a call with an empty clip left the
    // source as it was.
    manager().playButtonClickSound();
    manager().buttonClick = {};
    // Drops whatever loading the scene may have logged, so that the check below covers the second
    // call alone.
    f.logs().clear();
    manager().playButtonClickSound();
    f.frame();
    EXPECT_FALSE(sfx().isPlaying());
    EXPECT_TRUE(f.logs().lines().empty());
}

TEST_F(SoundManagerTest, TheClickAndMasterVolumesComeFromTheStoreAtFullWhenAbsent) {
    struct Case {
        std::optional<float> stored;
        float volume;
    };
    // The stored 0 matters beside the missing value: code that took zero for "not set" would
    // answer 1.0 in the last case.
    const Case cases[] = {{std::nullopt, 1.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        // A runtime of its own per case, over the files the fixture wrote, gives each case a fresh
        // manager and an empty store.
        RuntimeFixture run(dir.path());
        game::registerWalletAndSoundKinds(run.kinds);
        auto settings = engine::SettingsStore::inMemory(run.rt().log());
        run.rt().setStore(settings.get());
        if (c.stored) {
            settings->setFloat("SFXVol", *c.stored);
            settings->setFloat("Vol", *c.stored);
        }
        ASSERT_TRUE(run.rt().model<engine::SceneFileLoader>().loadNow("MainMenu"));
        SoundManager& sound = *SoundManager::soundManager(run.rt());
        // 0.5 matches none of the expected volumes, so the listener check passes only if
        // changeVolume really sets the value.
        run.rt().model<engine::AudioSystem>().setListenerVolume(0.5f);
        sound.sfxVolume();
        sound.changeVolume();
        EXPECT_EQ(sound.sfxSource->volume, c.volume);
        EXPECT_EQ(run.rt().model<engine::AudioSystem>().listenerVolume(), c.volume);
    }
}

TEST_F(SoundManagerTest, ControlsOfASceneCallTheOperationsWithoutAVolumeByName) {
    dir.write("scenes/Controls.json", R"({"objects": [
        {"id": "sound", "name": "SoundManager", "components": [
            {"kind": "SoundManager", "mainMenuSound": "@clip/MainMenuMusic",
             "gamePlaySound": "@clip/GameplayMusic", "musicSource": "#music:AudioSource",
             "sfxSource": "#sfx:AudioSource", "levelFail_CompleteSource": "#music:AudioSource"}],
         "children": [
            {"id": "music", "name": "Music", "components": [{"kind": "AudioSource"}]},
            {"id": "sfx", "name": "Click", "components": [{"kind": "AudioSource"}]}]},
        {"id": "settings", "name": "Settings", "components": [{"kind": "Button", "onClick": [
            {"target": "#sound:SoundManager", "call": "sfxVolume"},
            {"target": "#sound:SoundManager", "call": "changeVolume"}]}]},
        {"id": "menuTrack", "name": "MenuTrack", "components": [{"kind": "Button", "onClick": [
            {"target": "#sound:SoundManager", "call": "playMainMenuSounds"}]}]},
        {"id": "gameTrack", "name": "GameTrack", "components": [{"kind": "Button", "onClick": [
            {"target": "#sound:SoundManager", "call": "playGameplaySounds"}]}]}
    ]})");
    // The two values differ, so reading the wrong key or writing to the wrong target would show:
    // SFXVol belongs to the click source, Vol to the listener.
    store->setFloat("SFXVol", 0.5f);
    store->setFloat("Vol", 0.25f);
    // Loaded before the first use of sfx() or music(), so those helpers find this scene's manager
    // and do not load MainMenu.
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Controls"));
    // Raises the button's event directly, without pointer input, so the test covers the lookup of
    // the operation by its name in the scene file.
    const auto click = [&](const char* id) {
        f.rt().findById(id)->get<engine::Button>()->onClick.raise();
    };

    click("settings");
    EXPECT_EQ(sfx().volume, 0.5f);
    EXPECT_EQ(f.rt().model<engine::AudioSystem>().listenerVolume(), 0.25f);
    music().volume = 0.4f;
    click("gameTrack");
    EXPECT_EQ(playing(music()), "GameplayMusic");
    click("menuTrack");
    EXPECT_EQ(playing(music()), "MainMenuMusic");
    EXPECT_EQ(music().volume, 0.4f) << "the forms for controls keep the music volume";
    // The message is built only when the expectation fails, that is when at least one line exists,
    // so front() is not called on an empty list.
    EXPECT_TRUE(f.logs().lines().empty()) << f.logs().lines().front().text;
}

TEST_F(SoundManagerTest, ASecondManagerDestroysItselfAndTheFirstOnesClipsStay) {
    // The reference is kept across the scene load below, which is valid because the first manager
    // and its sources survive it.
    SoundManager& first = manager();
    first.playMainMenuSounds(1.0f);
    f.rt().loadScene("1.Gameplay");
    f.frames(2);
    ASSERT_EQ(f.rt().activeSceneName(), "1.Gameplay");
    EXPECT_EQ(SoundManager::soundManager(f.rt()), &first);
    EXPECT_EQ(f.rt().findAll<SoundManager>().size(), 1U);
    // Each scene brings three sources, so six would mean that the second manager went without its
    // children.
    EXPECT_EQ(f.rt().findAll<engine::AudioSource>().size(), 3U)
        << "the copy's sources went with it";
    EXPECT_EQ(playing(music()), "MainMenuMusic") << "the music plays on across the load";
    // The single entry is the start asked for above. The new scene's music and click sources have
    // playOnCreate set, so a late removal of the copy would add entries.
    EXPECT_EQ(engine::headlessAudio(f.rt()).record().size(), 1U)
        << "the copy's sources never started on their own";

    // The second scene names OtherMenuMusic as its menu track, so that clip would play here if the
    // copy had handed over its fields.
    first.playMainMenuSounds(1.0f);
    EXPECT_EQ(playing(music()), "MainMenuMusic") << "the first one's clips, not the copy's";
}

} // namespace
