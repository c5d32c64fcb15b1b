// Loading scenes: swaps, single instances, objects that survive, background loads, and the
// build's scene list.

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <set>

using namespace engine;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

class Controller;
struct ControllerInstance {
    using type = Ref<Controller>;
};
struct OutgoingProbe {
    using type = Ref<SceneObject>;
};

// Publishes itself on creation, as the game's single instances do.
class Controller : public Component {
public:
    int value = 0;
    bool sawOutgoingGone = false;
    void onCreate() override {
        sawOutgoingGone = !runtime().globals().get<OutgoingProbe>().alive();
        runtime().globals().get<ControllerInstance>() = refTo(*this);
    }
};

class Survivor : public Component {
public:
    int frames = 0;
    int ticks = 0;
    void tick() { ++ticks; }
    Routine countFrames() {
        for (;;) {
            co_await nextFrame();
            ++frames;
        }
    }
};

std::string sceneWithObjects(int count) {
    std::string objects;
    for (int i = 0; i < count; ++i) {
        objects += (i ? ",\n" : "") + std::string("{\"id\": \"o") + std::to_string(i) +
                   "\", \"name\": \"O" + std::to_string(i) + "\"}";
    }
    return "{\"objects\": [\n" + objects + "\n]}";
}

class SceneLoadTest : public testing::Test {
protected:
    SceneLoadTest() : f(dir.path()) {
        dir.write("build.json", R"({"scenes": ["Menu", "1.Gameplay", "Big"]})");
        dir.write("scenes/Menu.json", R"({"objects": [
            {"id": "menu", "name": "Menu", "components": [{"kind": "Controller", "value": 1}]}
        ]})");
        dir.write("scenes/1.Gameplay.json", R"({"objects": [
            {"id": "gsh", "name": "Controller", "components": [{"kind": "Controller", "value": 2}]},
            {"id": "road", "name": "Road", "children": [{"id": "bend", "name": "Bend"}]}
        ]})");
        dir.write("scenes/Big.json", sceneWithObjects(800));
        f.kinds.add<Controller>("Controller").field("value", &Controller::value);
        f.kinds.add<Survivor>("Survivor").op("tick", &Survivor::tick);
    }
    Controller* published() { return f.rt().globals().get<ControllerInstance>().get(); }

    TempDir dir;
    RuntimeFixture f;
};

TEST_F(SceneLoadTest, ReloadingASceneByItsNameMakesNewInstancesThatTakeOverTheSingleInstance) {
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("1.Gameplay"));
    Ref<Controller> first = f.rt().globals().get<ControllerInstance>();
    ASSERT_TRUE(first.alive());
    f.rt().globals().get<OutgoingProbe>() = f.rt().findById("bend")->ref();

    f.rt().loadScene(f.rt().activeSceneName());
    f.frame();
    EXPECT_EQ(f.rt().activeSceneName(), "1.Gameplay");
    EXPECT_FALSE(first.alive());
    ASSERT_NE(published(), nullptr);
    EXPECT_EQ(published()->value, 2);
    EXPECT_TRUE(published()->sawOutgoingGone)
        << "the outgoing scene is gone before the incoming one's creation runs";
}

TEST_F(SceneLoadTest, ASurvivingObjectKeepsItsStateChildrenRoutinesAndScheduledCalls) {
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Menu"));
    SceneObject& keeper = f.rt().createObject("Keeper");
    SceneObject& child = f.rt().createObject("Child", &keeper);
    Survivor& s = keeper.add<Survivor>();
    s.startRoutine(s.countFrames());
    s.scheduleRepeating("tick", 0.5f, 0.5f);
    f.rt().markSurvivesLoads(keeper);
    f.frames(3);

    f.rt().loadScene("1.Gameplay");
    f.frame();
    EXPECT_EQ(f.rt().activeSceneName(), "1.Gameplay");
    f.advance(1.0);
    EXPECT_EQ(s.frames, 4 + 60);
    EXPECT_EQ(s.ticks, 2);
    ASSERT_EQ(keeper.children().size(), 1U);
    EXPECT_EQ(keeper.children()[0], &child);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_EQ(f.rt().findById("menu"), nullptr);
}

TEST_F(SceneLoadTest, ABackgroundLoadShowsMonotonicProgressInSlicesAndEndsDone) {
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Menu"));
    auto load = f.rt().loadScene("Big", engine::LoadMode::Background);
    std::vector<float> seen;
    int frames = 0;
    while (!load->done() && frames < 100) {
        f.frame();
        ++frames;
        seen.push_back(load->progress());
        if (!load->done()) {
            EXPECT_LT(load->progress(), 1.0f);
            EXPECT_EQ(f.rt().activeSceneName(), "Menu");
        }
    }
    ASSERT_TRUE(load->done());
    EXPECT_EQ(frames, 7) << "800 objects in slices of 128";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(std::set<float>(seen.begin(), seen.end()).size(), 3U);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(f.rt().activeSceneName(), "Big");
    EXPECT_NE(f.rt().findById("o799"), nullptr);
}

TEST_F(SceneLoadTest, TheLastRequestWinsAndAnUnknownNameKeepsTheCurrentScene) {
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadNow("Menu"));
    auto abandoned = f.rt().loadScene("Big", engine::LoadMode::Background);
    f.frame();
    f.rt().loadScene("1.Gameplay");
    f.frame();
    EXPECT_EQ(f.rt().activeSceneName(), "1.Gameplay");
    EXPECT_TRUE(abandoned->cancelled());
    EXPECT_FALSE(abandoned->done());
    EXPECT_EQ(f.rt().findById("o0"), nullptr) << "the half-built scene was thrown away";

    f.rt().loadScene("Nowhere");
    f.rt().loadScene(7);
    f.frame();
    EXPECT_EQ(f.rt().activeSceneName(), "1.Gameplay");
    EXPECT_TRUE(f.logs().contains("scene \"Nowhere\" is not in the build's scene list"));
    EXPECT_TRUE(f.logs().contains("no scene at build position 7"));
}

TEST_F(SceneLoadTest, ASceneRunFromAFileReloadsUnderItsFileStem) {
    const auto file = dir.write("elsewhere/Sandbox.json", R"({"objects": [
        {"id": "c", "name": "C", "components": [{"kind": "Controller", "value": 9}]}]})");
    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadFileNow(file));
    Ref<Controller> first = f.rt().globals().get<ControllerInstance>();
    f.rt().loadScene("Sandbox");
    f.frame();
    EXPECT_EQ(f.rt().activeSceneName(), "Sandbox");
    EXPECT_FALSE(first.alive());
    ASSERT_NE(published(), nullptr);
    EXPECT_EQ(published()->value, 9);
}

// A name in the build's list is a file's name in scenes/: one that would reach outside the folder
// is left out with one line naming build.json and the entry.
TEST(BuildList, AnEntryThatIsNotAPlainFileNameIsLeftOutWithOneLine) {
    TempDir dir;
    dir.write(
        "build.json",
        R"({"scenes": ["Menu", "../Menu", "sub/Menu", "sub\\Menu", ".hidden", "", "2.Level"]})");
    dir.write("scenes/Menu.json", R"({"objects": []})");
    dir.write("Menu.json", R"({"objects": [{"id": "outside", "name": "Outside"}]})");
    RuntimeFixture f(dir.path());
    const auto& loader = f.rt().model<SceneFileLoader>();

    EXPECT_EQ(loader.buildScenes(), (std::vector<std::string>{"Menu", "2.Level"}));
    for (const char* name : {"../Menu", "sub/Menu", "sub\\Menu", ".hidden", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f.logs().count((dir.path() / "build.json").string() + ": scenes: \"" + name +
                                 "\" is not a scene name"),
                  1);
    }
    EXPECT_EQ(f.logs().lines().size(), 5U);

    f.rt().loadScene("../Menu");
    f.frame();
    EXPECT_EQ(f.rt().findById("outside"), nullptr);
    EXPECT_TRUE(f.logs().contains("scene \"../Menu\" is not in the build's scene list"));
}

} // namespace
