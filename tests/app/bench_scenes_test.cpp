// The benchmark scenes, generated from the gameplay scene, still load and play their load: the
// heavy level starts after the objective dialog, the enemies hit the VIP, the gun fires, and
// nothing is logged as an error. A few hundred frames, so a scene that rots is caught here
// rather than when somebody measures.

#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Work {
    long pausedFrames = -1;
    long vipHits = -1;
    long shots = -1;
};

Work workOf(const std::string& stats) {
    Work w;
    const size_t at = stats.find("paused_frames=");
    if (at != std::string::npos) {
        std::sscanf(stats.c_str() + at,
                    "paused_frames=%ld rays=%*d sight_rays=%*d vip_hits=%ld shots=%ld",
                    &w.pausedFrames, &w.vipHits, &w.shots);
    }
    return w;
}

TEST(BenchScenes, EachPlaysItsLoadWithoutErrors) {
    for (const char* scene : {"bench-light.json", "bench-heavy.json"}) {
        SCOPED_TRACE(scene);
        testing_support::TempDir dir;
        const std::string data = (dir.path() / "data").string();
        ASSERT_EQ(testing_support::runConvoy(dir.path(), {"settings", "set", "SelectedLevel", "1",
                                                          "--int", "--data-dir", data})
                      .code,
                  0);
        const std::string file = (fs::path(CONVOY_ASSETS) / "scenes" / scene).string();
        const auto run = testing_support::runConvoy(
            dir.path(), {"run", "--headless", "--autoplay", "--scene", file, "--frames", "900",
                         "--stats", "--assets", CONVOY_ASSETS, "--data-dir", data});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
        const Work w = workOf(run.out);
        EXPECT_EQ(w.pausedFrames, 1) << run.out;
        EXPECT_GT(w.vipHits, 0) << run.out;
        EXPECT_GT(w.shots, 0) << run.out;
    }
}

} // namespace
