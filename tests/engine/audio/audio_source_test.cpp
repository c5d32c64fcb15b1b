// Audio sources, one-shots, the listener volume and the clip list, on the headless backend.

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

// Runs AudioSource components against a headless audio backend and compares what a source reports
// with what its backend voice holds. A source plays one clip plus any number of one-shots on a
// single voice, and the tests move time with advance() or frame() before asking what still plays.
// The first fixture makes clips and sources in code; the second loads them from JSON files in a
// temporary folder, so clip lists, playing on create and scene events go through the real loader.
// Timings sit clearly to either side of a clip's length, and this constant is the tolerance for
// start times.
constexpr double kFrame = 1.0 / 60.0;

class AudioSourceTest : public testing::Test {
protected:
    // A clip of `length` seconds, added to the runtime's assets.
    AssetRef<AudioClip> clip(const std::string& name, float length) {
        // The name is set first because add() takes over the clip. The returned reference points
        // at the runtime's own object, and the cast back to AudioClip holds because that is the
        // type just made.
        auto made = std::make_unique<AudioClip>(length);
        made->setName(name);
        return AssetRef<AudioClip>(
            static_cast<const AudioClip*>(&f.rt().assets().add("clip", std::move(made))));
    }
    // The default name matters: the log and trace tests look for 'Speaker' in their lines.
    AudioSource& source(const std::string& name = "Speaker") {
        return f.rt().createObject(name).add<AudioSource>();
    }
    HeadlessAudio& headless() { return headlessAudio(f.rt()); }
    AudioSystem& audio() { return f.rt().model<AudioSystem>(); }

    RuntimeFixture f;
};

TEST_F(AudioSourceTest, AClipThatDoesNotLoopStopsOnceItsLengthOfRealTimeHasPassed) {
    struct Case {
        bool loop;
        float timeScale;
        double after;
        bool playing;
    };
    const Case cases[] = {
        {false, 1.0f, 0.9, true},
        {false, 1.0f, 1.1, false},
        // Sound runs on real time: a paused game still hears its jingle end on time.
        {false, 0.0f, 0.9, true},
        {false, 0.0f, 1.1, false},
        {true, 1.0f, 5.1, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own runtime, so neither the time scale nor a voice left playing
        // carries over to the next row.
        RuntimeFixture fixture;
        auto made = std::make_unique<AudioClip>(1.0f);
        made->setName("Jingle");
        const auto& jingle =
            static_cast<const AudioClip&>(fixture.rt().assets().add("clip", std::move(made)));
        AudioSource& s = fixture.rt().createObject("Speaker").add<AudioSource>();
        s.clip = AssetRef<AudioClip>(&jingle);
        s.loop = c.loop;
        fixture.rt().clock().setTimeScale(c.timeScale);
        s.play();
        fixture.advance(c.after);
        const std::string label = "loop " + std::to_string(c.loop) + ", time scale " +
                                  std::to_string(c.timeScale) + ", after " +
                                  std::to_string(c.after);
        // The source, its current clip and the backend voice are three views of one state, and
        // they must change together when the clip ends.
        EXPECT_EQ(s.isPlaying(), c.playing) << label;
        EXPECT_EQ(s.playingClip() != nullptr, c.playing) << label;
        EXPECT_EQ(headlessAudio(fixture.rt()).playing(s.voice()), c.playing) << label;
    }
}

TEST_F(AudioSourceTest, AOneShotPlaysOverTheCurrentClipWhichKeepsItsPlaceAndStart) {
    AudioSource& s = source();
    s.clip = clip("Music", 60.0f);
    s.loop = true;
    s.play();
    f.advance(1.0);
    // Taken before the one-shots start, so the exact comparison below would show it if one of them
    // restarted the music.
    const double musicStart = s.startedAt();

    s.playOneShot(clip("Step", 0.25f), 0.5f);
    s.playOneShot(clip("Step2", 0.5f));

    const HeadlessAudio::Voice* v = headless().voice(s.voice());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->clip->name(), "Music");
    EXPECT_DOUBLE_EQ(v->startedAt, musicStart);
    ASSERT_EQ(v->oneShots.size(), 2U);
    EXPECT_EQ(v->oneShots[0].clip->name(), "Step");
    EXPECT_FLOAT_EQ(v->oneShots[0].volumeScale, 0.5f);
    // The record keeps every start in order: Music at 0, Step at 1 and Step2 at 2. Entry 1 is
    // therefore the first one-shot, started one second in.
    ASSERT_EQ(headless().record().size(), 3U);
    EXPECT_TRUE(headless().record()[1].oneShot);
    EXPECT_NEAR(headless().record()[1].startedAt, 1.0, kFrame);
    EXPECT_EQ(s.playingClip()->name(), "Music");

    // Another second outlasts both one-shots, 0.25 and 0.5 seconds long, so only the looping music
    // can keep the source playing here.
    f.advance(1.0);
    EXPECT_TRUE(s.isPlaying()) << "the music goes on after the one-shots end";
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    // Stopping empties the voice but does not give it up: the backend still finds it by its id,
    // now with no clip.
    EXPECT_EQ(headless().voice(s.voice())->clip, nullptr);
    EXPECT_TRUE(headless().voice(s.voice())->oneShots.empty());
}

// The 0.5 second one-shot is still heard at 0.4 and has ended by 0.6. In between, isPlaying() is
// true while playingClip() is null, so callers can't use one in place of the other.
TEST_F(AudioSourceTest, AOneShotAloneKeepsTheSourcePlayingForItsLength) {
    AudioSource& s = source();
    s.playOneShot(clip("Click", 0.5f));
    f.advance(0.4);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playingClip(), nullptr) << "a one-shot is not the source's clip";
    f.advance(0.2);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PlayingAgainRestartsTheClipFromItsBeginning) {
    AudioSource& s = source();
    s.clip = clip("Click", 0.3f);
    s.play();
    f.advance(0.2);
    s.play();
    // Now at 0.4 seconds. The first start would have ended at 0.3, while the second, made at 0.2,
    // runs until 0.5.
    f.advance(0.2);
    EXPECT_TRUE(s.isPlaying()) << "the second start cut the first and runs its full length";
    EXPECT_NEAR(s.startedAt(), 0.2, kFrame);
    ASSERT_EQ(headless().record().size(), 2U);

    // Assigning the field leaves the voice alone. Click has about 0.1 seconds left at this point,
    // so it is still the playing clip until play() is called again.
    s.clip = clip("Other", 5.0f);
    EXPECT_EQ(s.playingClip()->name(), "Click") << "a new clip waits for the next play";
    s.play();
    EXPECT_EQ(headless().voice(s.voice())->clip->name(), "Other");
}

// Heard volume is the source's volume, held to at most 1, times the listener volume, held to the
// range 0 to 1. With the listener at 0.4, the music at 0.5 is heard at 0.2 and the horn, set to
// 3.0, at 0.4.
TEST_F(AudioSourceTest, TheListenerVolumeAppliesOnTopOfEverySourceAndIsClamped) {
    AudioSource& music = source("Music");
    music.clip = clip("Track", 60.0f);
    music.play();
    // Set after play, as the sound manager does: it reaches the voice within the frame.
    music.volume = 0.5f;
    AudioSource& loud = source("Loud");
    loud.clip = clip("Horn", 60.0f);
    loud.volume = 3.0f;
    loud.play();
    // The frame carries the music's changed volume to its voice. The listener volume below needs
    // no such frame: each case checks it straight after setting it.
    f.frame();

    struct Case {
        float set;
        float listener;
    };
    // The last case comes back to 1.0 after silence, which shows that a listener volume of 0 does
    // not wipe out the sources' own volumes.
    for (const Case c : {Case{0.4f, 0.4f}, Case{1.5f, 1.0f}, Case{-2.0f, 0.0f}, Case{1.0f, 1.0f}}) {
        audio().setListenerVolume(c.set);
        EXPECT_FLOAT_EQ(audio().listenerVolume(), c.listener) << c.set;
        EXPECT_FLOAT_EQ(headless().heardVolume(music.voice()), 0.5f * c.listener) << c.set;
        EXPECT_FLOAT_EQ(headless().heardVolume(loud.voice()), 1.0f * c.listener) << c.set;
    }
}

TEST_F(AudioSourceTest, ListenerVolumeOutlivesASceneLoad) {
    // The project files are written before the runtime is made on this folder. This test uses its
    // own fixture because it needs real scenes to switch between.
    TempDir dir;
    dir.write("build.json", R"({"scenes": ["A", "B"]})");
    dir.write("scenes/A.json", R"({"objects": []})");
    dir.write("scenes/B.json", R"({"objects": []})");
    RuntimeFixture fixture(dir.path());
    ASSERT_TRUE(fixture.rt().model<engine::SceneFileLoader>().loadNow("A"));
    fixture.rt().model<AudioSystem>().setListenerVolume(0.25f);
    // Unlike loadNow(), this load is only checked after a frame has run. The volume is then read
    // from the backend, not from the AudioSystem that was told it.
    fixture.rt().loadScene("B");
    fixture.frame();
    EXPECT_EQ(fixture.rt().activeSceneName(), "B");
    EXPECT_FLOAT_EQ(headlessAudio(fixture.rt()).listenerVolume(), 0.25f);
}

TEST_F(AudioSourceTest, AnInactiveSourceFallsSilentAndRefusesToPlayWithOneLine) {
    AudioSource& s = source();
    s.clip = clip("Engine", 60.0f);
    s.loop = true;
    s.play();
    // Switching the object off cuts the sound at once, with no frame in between. The source keeps
    // its voice, which now holds no clip.
    s.object().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(headless().voice(s.voice())->clip, nullptr);

    f.logs().clear();
    // Three frames with two refused calls each make six refusals, yet one log line. play() and
    // playOneShot() share that line, so a second message for one-shots would break the count.
    for (int frame = 0; frame < 3; ++frame) {
        s.play();
        s.playOneShot(clip("Click", 0.1f));
        f.frame();
    }
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(f.logs().lines().size(), 1U) << "a source played every frame while off logs once";
    EXPECT_TRUE(f.logs().contains("AudioSource on 'Speaker': play ignored: the source is "
                                  "disabled or its object inactive"));
}

TEST_F(AudioSourceTest, PlayWithNoClipSilencesTheSourceWithoutAMessage) {
    AudioSource& s = source();
    s.clip = clip("Engine", 60.0f);
    s.play();
    // An empty reference is a valid thing to play: play() still cuts the engine sound that was
    // running, then starts nothing and logs nothing.
    s.clip = AssetRef<AudioClip>();
    f.logs().clear();
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(f.logs().lines().empty());
}

TEST_F(AudioSourceTest, ADestroyedSourceGivesUpItsVoiceAndTheNextSourceStartsClean) {
    AudioSource& first = source("First");
    first.clip = clip("Engine", 60.0f);
    first.play();
    // Copied out now because the component is gone after the frame below, and `first` must not be
    // used from then on.
    const VoiceId voice = first.voice();
    f.rt().destroy(first.object());
    f.frame();
    EXPECT_EQ(headless().voice(voice), nullptr);

    AudioSource& second = source("Second");
    second.playOneShot(clip("Click", 0.1f));
    // The freed id is handed out again, so both sources use the same voice. Playing only a
    // one-shot leaves the clip empty, which is where a leftover from the first source would show.
    EXPECT_EQ(second.voice(), voice);
    EXPECT_EQ(headless().voice(voice)->clip, nullptr) << "nothing of the first source's clip";
}

TEST_F(AudioSourceTest, EveryClipStartedIsTracedWithItsSourceAndVolume) {
    std::vector<std::string> lines;
    f.rt().trace().openSink([&lines](const std::string& line) { lines.push_back(line); });
    AudioSource& s = source();
    s.clip = clip("Music", 60.0f);
    s.volume = 0.5f;
    s.play();
    // The trace gives the product of source volume and one-shot scale: 0.5 times 0.5 is the 0.25
    // expected below.
    s.playOneShot(clip("Click", 0.1f), 0.5f);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_NE(lines[0].find(R"("kind":"sound","source":"Speaker","clip":"Music","volume":0.5,)"
                            R"("oneShot":false)"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("clip":"Click","volume":0.25,"oneShot":true)"), std::string::npos)
        << lines[1];
}

// [SECTION] Scene files: the clip list, play on create, scene events

class AudioSceneTest : public testing::Test {
protected:
    // Switches its object's audio source off playing by itself, as the sound manager does.
    class Quieter : public Component {
    public:
        // In the scene file this component comes after the AudioSource, so the source must not
        // read the flag until every component on the object has had its onCreate(). The lookup
        // isn't checked, so the object needs an AudioSource.
        void onCreate() override { object().get<AudioSource>()->playOnCreate = false; }
    };

    // Raises scene events bound in the file, as a UI control does.
    class Caller : public Component {
    public:
        SceneEvent press;
        SceneEvent release;
    };

    // Kinds have to be registered before a scene that names them is loaded. The names given to
    // field() are the keys the scene file binds, so they must match the JSON.
    AudioSceneTest() : f(dir.path()) {
        dir.write("build.json", R"({"scenes": ["Sounds"]})");
        f.kinds.add<Quieter>("Quieter");
        f.kinds.add<Caller>("Caller")
            .field("press", &Caller::press)
            .field("release", &Caller::release);
    }

    // Declared before the fixture because the fixture's constructor takes its path, and members
    // are built in the order they are declared.
    TempDir dir;
    RuntimeFixture f;
};

TEST_F(AudioSceneTest, SourcesPlayOnCreateUnlessAComponentBesideThemSwitchesItOff) {
    dir.write("clips.json", R"({"clips": {"Siren": {"length": 2.5}, "Click": {"length": 0.1}}})");
    dir.write("scenes/Sounds.json", R"({"objects": [
        {"id": "siren", "name": "Siren", "components": [
            {"kind": "AudioSource", "clip": "@clip/Siren", "volume": 0.7, "playOnCreate": true}]},
        {"id": "quiet", "name": "Quiet", "components": [
            {"kind": "AudioSource", "clip": "@clip/Siren", "playOnCreate": true},
            {"kind": "Quieter"}]},
        {"id": "later", "name": "Later", "active": false, "components": [
            {"kind": "AudioSource", "clip": "@clip/Click", "playOnCreate": true}]}
    ]})");
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Sounds"))
        << f.logs().lines().front().text;
    f.frame();
    auto* siren = f.rt().findById("siren")->get<AudioSource>();
    auto* quiet = f.rt().findById("quiet")->get<AudioSource>();
    ASSERT_TRUE(siren->isPlaying());
    EXPECT_FLOAT_EQ(headlessAudio(f.rt()).heardVolume(siren->voice()), 0.7f);
    EXPECT_FLOAT_EQ(siren->playingClip()->length(), 2.5f) << "the length comes from clips.json";
    EXPECT_FALSE(quiet->isPlaying());

    // An inactive object has not played yet; its play on create waits for the first time it is
    // switched on.
    SceneObject* later = f.rt().findById("later");
    later->setActive(true);
    f.frame();
    EXPECT_TRUE(later->get<AudioSource>()->isPlaying());
    // The two starts are Siren and Later. A source that started and was then silenced by Quieter
    // would make this three.
    EXPECT_EQ(headlessAudio(f.rt()).record().size(), 2U);
}

TEST_F(AudioSceneTest, AClipMissingFromTheClipListIsASceneError) {
    dir.write("clips.json", R"({"clips": {"Siren": {"length": 2.5}}})");
    dir.write("scenes/Sounds.json", R"({"objects": [
        {"id": "s", "name": "S", "components": [{"kind": "AudioSource", "clip": "@clip/Sirne"}]}
    ]})");
    EXPECT_FALSE(f.rt().model<engine::SceneFileLoader>().loadNow("Sounds"));
    EXPECT_TRUE(f.logs().contains("Sounds.json:2:")) << f.logs().lines().front().text;
    EXPECT_TRUE(f.logs().contains("no clip asset \"Sirne\""));
}

TEST_F(AudioSceneTest, ABadClipListIsOneLineNamingFileAndLine) {
    struct Case {
        const char* text;
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"{\"clips\": {\n \"Siren\": {\"length\": 0}}}",
         "clips.json:2: clips.Siren.length:", "above 0"},
        {"{\"clips\": {\n \"Siren\": {\"lenght\": 2}}}",
         "clips.json:2: clips.Siren.lenght:", "unknown key"},
        {"{\"clips\": [\n \"Siren\"]}", "clips.json:1: clips:", "expected {\"Name\""},
        {"{\"clips\": {\"Siren\": {\"length\": 2}},\n}", "clips.json:1:", "trailing ','"},
    };
    for (const Case& c : cases) {
        TempDir caseDir;
        caseDir.write("build.json", R"({"scenes": []})");
        caseDir.write("clips.json", c.text);
        RuntimeFixture fixture(caseDir.path());
        // Called for its effect: the runtime reads the clip list as it starts, and the line
        // checked below is logged then.
        fixture.rt();
        ASSERT_EQ(fixture.logs().lines().size(), 1U) << c.text;
        const std::string& line = fixture.logs().lines().front().text;
        EXPECT_NE(line.find(c.line), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ(fixture.rt().assets().find("clip", "Siren"), nullptr)
            << "a broken list makes no clips, so scenes that use them say so";
    }
}

// No clips.json is written here, so the lookup answers for a name nobody registered. The scene
// event test below relies on this for its Shot and Reload clips.
TEST_F(AudioSceneTest, WithoutAClipListAnyNameIsAClipOfTheDefaultLength) {
    const auto* c = f.rt().assets().find<AudioClip>("Anything");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->length(), AudioClip::kDefaultLength);
}

TEST_F(AudioSceneTest, SceneEventsPlayStopAndPlayOneShotsWithAClipArgument) {
    dir.write("scenes/Sounds.json", R"({"objects": [
        {"id": "gun", "name": "Gun", "components": [{"kind": "AudioSource", "clip": "@clip/Shot"}]},
        {"id": "button", "name": "Button", "components": [{"kind": "Caller",
            "press": [{"target": "#gun:AudioSource", "call": "play"},
                      {"target": "#gun:AudioSource", "call": "playOneShot",
                       "args": ["@clip/Reload", 0.5]}],
            "release": [{"target": "#gun:AudioSource", "call": "stop"}]}]}
    ]})");
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Sounds"))
        << f.logs().lines().front().text;
    auto* gun = f.rt().findById("gun")->get<AudioSource>();
    auto* button = f.rt().findById("button")->get<Caller>();
    // The kind's description reads the component by field name, which checks the values that tools
    // see and not just the C++ getters.
    const KindDesc* kind = f.kinds.find("AudioSource");

    // The bindings run in file order within this call: play() first, then playOneShot() with the
    // clip and the scale 0.5 from "args". No frame is needed before looking at the voice.
    button->press.raise();
    const HeadlessAudio::Voice* v = headlessAudio(f.rt()).voice(gun->voice());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->clip->name(), "Shot");
    ASSERT_EQ(v->oneShots.size(), 1U);
    EXPECT_EQ(v->oneShots[0].clip->name(), "Reload");
    EXPECT_FLOAT_EQ(v->oneShots[0].volumeScale, 0.5f);
    EXPECT_EQ(kind->field("playing")->write(*gun), Json(true));
    EXPECT_EQ(kind->field("playingClip")->write(*gun), Json("Shot"));

    // No time has passed since the press, so the one-shot is cut along with the clip; otherwise it
    // alone would keep the source playing. With nothing playing, the clip field is written as JSON
    // null.
    button->release.raise();
    EXPECT_EQ(kind->field("playing")->write(*gun), Json(false));
    EXPECT_EQ(kind->field("playingClip")->write(*gun), Json());
}

} // namespace
