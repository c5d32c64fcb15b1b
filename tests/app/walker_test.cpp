// The walker on a yard built in code: a walking character placed from its template, a wall
// between it and a task zone, and a task button that the zone shows; and a zone it cannot reach.

#include "app/walker.h"
#include "engine/data/scene_file_loader.h"
#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/ui/button.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Stands in for the level's task zone: a "Player" entering shows the task button.
class TaskTriger : public engine::Component {
public:
    engine::Ref<engine::SceneObject> button;
    int entered = 0;
    // Counts entries and not frames spent inside, so a walker that leaves and comes back would
    // raise the count to 2.
    void onTriggerEnter(engine::Collider& other) override {
        if (other.object().compareTag("Player")) {
            ++entered;
            button->setActive(true);
        }
    }
};

// Stands in for the director: a press of the task button hides it and counts.
class Director : public engine::Component {
public:
    engine::Ref<engine::SceneObject> button;
    int presses = 0;
    // Registered as an operation below and called through the button's onClick, so the count rises
    // only if the press goes through the UI.
    void TaskButtonPress() {
        ++presses;
        button->setActive(false);
    }
};

// `at` is the box's middle and `size` its full extent. The braces matter: a list made up of pairs
// that start with a string becomes a JSON object, so "components" needs one more level to be an
// array holding one object.
json box(const std::string& id, glm::vec3 at, glm::vec3 size) {
    return {{"id", id},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"components", {{{"kind", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}}}};
}

json yard(const std::vector<json>& walls) {
    json objects = json::array();
    // One unit thick around y = -0.5, so its top is at y = 0, the height at which the hero is
    // placed.
    objects.push_back(box("floor", {0, -0.5f, 0}, {80, 1, 80}));
    for (const json& wall : walls) {
        objects.push_back(wall);
    }
    objects.push_back({{"id", "hero"},
                       {"template", "@template/WalkingCharacter1"},
                       {"transform", {{"position", {0, 0, 0}}}}});
    // Covers z from 11 to 13, straight ahead of the hero's start. Its button reference names an
    // object that comes later in the list.
    objects.push_back({{"id", "zone"},
                       {"transform", {{"position", {0, 1, 12}}}},
                       {"components",
                        {{{"kind", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}},
                         {{"kind", "TaskTriger"}, {"button", "#taskButton"}}}}});
    objects.push_back(
        {{"id", "director"}, {"components", {{{"kind", "Director"}, {"button", "#taskButton"}}}}});
    // The button starts inactive, so there is nothing to press until the zone shows it.
    objects.push_back(
        {{"id", "hud"},
         {"components", {{{"kind", "Canvas"}}}},
         {"children",
          {{{"id", "taskButton"},
            {"active", false},
            {"components",
             {{{"kind", "UiRect"},
               {"minAnchor", {0.8, 0.3}},
               {"maxAnchor", {0.8, 0.3}},
               {"size", {160, 160}}},
              {{"kind", "UiImage"}},
              {{"kind", "Button"},
               {"onClick",
                {{{"target", "#director:Director"}, {"call", "TaskButtonPress"}}}}}}}}}}});
    return {{"objects", objects}};
}

class WalkerTest : public testing::Test {
protected:
    // The kinds must be registered before load(), under the same names that yard() writes, or the
    // scene's components cannot be made.
    WalkerTest() {
        game::registerWalkingKinds(f.kinds);
        f.kinds.add<TaskTriger>("TaskTriger").field("button", &TaskTriger::button);
        f.kinds.add<Director>("Director")
            .field("button", &Director::button)
            .op("TaskButtonPress", &Director::TaskButtonPress);
    }
    // Goes through a real scene file, as the loader takes a path. From then on the walker is
    // driven by the frame observer, so a test has only to run frames.
    void load(const json& scene) {
        ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(
            dir.write("Yard.json", scene.dump())));
        rt().addFrameObserver([this] { walker.afterFrame(rt()); });
    }
    engine::Runtime& rt() { return f.rt(); }
    // Dereferences without a check: the id and the component must exist in the loaded yard.
    template <class T> T& on(const char* id) { return *rt().findById(id)->get<T>(); }

    testing_support::TempDir dir;
    testing_support::RuntimeFixture f{CONVOY_ASSETS};
    app::Walker walker;
};

TEST_F(WalkerTest, WalksRoundAWallIntoTheZoneAndPressesTheTaskButton) {
    // The wall covers x from -4 to 6 at z = 6, across the straight line from z = 0 to z = 12. From
    // x = 0 the left end is 4 away and the right end 6.
    load(yard({box("wall", {1, 1.5f, 6}, {10, 3, 0.5f})}));
    const auto& zone = on<TaskTriger>("zone");
    const auto& director = on<Director>("director");
    int frames = 0;
    // Bounded at 1200 frames, 20 s at 60 frames a second, so a walker that gets stuck fails the
    // checks below and does not hang the test.
    while (director.presses == 0 && frames < 60 * 20) {
        f.frame();
        ++frames;
    }
    EXPECT_EQ(zone.entered, 1);
    EXPECT_EQ(director.presses, 1);
    EXPECT_FALSE(rt().findById("taskButton")->activeSelf());
    const glm::vec3 at = rt().findById("hero")->transform().position();
    EXPECT_NEAR(at.z, 12.0f, 1.5f);
    // Round the wall's nearer end, on the left, in about the time of the walk.
    EXPECT_LT(frames, 60 * 8);
    EXPECT_FALSE(f.logs().contains("walker: no progress"));
}

TEST_F(WalkerTest, WarnsOnceWhenItComesNoNearerFor30Seconds) {
    // Four walls closed around the zone: north and south cover x from -3 to 3, east and west z
    // from 9.75 to 14.25, so they overlap at the corners and leave no gap.
    load(yard({box("north", {0, 1.5f, 14}, {6, 3, 0.5f}), box("south", {0, 1.5f, 10}, {6, 3, 0.5f}),
               box("east", {3, 1.5f, 12}, {0.5f, 3, 4.5f}),
               box("west", {-3, 1.5f, 12}, {0.5f, 3, 4.5f})}));
    f.advance(29.0);
    EXPECT_EQ(f.logs().count("walker: no progress for 30 s toward"), 0);
    // 69 s in all, enough for a second span of 30 s without progress after the short walk up to
    // the wall. The count must still be 1.
    f.advance(40.0);
    EXPECT_EQ(f.logs().count("walker: no progress for 30 s toward"), 1);
    EXPECT_EQ(on<TaskTriger>("zone").entered, 0);
}

} // namespace
