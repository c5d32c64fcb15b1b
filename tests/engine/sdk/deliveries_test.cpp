// When the SDKs' finished work reaches the game.

#include "engine/sdk/deliveries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::Deliveries;
using testing::ElementsAre;

TEST(Deliveries, WorkRunsWhenDueInDueOrderThenPostingOrder) {
    Deliveries d;
    std::vector<std::string> ran;
    d.post(2.0, [&] { ran.push_back("late"); });
    d.post(1.0, [&] { ran.push_back("first"); });
    d.post(1.0, [&] { ran.push_back("second"); });
    d.runDue(0.99);
    EXPECT_TRUE(ran.empty());
    // A sum of frame steps lands a rounding error short of the due time.
    d.runDue(1.0 - 1e-12);
    EXPECT_THAT(ran, ElementsAre("first", "second"));
    d.runDue(5.0);
    EXPECT_THAT(ran, ElementsAre("first", "second", "late"));
    EXPECT_TRUE(d.empty());
}

TEST(Deliveries, WorkPostedWhileRunningWaitsForTheNextRun) {
    Deliveries d;
    std::vector<std::string> ran;
    d.post(1.0, [&] {
        ran.push_back("outer");
        d.post(0.5, [&] { ran.push_back("inner"); });
    });
    d.runDue(1.0);
    EXPECT_THAT(ran, ElementsAre("outer"));
    d.runDue(1.0);
    EXPECT_THAT(ran, ElementsAre("outer", "inner"));
}
