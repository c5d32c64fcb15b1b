// Timelines and their players: tracks acting at their times on scaled time, the end, stop and
// skip, delays, bindings, and the one line a bad timeline file gets.

#include "engine/anim/timeline_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/headless_audio.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

// One frame at 60 frames a second, used as the tolerance for things that happen on the first frame
// to reach their time.
constexpr double kFrame = 1.0 / 60.0;

// Counts how often the player's "finished" event is raised, through the operation the scene file
// calls.
class Probe : public Component {
public:
    int hits = 0;
    void hit() { ++hits; }
};

// A cutscene of 6 s: the truck shows from 1 s to 5 s, the camera travels 8 units along X and
// turns a quarter to the right in the first 4 s, and a blast sounds at 2 s.
constexpr const char* kIntro = R"({
  "length": 6,
  "tracks": [
    {"target": "Truck", "kind": "activation",
     "keys": [{"time": 1, "active": true}, {"time": 5, "active": false}]},
    {"target": "Camera", "kind": "transform",
     "keys": [{"time": 0, "position": [0, 2, 0], "rotation": [0, 0, 0]},
              {"time": 4, "position": [8, 2, 0], "rotation": [0, 90, 0]}]},
    {"target": "Speaker", "kind": "audio",
     "keys": [{"time": 2, "clip": "@clip/Blast", "volume": 0.8}]}
  ]
})";

class TimelineTest : public testing::Test {
protected:
    // A track finds its object by name among the player's bindings: "Truck" is the name of the
    // object whose id is "truck". The truck starts inactive, so its first key has a visible
    // effect, and the Probe kind must be registered before load() reads the scene.
    TimelineTest() : f(dir.path()) {
        dir.write("build.json", R"({"scenes": ["Cutscene"]})");
        dir.write("clips.json",
                  R"({"clips": {"Blast": {"length": 1.5}, "Music": {"length": 60}}})");
        dir.write("timelines/Intro.json", kIntro);
        dir.write("scenes/Cutscene.json", R"({"objects": [
            {"id": "truck", "name": "Truck", "active": false},
            {"id": "cam", "name": "Camera"},
            {"id": "speaker", "name": "Speaker", "components": [{"kind": "AudioSource"}]},
            {"id": "probe", "name": "Probe", "components": [{"kind": "Probe"}]},
            {"id": "player", "name": "Cutscene", "components": [{"kind": "TimelinePlayer",
                "timeline": "@timeline/Intro", "bindings": ["#truck", "#cam", "#speaker"],
                "playOnActivate": true,
                "finished": [{"target": "#probe:Probe", "call": "hit"}]}]}
        ]})");
        f.kinds.add<Probe>("Probe").op("hit", &Probe::hit);
    }
    // Sets the pointers the tests use, so it has to come first in a test. Because of
    // playOnActivate the cutscene is already playing when it returns, and the times in the tests
    // count from there.
    void load() {
        ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Cutscene"))
            << (f.logs().lines().empty() ? "" : f.logs().lines().front().text);
        player = f.rt().findById("player")->get<TimelinePlayer>();
        truck = f.rt().findById("truck");
        camera = f.rt().findById("cam");
        speaker = f.rt().findById("speaker")->get<AudioSource>();
        probe = f.rt().findById("probe")->get<Probe>();
    }
    // Reads a field of the player through the kinds registry, which gives the value as JSON.
    Json property(const char* name) const {
        return f.kinds.find("TimelinePlayer")->field(name)->write(*player);
    }
    float cameraX() const { return camera->transform().localPosition().x; }
    float cameraYaw() const { return camera->transform().localEulerAngles().y; }

    TempDir dir;
    RuntimeFixture f;
    TimelinePlayer* player = nullptr;
    SceneObject* truck = nullptr;
    SceneObject* camera = nullptr;
    AudioSource* speaker = nullptr;
    Probe* probe = nullptr;
};

TEST_F(TimelineTest, ACutsceneActsAtItsTimesStandsStillWhilePausedAndReportsItsEnd) {
    load();
    EXPECT_EQ(property("length"), Json(6.0f));
    EXPECT_EQ(property("playing"), Json(true)) << "it plays as its object becomes active";

    // At 0.5 s the camera has done 0.5 of its 4 s, so x is 8 * 0.5 / 4 = 1. The truck's first key,
    // at 1 s, is still ahead.
    f.advance(0.5);
    EXPECT_FALSE(truck->activeSelf());
    EXPECT_NEAR(cameraX(), 1.0f, 1e-3);
    EXPECT_NEAR(player->time(), 0.5f, 1e-4);

    // At 1.5 s the truck's key has passed and the blast's, at 2 s, has not.
    f.advance(1.0);
    EXPECT_TRUE(truck->activeSelf());
    EXPECT_FALSE(speaker->isPlaying());

    // At 2.5 s x is 8 * 2.5 / 4 = 5 and the turn 90 * 2.5 / 4 = 56.25 degrees. The blast lasts 1.5
    // s from 2 s, so it is still sounding.
    f.advance(1.0);
    ASSERT_NE(speaker->playingClip(), nullptr);
    EXPECT_EQ(speaker->playingClip()->name(), "Blast");
    // The sound starts on a frame, so its start may be up to one frame away from the key's time.
    EXPECT_NEAR(speaker->startedAt(), 2.0, kFrame);
    EXPECT_FLOAT_EQ(headlessAudio(f.rt()).heardVolume(speaker->voice()), 0.8f);
    EXPECT_NEAR(cameraX(), 5.0f, 1e-3);
    EXPECT_NEAR(cameraYaw(), 56.25f, 1e-2);

    // Paused: 3 s of real time pass and the cutscene does not move on.
    f.rt().clock().setTimeScale(0.0f);
    f.advance(3.0);
    EXPECT_NEAR(player->time(), 2.5f, 1e-4);
    EXPECT_NEAR(cameraX(), 5.0f, 1e-3);
    EXPECT_TRUE(truck->activeSelf());
    // A time scale of 0 holds the play but does not end it, so "playing" stays true.
    EXPECT_EQ(property("playing"), Json(true));
    f.rt().clock().setTimeScale(1.0f);

    // At 4.5 s the camera is past its last key at 4 s and stays there, while the truck is shown
    // until 5 s.
    f.advance(2.0);
    EXPECT_FLOAT_EQ(cameraX(), 8.0f) << "the last key holds";
    EXPECT_NEAR(cameraYaw(), 90.0f, 1e-3);
    EXPECT_TRUE(truck->activeSelf());
    f.advance(1.0);
    EXPECT_FALSE(truck->activeSelf());
    // At 5.5 s the last key has been applied, but the end belongs to the timeline's length of 6 s
    // and not to its last key.
    EXPECT_EQ(probe->hits, 0);

    // At 6.5 s the play is over. The time reads 6, the length, and not the 6.5 s that have passed.
    f.advance(1.0);
    EXPECT_EQ(probe->hits, 1);
    EXPECT_EQ(property("playing"), Json(false));
    EXPECT_EQ(property("time"), Json(6.0f));
    f.advance(2.0);
    EXPECT_EQ(probe->hits, 1) << "the end is raised once";
}

TEST_F(TimelineTest, StopLeavesObjectsWhereTheyAreAndSilencesItsTracksSounds) {
    load();
    // The source has a clip of its own, Music, so finding Blast below shows that the track plays
    // the clip its key names.
    speaker->clip = AssetRef<AudioClip>(f.rt().assets().find<AudioClip>("Music"));
    f.advance(2.5);
    ASSERT_EQ(speaker->playingClip()->name(), "Blast");
    // Stops through the registered operation, the way a scene event would, with no arguments.
    f.rt().invoke(*player, *f.kinds.find("TimelinePlayer")->operation("stop"), {});
    EXPECT_EQ(property("playing"), Json(false));
    EXPECT_EQ(property("time"), Json(0.0f));
    EXPECT_FALSE(speaker->isPlaying());
    // stop() sets the time back to 0 but not the objects. The camera keeps the x it had at 2.5 s,
    // and the truck stays shown because its key at 5 s is no longer reached. The finished event is
    // not raised either.
    const float x = cameraX();
    f.advance(5.0);
    EXPECT_FLOAT_EQ(cameraX(), x);
    EXPECT_TRUE(truck->activeSelf());
    EXPECT_EQ(probe->hits, 0);

    // A sound the track did not start is not the player's to stop.
    player->play();
    speaker->clip = AssetRef<AudioClip>(f.rt().assets().find<AudioClip>("Music"));
    // Music is started by the source itself, and the track's own key at 2 s has not been reached,
    // so stop() has no sound of its own to silence.
    speaker->play();
    player->stop();
    EXPECT_EQ(speaker->playingClip()->name(), "Music");
}

TEST_F(TimelineTest, SkipToEndPutsEveryObjectWhereTheEndLeavesItWithoutTheSkippedSounds) {
    load();
    f.advance(0.5);
    // Taken at 0.5 s, before the blast's key at 2 s. An unchanged size after the skip shows that
    // the skipped sound was not started.
    const size_t sounds = headlessAudio(f.rt()).record().size();
    player->skipToEnd();
    // The skip passes the key at 1 s that shows the truck and the one at 5 s that hides it, so the
    // truck ends hidden.
    EXPECT_FALSE(truck->activeSelf());
    EXPECT_FLOAT_EQ(cameraX(), 8.0f);
    EXPECT_EQ(headlessAudio(f.rt()).record().size(), sounds);
    // The end is raised within skipToEnd() itself; no frame has run since.
    EXPECT_EQ(probe->hits, 1);
    EXPECT_EQ(property("time"), Json(6.0f));
    player->skipToEnd();
    EXPECT_EQ(probe->hits, 1) << "nothing to skip once it has ended";
}

TEST_F(TimelineTest, PlayingAgainStartsOverAndAFinishedEventMayPlayItAgain) {
    load();
    f.advance(3.0);
    // At 3 s the camera is at x = 6. play() puts it back at 0 at once, before another frame runs.
    player->play();
    EXPECT_NEAR(player->time(), 0.0f, 1e-6);
    EXPECT_NEAR(cameraX(), 0.0f, 1e-6);

    // Added beside the probe's call from the scene file, so at its end the player both counts a
    // hit and starts itself again from within its own event.
    player->finished.add(EventCall{player->ref(),
                                   {},
                                   f.kinds.find("TimelinePlayer")->operation("play"),
                                   EventCall::ObjectOperation::None,
                                   {},
                                   "#player:TimelinePlayer",
                                   "play"});
    // The first play ends at 6 s, which leaves about 0.5 s of the second. The tolerance is two
    // frames, since the end and the new start fall on frame boundaries.
    f.advance(6.5);
    EXPECT_EQ(probe->hits, 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 0.5f, 2 * kFrame);
}

TEST_F(TimelineTest, ALongFrameAppliesTheKeysItCrossesInTimeOrder) {
    load();
    // One frame of 5.5 s crosses the keys at 1, 2 and 5 s together. Taken out of order, the
    // truck's two keys would leave it shown.
    f.rt().runFrame(5.5);
    EXPECT_FALSE(truck->activeSelf()) << "shown at 1 s, hidden again at 5 s";
    EXPECT_FLOAT_EQ(cameraX(), 8.0f);
    EXPECT_EQ(speaker->playingClip()->name(), "Blast");
}

TEST_F(TimelineTest, ATrackWithoutItsBindingLogsOneLineAndTheOthersPlay) {
    load();
    // Leaves the camera out, which also moves the speaker from third place to second. Its track
    // still finds it, as bindings are matched by name and not by position.
    player->bindings = {truck->ref(), speaker->object().ref()};
    f.logs().clear();
    // The bindings are looked up when a play starts, so this call logs the line. Tracks are
    // counted from 0, which makes the camera's track 1.
    player->play();
    ASSERT_EQ(f.logs().lines().size(), 1U);
    EXPECT_EQ(f.logs().lines().front().text,
              "TimelinePlayer on 'Cutscene': bindings: timeline \"Intro\" track 1 targets "
              "\"Camera\", and no bound object has that name; the track does nothing");
    // At 2.5 s the camera would be at x = 5 if its track worked. The truck and the speaker have
    // passed their keys at 1 s and 2 s.
    f.advance(2.5);
    EXPECT_FLOAT_EQ(cameraX(), 0.0f);
    EXPECT_TRUE(truck->activeSelf());
    EXPECT_NE(speaker->playingClip(), nullptr);
}

// [SECTION] Players made in code

class TimelinePlayerTest : public testing::Test {
protected:
    // A timeline of `length` that shows "Flag" at 1 s.
    const Timeline& flagTimeline(float length) {
        TimelineTrack track;
        track.target = "Flag";
        track.kind = TrackKind::Activation;
        TimelineKey key;
        key.time = 1.0f;
        key.active = true;
        track.keys.push_back(key);
        auto made = std::make_unique<Timeline>(length, std::vector<TimelineTrack>{track});
        made->setName("Flag");
        // Ownership moves to the asset store, so the timeline outlives this function and the
        // player's AssetRef can point to it. add() returns the general asset type, hence the cast.
        return static_cast<const Timeline&>(f.rt().assets().add("timeline", std::move(made)));
    }
    // The object is made inactive before the component is added. Otherwise playOnActivate could
    // act before the timeline, bindings and delay are set; the test starts it by activating the
    // object.
    TimelinePlayer& makePlayer(SceneObject& bound, float delay) {
        SceneObject& o = f.rt().createObject("Player");
        o.setActive(false);
        auto& p = o.add<TimelinePlayer>();
        p.timeline = AssetRef<Timeline>(&flagTimeline(3.0f));
        p.bindings = {bound.ref()};
        p.playOnActivate = true;
        p.delay = delay;
        return p;
    }

    RuntimeFixture f;
};

TEST_F(TimelinePlayerTest, PlayOnActivateWaitsItsDelayOfScaledTime) {
    // `after` is real time, while `delay` and the expected `time` are in scaled time.
    struct Case {
        float delay;
        float timeScale;
        double after;
        bool playing;
        float time;
    };
    // With a delay of 2 at time scale 0.5 the wait takes 4 s of real time: after 3.9 s nothing
    // plays, and after 5 s the play has run (5 - 4) * 0.5 = 0.5 s. At time scale 0 the wait does
    // not end.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5, true, 0.5f}, {2.0f, 1.0f, 1.9, false, 0.0f},
        {2.0f, 1.0f, 2.5, true, 0.5f}, {2.0f, 0.5f, 3.9, false, 0.0f},
        {2.0f, 0.5f, 5.0, true, 0.5f}, {2.0f, 0.0f, 9.0, false, 0.0f},
    };
    for (const Case& c : cases) {
        f.reset();
        SceneObject& flag = f.rt().createObject("Flag");
        flag.setActive(false);
        TimelinePlayer& p = makePlayer(flag, c.delay);
        // Set before the object is activated, so the whole delay runs at this scale.
        f.rt().clock().setTimeScale(c.timeScale);
        p.object().setActive(true);
        f.advance(c.after);
        const std::string label = "delay " + std::to_string(c.delay) + ", time scale " +
                                  std::to_string(c.timeScale) + ", after " +
                                  std::to_string(c.after);
        EXPECT_EQ(p.isPlaying(), c.playing) << label;
        EXPECT_NEAR(p.time(), c.time, 1e-4) << label;
    }
}

TEST_F(TimelinePlayerTest, DeactivatingStopsThePlayAndCancelsAWaitingStart) {
    SceneObject& flag = f.rt().createObject("Flag");
    flag.setActive(false);
    TimelinePlayer& p = makePlayer(flag, 2.0f);
    p.object().setActive(true);
    f.advance(1.0);
    // Deactivated 1 s into the delay of 2 s. The 5 s that follow would be enough to show the flag
    // if the waiting start were still alive.
    p.object().setActive(false);
    f.advance(5.0);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(flag.activeSelf());

    p.object().setActive(true);
    // Covers the delay of 2 s and the flag's key 1 s into the play, so the flag shows at 3 s.
    f.advance(3.5);
    EXPECT_TRUE(flag.activeSelf()) << "each activation starts it again";
}

TEST_F(TimelinePlayerTest, ATrackThatDeactivatesThePlayersOwnObjectEndsThePlayCleanly) {
    SceneObject& o = f.rt().createObject("Self");
    TimelineTrack track;
    track.target = "Self";
    track.kind = TrackKind::Activation;
    // A key's `active` is false unless set, so this one hides the object that holds the player
    // itself.
    TimelineKey off;
    off.time = 1.0f;
    track.keys = {off, TimelineKey{2.0f, true}};
    auto made = std::make_unique<Timeline>(3.0f, std::vector<TimelineTrack>{track});
    made->setName("Vanish");
    const auto& timeline =
        static_cast<const Timeline&>(f.rt().assets().add("timeline", std::move(made)));
    auto& p = o.add<TimelinePlayer>();
    p.timeline = AssetRef<Timeline>(&timeline);
    p.bindings = {o.ref()};
    p.play();
    // One frame crosses both keys. The first deactivates the player's object and so ends the play,
    // and the loop over the keys must notice that before it applies the second, which would show
    // the object again.
    f.rt().runFrame(2.5);
    EXPECT_FALSE(o.activeSelf()) << "the key at 2 s belongs to a play that had ended";
    EXPECT_FALSE(p.isPlaying());
    // The play ended as by a stop, at time 0, and not by reaching the length of 3 s.
    EXPECT_EQ(p.time(), 0.0f);
}

TEST_F(TimelinePlayerTest, PlayWithoutATimelineOrWhileInactiveLogsOneLine) {
    SceneObject& o = f.rt().createObject("Empty");
    auto& p = o.add<TimelinePlayer>();
    f.logs().clear();
    // The object is active here, so the missing timeline is what stops the play.
    p.play();
    EXPECT_EQ(f.logs().count("TimelinePlayer on 'Empty': timeline: not set"), 1);
    // Now the object is inactive as well, and the message is about the ignored play.
    o.setActive(false);
    p.play();
    EXPECT_EQ(f.logs().count("TimelinePlayer on 'Empty': play ignored"), 1);
    EXPECT_FALSE(p.isPlaying());
}

// [SECTION] Timeline files

TEST(TimelineFile, AProblemIsOneLineNamingFileAndLineAndTheSceneThatUsesItFails) {
    // `tracks` is the text of one track, `line` the line of the file the message must give, and
    // `says` the part of the message after it. The line breaks inside the raw strings therefore
    // count: moving one changes the expected line.
    struct Case {
        const char* tracks;
        int line;
        const char* says;
    };
    // The file is {"length": 6, "tracks": [ on line 1, then the case's track from line 2.
    const Case cases[] = {
        {R"({"target": "T", "kind": "activation", "keys": [
            {"time": 7, "active": true}]})",
         3, "tracks[0].keys[0].time: 7 is past the timeline's length 6"},
        {R"({"target": "T", "kind": "activation", "keys": [{"time": 2, "active": true},
            {"time": 1, "active": false}]})",
         3, "tracks[0].keys[1].time: keys go in time order: 1 comes after 2"},
        {R"({"target": "T", "kind": "activation", "keys": [
            {"time": -1, "active": true}]})",
         3, "tracks[0].keys[0].time: a key's time is 0 or more"},
        {R"({"target": "T", "kind": "fade", "keys": [
            ]})",
         2, "tracks[0].kind: expected \"activation\", \"transform\" or \"audio\", found \"fade\""},
        {R"({"target": "T", "kind": "transform", "keys": [{"time": 0, "position": [0, 0, 0]},
            {"time": 1, "rotation": [0, 90, 0]}]})",
         3,
         "tracks[0].keys[1]: every key of a transform track names the same values as its first: "
         "position"},
        {R"({"target": "T", "kind": "transform", "keys": [
            {"time": 0, "position": [0, 0]}]})",
         3, "tracks[0].keys[0].position: expected a list of 3 numbers"},
        {R"({"target": "T", "kind": "audio", "keys": [
            {"time": 0, "clip": "@clip/Nope"}]})",
         3, "tracks[0].keys[0].clip: no clip \"Nope\""},
        {R"({"target": "T", "kind": "audio", "keys": [
            {"time": 0, "clip": "@clip/Blast", "volume": 2}]})",
         3, "tracks[0].keys[0].volume: expected a number from 0 to 1, found 2"},
        {R"({"target": "T", "kind": "activation", "keys": [
            {"time": 0, "active": true, "ease": 1}]})",
         3, "tracks[0].keys[0].ease: unknown key"},
        {R"({"kind": "activation", "keys": [
            {"time": 0, "active": true}]})",
         2, "tracks[0]: \"target\" is missing"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("build.json", R"({"scenes": ["S"]})");
        // Blast is the one clip that exists, so "@clip/Nope" fails on its name, while the case
        // with volume 2 fails on the volume alone.
        dir.write("clips.json", R"({"clips": {"Blast": {"length": 1}}})");
        dir.write("timelines/Bad.json",
                  std::string("{\"length\": 6, \"tracks\": [\n") + c.tracks + "]}");
        dir.write("scenes/S.json", R"({"objects": [{"id": "p", "name": "P", "components": [
            {"kind": "TimelinePlayer", "timeline": "@timeline/Bad"}]}]})");
        RuntimeFixture f(dir.path());
        // The scene's player needs the timeline, so a timeline that cannot be read makes the whole
        // scene fail to load.
        EXPECT_FALSE(f.rt().model<engine::SceneFileLoader>().loadNow("S")) << c.says;
        ASSERT_FALSE(f.logs().lines().empty()) << c.says;
        const std::string& first = f.logs().lines().front().text;
        const std::string where = (dir.path() / "timelines/Bad.json").string() + ":";
        // rfind() with position 0 can match only at the start, so this checks that the line begins
        // with the file's full path.
        EXPECT_EQ(first.rfind(where, 0), 0U) << first;
        EXPECT_NE(first.find(c.says), std::string::npos) << first;
        EXPECT_NE(first.find("Bad.json:" + std::to_string(c.line) + ": "), std::string::npos)
            << first;
        // A second message follows the first: the scene reports the asset it could not get.
        EXPECT_TRUE(f.logs().contains("no timeline asset \"Bad\"")) << c.says;
    }
}

TEST(TimelineFile, TheLengthIsAPositiveNumberOfSeconds) {
    for (const char* text : {R"({"length": 0, "tracks": []})", R"({"tracks": []})",
                             R"({"length": "6", "tracks": []})"}) {
        TempDir dir;
        dir.write("build.json", R"({"scenes": []})");
        dir.write("timelines/Bad.json", text);
        RuntimeFixture f(dir.path());
        // No scene asks for the timeline here; the lookup itself makes the file be read and
        // reported, and gives null.
        EXPECT_EQ(f.rt().assets().find("timeline", "Bad"), nullptr) << text;
        ASSERT_EQ(f.logs().lines().size(), 1U) << text;
        EXPECT_TRUE(f.logs().contains("Bad.json:1:")) << f.logs().lines().front().text;
    }
}

} // namespace
