// The template optimiser, score keeper and rotating prop, each on a scene built here.

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/services/device_services.h"
#include "game/toolkit/ToolKit_Optimizer.h"
#include "game/toolkit/Toolkit_Rotate.h"
#include "game/toolkit/Toolkit_Score.h"
#include "tests/game/monetisation/game_run.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

using game_testing::GameRun;
using testing_support::TempDir;

namespace {

// Created once its wait is set, as a scene file's fields are bound before its creation.
void addOptimizer(GameRun& run, float waitTime) {
    auto& object = run.rt().createObject("Optimizer");
    // The object is inactive while the component is added, so nothing is created until the last
    // line switches it on; by then waitTime holds the test's value and not the default.
    object.setActive(false);
    object.add<game::ToolKit_Optimizer>().waitTime = waitTime;
    object.setActive(true);
}

engine::HeadlessOptions withMemory(int memoryMb) {
    engine::HeadlessOptions options;
    options.memoryMb = memoryMb;
    return options;
}

} // namespace

// [SECTION] Optimiser

TEST(ToolKitOptimizer, AfterItsWaitSetsTheFrameRateVSyncAndTheQualityFromMemory) {
    struct Case {
        int memoryMb;
        // An empty level stands for a memory size at which the optimiser picks nothing: the device
        // keeps the level it had and no "Quality" key is written.
        std::optional<int> level;
    };
    // Each limit is tried on both sides: 3501 MB gives level 3 but 3500 gives 2, and 2501 gives 2
    // but 2500 gives 1. 1500 is a case of its own, since 1501 gives 1, 1499 gives 0 and 1500
    // itself changes nothing.
    const std::vector<Case> cases = {
        {3501, 3}, {3500, 2}, {2501, 2}, {2500, 1}, {1501, 1}, {1500, std::nullopt}, {1499, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        GameRun run(dir.path(), withMemory(c.memoryMb));
        auto& device = run.rt().model<engine::DeviceServices>();
        // Read before the optimiser exists, since the 1500 MB case is compared with this level at
        // the end.
        const int before = device.qualityLevel();
        addOptimizer(run, 2.0F);
        EXPECT_EQ(device.sleepTimeout(), engine::DeviceServices::kNeverSleep) << "at creation";
        // 1.9 s falls short of the 2 s wait and the next 0.2 s carries it to 2.1 s, so the change
        // has to fall between the two checks.
        run.advance(1.9);
        EXPECT_NE(device.targetFrameRate(), 60) << c.memoryMb;
        run.advance(0.2);
        EXPECT_EQ(device.targetFrameRate(), 60) << c.memoryMb;
        EXPECT_EQ(device.vSyncCount(), 0) << c.memoryMb;
        EXPECT_EQ(device.qualityLevel(), c.level.value_or(before)) << c.memoryMb;
        // typeOf tells a missing key from a stored one, which the fallback of -1 in the next check
        // could not do by itself.
        EXPECT_EQ(run.store().typeOf("Quality").has_value(), c.level.has_value()) << c.memoryMb;
        EXPECT_EQ(run.store().getInt("Quality", -1), c.level.value_or(-1)) << c.memoryMb;
    }
}

TEST(ToolKitOptimizer, WaitsInGameTimeSoNothingHappensWhilePaused) {
    TempDir dir;
    GameRun run(dir.path(), withMemory(4096));
    auto& device = run.rt().model<engine::DeviceServices>();
    // The clock is stopped before the optimiser is created, so no part of its wait can pass in
    // running time.
    run.rt().clock().setTimeScale(0.0F);
    addOptimizer(run, 2.0F);
    run.advance(10.0);
    EXPECT_NE(device.targetFrameRate(), 60);
    EXPECT_FALSE(run.store().typeOf("Quality").has_value());
    run.rt().clock().setTimeScale(1.0F);
    // The ten paused seconds count for nothing: the full 2 s wait still has to pass after the
    // clock resumes. 4096 MB is above 3500, hence level 3.
    run.advance(2.1);
    EXPECT_EQ(device.targetFrameRate(), 60);
    EXPECT_EQ(device.qualityLevel(), 3);
}

// [SECTION] Score

struct ScoreRun {
    explicit ScoreRun(const TempDir& dir) : run(dir.path()) {}
    // The frame lets the component start and read the stored total, so a test that needs a
    // starting total must write it to the store before calling this.
    game::Toolkit_Score& start() {
        auto& score = run.rt().createObject("Score").add<game::Toolkit_Score>();
        run.frame();
        return score;
    }
    // The fallback of -999 is no total that these tests expect, so a key that was never written
    // fails the comparison.
    int stored() { return run.store().getInt("TotalScore", -999); }
    GameRun run;
};

TEST(ToolkitScore, AddsAndSubtractsFromTheTotalItReadAndStoresEachChange) {
    TempDir dir;
    ScoreRun s(dir);
    s.run.store().setInt("TotalScore", 10);
    game::Toolkit_Score& score = s.start();
    EXPECT_EQ(game::Toolkit_Score::Instance(s.run.rt()).get(), &score);
    score.Toolkit_Score_Add_Score(5);
    EXPECT_EQ(s.stored(), 15);
    EXPECT_EQ(score.currentScore, 15);
    EXPECT_EQ(score.toolKit_Total_Score, 15);
    score.Toolkit_Score_Sub_Score(20);
    EXPECT_EQ(s.stored(), -5);
    score.Toolkit_Score_Add_Score(-3);
    EXPECT_EQ(s.stored(), -8) << "a negative amount added subtracts";

    // The store is changed behind the component's back. The next add gives -8 + 1 = -7 and not
    // 101, which shows that the total is not read again after the start.
    s.run.store().setInt("TotalScore", 100);
    score.Toolkit_Score_Add_Score(1);
    EXPECT_EQ(s.stored(), -7) << "works from the total it last stored";
}

TEST(ToolkitScore, AFirstAddWithNothingStoredStartsFromZero) {
    TempDir dir;
    ScoreRun s(dir);
    s.start().Toolkit_Score_Add_Score(7);
    EXPECT_EQ(s.stored(), 7);
}

TEST(ToolkitScore, AtTheLimitsTheTotalStaysAtTheLimitWithOneLine) {
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    constexpr int kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        int stored;
        bool add;
        int amount;
        int total;
        // How many log lines the one call should leave: 1 if the true result lies beyond the
        // limit, 0 if it fits, even when it lands exactly on the limit.
        int lines;
    };
    // The amounts include ones whose negation or sum does not fit in 32 bits. 0 - kMin would be
    // kMax + 1, so it stops at kMax with a line, while -1 - kMax is exactly kMin and needs none.
    const std::vector<Case> cases = {
        {kMax - 1, true, 1, kMax, 0},  {kMax - 1, true, 5, kMax, 1}, {kMax, true, kMax, kMax, 1},
        {kMin + 1, false, 1, kMin, 0}, {kMin, false, 1, kMin, 1},    {0, false, kMin, kMax, 1},
        {-1, false, kMax, kMin, 0},    {kMin, true, kMin, kMin, 1},  {kMax, false, kMin, kMax, 1},
    };
    for (const Case& c : cases) {
        // A new directory and run for each case keep the stored total and the log count of one
        // case out of the next.
        TempDir dir;
        ScoreRun s(dir);
        s.run.store().setInt("TotalScore", c.stored);
        game::Toolkit_Score& score = s.start();
        if (c.add) {
            score.Toolkit_Score_Add_Score(c.amount);
        } else {
            score.Toolkit_Score_Sub_Score(c.amount);
        }
        EXPECT_EQ(s.stored(), c.total) << c.stored << (c.add ? " + " : " - ") << c.amount;
        EXPECT_EQ(s.run.logs().count("stays at its limit"), c.lines) << c.stored;
    }
}

// [SECTION] Rotation

TEST(ToolkitRotate, TurnsAQuarterTurnASecondAtY90AndStandsStillWhilePaused) {
    TempDir dir;
    GameRun run(dir.path());
    auto& prop = run.rt().createObject("Prop");
    prop.add<game::Toolkit_Rotate>().Y = 90.0F;
    run.frame();
    const glm::vec3 start = prop.transform().forward();
    run.advance(1.0);
    const glm::vec3 turned = prop.transform().forward();
    // The dot product of two unit vectors is 0 at a right angle. The 0.03 allows an error of about
    // 1.7 degrees, or some 0.02 s of turning at 90 degrees a second, because time advances in
    // whole frames.
    EXPECT_NEAR(glm::dot(start, turned), 0.0F, 0.03F) << "a quarter turn";
    EXPECT_NEAR(turned.y, 0.0F, 1e-4F) << "about the vertical axis";
    run.rt().clock().setTimeScale(0.0F);
    run.advance(2.0);
    const glm::vec3 paused = prop.transform().forward();
    EXPECT_NEAR(glm::distance(paused, turned), 0.0F, 1e-6F);
}
