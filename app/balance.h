#pragma once
// `convoy balance`: every level of a gameplay scene played headless by the gunner (plain
// --autoplay) and by the presser alone (--autoplay=dialogs), seed by seed, each run a child
// `convoy run --level N` of this binary; one row a level, and with --check the expectations the
// levels break. See docs/levels.md.

#include "app/options.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

// What the scene says of one level before it is played.
struct LevelFacts {
    int level = 0;
    // A scripted level (the demo waves, a walking level): the VIP takes no fire there, so its
    // health says nothing of the level's difficulty.
    bool scripted = false;
    // The wallet's `rewardPerLevels` entry; none when the table is too short.
    std::optional<int> reward;
};

// One run's result, read from its trace's first "outcome" line.
struct RunResult {
    bool won = false;
    // The run reached its limit without an outcome.
    bool timedOut = false;
    // Game time of the outcome (the limit for a run without one).
    double time = 0.0;
    // The VIP's health at a won outcome; 0 for a lost run, whose VIP was not delivered.
    double vipHealth = 0.0;
    double paid = 0.0;
    double shots = 0.0;
    double kills = 0.0;
    // The stored "TotalLevelsUnlocked" after the outcome.
    std::optional<int> unlocked;
};

// One level's runs: `gunner[i]` and `presser[i]` are seed i + 1's.
struct LevelRuns {
    LevelFacts facts;
    std::vector<RunResult> gunner;
    std::vector<RunResult> presser;
};

// The report's row of a level.
struct LevelRow {
    int level = 0;
    int runs = 0;
    int gunnerWins = 0;
    double vipLowest = 0.0;
    double vipMedian = 0.0;
    double timeMedian = 0.0;
    double paidMedian = 0.0;
    // The level a gunner's win opened (the stored "TotalLevelsUnlocked" after it); none when no
    // win opened one, as on the last level.
    std::optional<int> opens;
    int presserWins = 0;
    double shotsMedian = 0.0;
    double killsMedian = 0.0;
};

LevelRow rowOf(const LevelRuns& runs);

// The broken expectations of the levels played, one line each, in level order. `tableSize` is
// the length of the wallet's reward table.
std::vector<std::string> brokenExpectations(const std::vector<LevelRuns>& levels, size_t tableSize);

int balanceCommand(const Options& options);

} // namespace app
