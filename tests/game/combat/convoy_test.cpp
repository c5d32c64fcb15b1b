// The convoy, the VIP and the destination, on a small level: a straight road with one speed zone
// and a destination, a column of three cars ("FirstCar", the VIP's car, "LastCar") and a
// gameplay controller that publishes itself but is left disabled, so that it starts no level of
// its own and only answers the convoy's outcome requests.

#include "engine/audio/audio_source.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/kinds.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_image.h"
#include "game/combat/Convey.h"
#include "game/combat/Destination.h"
#include "game/combat/SpeedManager.h"
#include "game/combat/VIP.h"
#include "game/combat/VipCanvas.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"
#include "tests/support/runtime_fixture.h"

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

using namespace engine;
using game::Convey;
using game::GameplayScript_Handler;
using game::VIP;
using testing_support::RuntimeFixture;

namespace {

// GoogleTest makes a new fixture for each test, so a test may destroy the controller or empty the
// convoy's movers without touching the next one.
class ConvoyTest : public testing::Test {
protected:
    ConvoyTest() {
        game::registerGameKinds(f.kinds);
        store = SettingsStore::inMemory(f.rt().log());
        f.rt().setStore(store.get());
        // The kinds and the store are in place before the scene loads. The path is joined from
        // adjacent literals, so CONVOY_SOURCE_DIR has to be a string literal.
        const bool loaded = f.rt().model<engine::SceneFileLoader>().loadFileNow(
            CONVOY_SOURCE_DIR "/tests/game/combat/convoy_scene.json");
        // ASSERT macros cannot be used in a constructor, so a failed load is reported with the log
        // and the test body still runs.
        EXPECT_TRUE(loaded) << logText();
    }

    // The id must exist in the scene, and for on() the object must carry the component: neither
    // pointer is checked before it is dereferenced.
    SceneObject& obj(const char* id) { return *f.rt().findById(id); }
    template <class T> T& on(const char* id) { return *obj(id).get<T>(); }
    VIP& vip() { return on<VIP>("vipCar"); }
    UiImage& bar() { return on<UiImage>("bar"); }
    Convey& convoy() { return on<Convey>("convoy"); }
    GameplayScript_Handler& controller() { return on<GameplayScript_Handler>("controller"); }
    PathMover& lead() { return on<PathMover>("lead"); }
    PathMover& last() { return on<PathMover>("last"); }
    // The answer is asked of the runtime, not of one Convey component.
    bool stopWheels() { return Convey::StopWheels(f.rt()); }

    // The cars stand still until this is called, which is why tests that skip it expect moving()
    // to be false.
    void startConvoy() {
        for (const char* car : {"lead", "vipCar", "last"}) {
            on<PathMover>(car).startMove();
        }
    }
    // Every car at `speed`, moving or stopped.
    void expectConvoy(float speed, bool moving) {
        for (const char* car : {"lead", "vipCar", "last"}) {
            EXPECT_FLOAT_EQ(on<PathMover>(car).speed, speed) << car;
            EXPECT_EQ(on<PathMover>(car).moving(), moving) << car;
        }
    }
    void driveUntil(const std::function<bool()>& reached, const char* what) {
        // The cap of 3600 frames turns a convoy that never arrives into a failure instead of an
        // endless loop.
        for (int frame = 0; frame < 60 * 60 && !reached(); ++frame) {
            f.frame();
        }
        // A failed ASSERT returns from this helper only; the calling test goes on to its next
        // line.
        ASSERT_TRUE(reached()) << "never reached: " << what;
    }
    std::string logText() {
        std::string text;
        for (const auto& line : f.logs().lines()) {
            text += line.text + "\n";
        }
        return text;
    }

    RuntimeFixture f;
    std::unique_ptr<SettingsStore> store;
};

// [SECTION] Hits on the VIP

struct HitCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    float startHealth;
    int hits;
    bool alive;
    float health;
    float fill;
    // The convoy's speed afterwards: 10 is the scene's, left alone when no hit was a damaging one.
    float speed;
};

// GoogleTest finds this overload by argument lookup; without it a failing case would be printed as
// raw bytes.
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class VipHits : public ConvoyTest, public testing::WithParamInterface<HitCase> {};

// Health is looked at before the damage is taken off. From 5, the first hit finds 5, leaves -5 and
// the VIP lives; the second finds -5, kills and subtracts nothing more.
TEST_P(VipHits, DeathComesOnTheFirstHitThatFindsHealthAtOrBelowZero) {
    const HitCase& c = GetParam();
    vip().health = c.startHealth;
    f.frame();
    for (int i = 0; i < c.hits; ++i) {
        vip().TakeDamage(10.0f);
    }
    EXPECT_EQ(vip().isAlive, c.alive);
    EXPECT_FLOAT_EQ(vip().health, c.health);
    // The fill counts hits, not health: five hits from 50 leave health 0 but the bar at 0.5. The
    // tolerance is there because repeated steps of a tenth are not exact in floats.
    EXPECT_NEAR(bar().fillAmount(), c.fill, 1e-5f);
    // A damaging hit raises the speed from 10 to 12, while the killing hit leaves it alone, so a
    // VIP that starts at 0 dies with the convoy still at 10.
    EXPECT_FLOAT_EQ(lead().speed, c.speed);
    EXPECT_EQ(controller().outcomeStarted(), !c.alive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VipHits,
    testing::Values(HitCase{"TenHitsOf10LeaveHealth0", 100, 10, true, 0, 0, 12},
                    HitCase{"TheEleventhKills", 100, 11, false, 0, 0, 12},
                    HitCase{"AHitPast0DoesNotKill", 5, 1, true, -5, 0.9f, 12},
                    HitCase{"TheNextOneDoes", 5, 2, false, -5, 0, 12},
                    HitCase{"AtExactly0TheFirstHitKillsWithoutASpeedChange", 0, 1, false, 0, 0, 10},
                    // The bar starts full for any health of 1 or more and loses a tenth a hit.
                    HitCase{"From50FiveHitsShowHalf", 50, 5, true, 0, 0.5f, 12},
                    HitCase{"From50TheSixthKillsAndEmpties", 50, 6, false, 0, 0, 12}),
    [](const testing::TestParamInfo<HitCase>& info) { return info.param.name; });

TEST_F(ConvoyTest, DeathStopsTheConvoyShowsTheWreckAndFailsTheLevelAfterTwoSeconds) {
    startConvoy();
    f.frames(30);
    // Health at 0 makes the next hit the fatal one.
    vip().health = 0;
    vip().TakeDamage(10);

    // Only the movement ends; the speed value stays at the scene's 10.
    expectConvoy(10, false);
    EXPECT_TRUE(stopWheels());
    EXPECT_TRUE(obj("explosion").activeSelf());
    EXPECT_TRUE(obj("fire").activeSelf());
    EXPECT_FALSE(obj("vipWheel").activeSelf());
    const AudioClip* sound = on<AudioSource>("vipCar").playingClip();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->name(), "Explosion");

    // The two steps bracket the delay: at 1.9 seconds the failed screen is still hidden, and at
    // 2.1 it shows.
    f.advance(1.9);
    EXPECT_FALSE(obj("failed").activeSelf());
    f.advance(0.2);
    EXPECT_TRUE(obj("failed").activeSelf());
    EXPECT_FALSE(obj("complete").activeSelf());
}

TEST_F(ConvoyTest, ADeadVipIgnoresHits) {
    f.frame();
    vip().health = 0;
    vip().TakeDamage(10);
    ASSERT_FALSE(vip().isAlive);
    bar().setFillAmount(0.25f); // so that a change would show
    // If these hits still counted, health would fall to -30 or the bar would move from its marker
    // value.
    for (int i = 0; i < 3; ++i) {
        vip().TakeDamage(10);
    }
    EXPECT_FLOAT_EQ(vip().health, 0);
    EXPECT_FLOAT_EQ(bar().fillAmount(), 0.25f);
}

// [SECTION] Speed zones

struct ZoneCase {
    const char* name;
    const char* tag;
    bool enters;
    bool turningBefore;
    bool turningAfter;
    // 10 is the scene's speed and means the event was ignored, 7 is the speed in a zone and 12 the
    // speed after it.
    float speed;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << c.name;
}

class ZoneTags : public ConvoyTest, public testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneTags, OnlyTheLeadCarEnteringAndTheLastCarLeavingCount) {
    const ZoneCase& c = GetParam();
    f.frame();
    // The probe stands in for a car by its tag alone. The handlers are called directly, so nothing
    // has to drive or overlap.
    SceneObject& probe = f.rt().createObject("probe");
    probe.setTag(c.tag);
    Collider& collider = probe.add<BoxCollider>();
    // Each case starts from the value that a counting event would flip, so an ignored tag shows as
    // no change.
    controller().isTurning = c.turningBefore;
    auto& zone = on<game::SpeedManager>("turn");
    if (c.enters) {
        zone.onTriggerEnter(collider);
    } else {
        zone.onTriggerLeave(collider);
    }
    EXPECT_EQ(controller().isTurning, c.turningAfter);
    expectConvoy(c.speed, false);
    // The zone logs "exit" only when the last car leaves, the one case that ends at 12.
    EXPECT_EQ(f.logs().count("exit"), c.speed == 12 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneTags,
    testing::Values(ZoneCase{"FirstCarEntersAndSlows", "FirstCar", true, false, true, 7},
                    ZoneCase{"FirstCarLeaves", "FirstCar", false, true, true, 10},
                    ZoneCase{"LastCarEnters", "LastCar", true, false, false, 10},
                    ZoneCase{"LastCarLeavesAndSpeedsUp", "LastCar", false, true, false, 12},
                    ZoneCase{"VipEnters", "VIP", true, false, false, 10},
                    ZoneCase{"VipLeaves", "VIP", false, true, true, 10}),
    [](const testing::TestParamInfo<ZoneCase>& info) { return info.param.name; });

// The road: the zone spans z 50..70 and the destination z 148..152; the cars are 4 long.
TEST_F(ConvoyTest, TheConvoySlowsThroughAZoneAndAHitKeepsTheSpeedOfWhereItIs) {
    startConvoy();
    driveUntil([&] { return lead().pathPosition() >= 30; }, "the road before the zone");
    expectConvoy(10, true);
    // Outside a zone a hit speeds the convoy up from 10 to 12; the same hit inside the zone,
    // below, leaves it at 7.
    vip().TakeDamage(10);
    expectConvoy(12, true);

    driveUntil([&] { return controller().isTurning; }, "the zone");
    // Positions are those of a car's middle: with 2 of its 4 units ahead of it, the front touches
    // z 50 at 48. The tolerance allows for the distance covered within a frame.
    EXPECT_NEAR(lead().pathPosition(), 48, 0.5f) << "the lead car's front meets the zone";
    expectConvoy(7, true);
    vip().TakeDamage(10);
    expectConvoy(7, true);

    driveUntil([&] { return !controller().isTurning; }, "the end of the zone");
    // The last car's back is 2 behind its middle, so it clears z 70 at 72. Until then the whole
    // convoy stays slow, although the lead car left long before.
    EXPECT_NEAR(last().pathPosition(), 72, 0.5f) << "the last car's back leaves the zone";
    expectConvoy(12, true);
    EXPECT_EQ(f.logs().count("exit"), 1);
    vip().TakeDamage(10);
    expectConvoy(12, true);
}

TEST_F(ConvoyTest, TheVipReachingTheDestinationStopsTheConvoyAndCompletesTheLevel) {
    startConvoy();
    // At 148 the lead car's middle is already inside the destination, so a trigger that took any
    // car would have fired by now.
    driveUntil([&] { return lead().pathPosition() >= 148; }, "the lead car in the destination");
    expectConvoy(12, true);
    EXPECT_FALSE(controller().outcomeStarted()) << "only the VIP's car counts";

    driveUntil([&] { return !lead().moving(); }, "the stop");
    // The VIP's front reaches the destination's edge at 148 when its middle is at 146.
    EXPECT_NEAR(on<PathMover>("vipCar").pathPosition(), 146, 0.5f);
    expectConvoy(12, false);
    EXPECT_TRUE(stopWheels());
    EXPECT_TRUE(controller().outcomeStarted());
    // Just past the two seconds that an outcome waits before its screen shows.
    f.advance(2.1);
    EXPECT_TRUE(obj("complete").activeSelf());
    EXPECT_FALSE(obj("failed").activeSelf());
}

TEST_F(ConvoyTest, AnOutcomeRequestWithoutAControllerIsOneLineThatSaysSo) {
    f.frame();
    f.rt().destroy(obj("controller"));
    f.frame();
    auto& destination = on<game::Destination>("destination");
    // Called through the runtime by operation name, so that the missing controller ends as one log
    // line naming the object and the operation.
    f.rt().invoke(destination, *destination.kind()->operation("GameComplete"), {});
    EXPECT_EQ(f.logs().count("Destination on 'Destination': GameComplete: missing reference: no "
                             "live GameplayScript_Handler in the scene"),
              1);
}

// The hit fails on the missing controller before it changes anything: health stays at 100 rather
// than 90, and the bar at 1 rather than 0.9. Damage must therefore not be applied ahead of that
// lookup.
TEST_F(ConvoyTest, AHitThatCannotReachTheConvoyLeavesHealthAndTheBarAsTheyWere) {
    f.frame();
    f.rt().destroy(obj("controller"));
    f.frame();
    const Value args[] = {10.0};
    f.rt().invoke(vip(), *vip().kind()->operation("TakeDamage"), args);
    EXPECT_EQ(f.logs().count("VIP on 'Convoy/VipCar': TakeDamage: missing reference"), 1);
    EXPECT_FLOAT_EQ(vip().health, 100);
    EXPECT_FLOAT_EQ(bar().fillAmount(), 1);
}

// [SECTION] The convoy and its wheels

TEST_F(ConvoyTest, WheelsSpinAFixedStepAFrameUntilTheConvoyStops) {
    f.frame();
    // Taken after the first frame, so that just the next two frames count.
    const glm::quat start = obj("leadWheel").transform().localRotation();
    f.frames(2);
    // Two frames of 50 degrees about the wheel's own left axis.
    const glm::quat spun = start * glm::angleAxis(glm::radians(100.0f), glm::vec3(-1, 0, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // above 0.9999 means the two differ by less than about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(obj("leadWheel").transform().localRotation(), spun)), 0.9999f);

    convoy().Stop();
    EXPECT_TRUE(stopWheels());
    const glm::quat stopped = obj("leadWheel").transform().localRotation();
    // Three more frames of spinning would turn the wheel by 150 degrees.
    f.frames(3);
    EXPECT_GT(std::abs(glm::dot(obj("leadWheel").transform().localRotation(), stopped)), 0.9999f);
}

TEST_F(ConvoyTest, AConvoyWithoutMoversStopsNothingAndLeavesTheWheelsSpinning) {
    startConvoy();
    f.frame();
    // With no movers, none of the three calls below has an effect: the wheels' stop flag stays
    // false, and the cars keep moving at 10 instead of halting or speeding up to 12.
    convoy().Mover.clear();
    convoy().Stop();
    convoy().isVipKilled();
    convoy().isAttacked();
    EXPECT_FALSE(stopWheels());
    expectConvoy(10, true);
}

TEST_F(ConvoyTest, TheVipCanvasFacesThePlayerAndSaysOnceWhenItHasNone) {
    f.frame();
    const Transform& canvas = obj("vipCanvas").transform();
    const glm::vec3 toPlayer =
        glm::normalize(obj("gunner").transform().position() - canvas.position());
    // The dot product of two unit vectors is the cosine of the angle between them, so this allows
    // less than one degree.
    EXPECT_GT(glm::dot(canvas.forward(), toPlayer), 0.9999f);

    // Three frames without a player must give one log line, not one per frame.
    on<game::VipCanvas>("vipCanvas").player = nullptr;
    f.frames(3);
    EXPECT_EQ(f.logs().count("VipCanvas on 'Convoy/VipCar/VipCanvas': field 'player' is not set"),
              1);
}

} // namespace
