// The scene runtime on its own, linked without the file readers and the models: it runs frames,
// and a scene load asked for with no scene loader installed is one line that keeps the current
// scene.

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Runs a scene runtime that has no scene loader installed. The fixture registers the component,
// builds the runtime over that registry and captures its log; the tests then make objects and step
// frames of a sixtieth of a second. The component counts its updates and holds a routine that
// waits on a load, so a test can see both that frames go on and that a refused load still releases
// its waiter.
class Waiter : public Component {
public:
    int updates = 0;
    bool waitEnded = false;
    void onUpdate() override { ++updates; }
    Routine waitFor(std::shared_ptr<SceneLoad> load) {
        co_await until(std::move(load));
        waitEnded = true;
    }
};

class SceneAlone : public testing::Test {
protected:
    SceneAlone() : rt(describe(kinds), {}), logs(rt.log()) { rt.log().setEcho(false); }
    static const KindRegistry& describe(KindRegistry& kinds) {
        kinds.add<Waiter>("Waiter");
        return kinds;
    }
    void frame() { rt.runFrame(1.0 / 60.0); }

    // Members are built in this order: the registry must exist before describe() fills it for the
    // runtime, and the runtime before the log capture that reads from it.
    KindRegistry kinds;
    Runtime rt;
    LogCapture logs;
};

TEST_F(SceneAlone, FramesRunWithNoSceneLoader) {
    ASSERT_EQ(rt.sceneLoader(), nullptr);
    SceneObject& o = rt.createObject("Lone");
    Waiter& w = o.add<Waiter>();
    frame();
    frame();
    EXPECT_EQ(w.updates, 2);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SceneAlone, ALoadWithNoSceneLoaderLogsOneLineAndKeepsTheCurrentScene) {
    SceneObject& o = rt.createObject("Keeper");
    Waiter& w = o.add<Waiter>();
    const Ref<SceneObject> keeper = o.ref();
    const std::string before = rt.activeSceneName();

    auto byName = rt.loadScene("Menu", LoadMode::Background);
    // The routine starts waiting on a load that was already refused, so waitEnded can turn true
    // only if the wait accepts cancellation as an end.
    w.startRoutine(w.waitFor(byName));
    auto byPosition = rt.loadScene(3);
    frame();
    frame();

    ASSERT_EQ(logs.lines().size(), 2U);
    EXPECT_EQ(logs.lines()[0].text, "no scene loader is installed to load scene \"Menu\"; "
                                    "staying in \"" +
                                        before + "\"");
    EXPECT_EQ(logs.lines()[1].text, "no scene loader is installed to load the scene at build "
                                    "position 3; staying in \"" +
                                        before + "\"");
    EXPECT_EQ(rt.activeSceneName(), before);
    ASSERT_TRUE(keeper.alive());
    EXPECT_TRUE(keeper->activeInHierarchy());
    EXPECT_EQ(w.updates, 2);
    // Refused means cancelled and not done, whichever way the scene was named.
    for (const auto& load : {byName, byPosition}) {
        EXPECT_TRUE(load->cancelled());
        EXPECT_FALSE(load->done());
    }
    EXPECT_EQ(byName->sceneName(), "Menu");
    EXPECT_TRUE(w.waitEnded) << "a routine waiting on a refused load goes on";
}

} // namespace
} // namespace engine
