// The physics world: trigger volumes and ray casts through scene objects.

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/runtime_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing::ElementsAre;
using testing_support::RuntimeFixture;

namespace {

using Journal = std::vector<std::string>;

// Notes the triggers its object hears, as "object:enter:other".
class TriggerLog : public Component {
public:
    // Set by listen() before any step runs, because both callbacks write through it with no null
    // check. The tests point every log at one shared journal, so it also records the order in
    // which different objects are told.
    Journal* journal = nullptr;
    // When set, the enter callback destroys the object it has just been told about, while the
    // world is still delivering its events.
    bool destroyOtherOnEnter = false;
    // The line is written before the destroy, so the other object's name is read while that object
    // is certainly still there.
    void onTriggerEnter(Collider& other) override {
        journal->push_back(object().name() + ":enter:" + other.object().name());
        if (destroyOtherOnEnter) {
            runtime().destroy(other.object());
        }
    }
    // Reads the name through the other collider, so a leave caused by a destroy has to arrive
    // while the destroyed object can still be read.
    void onTriggerLeave(Collider& other) override {
        journal->push_back(object().name() + ":leave:" + other.object().name());
    }
};

// Base for the physics tests: box() builds the scene, listen() attaches a log, and world() lets a
// test cast rays or take a physics step by hand.
class PhysicsTest : public testing::Test {
protected:
    PhysicsTest() { f.kinds.add<TriggerLog>("TriggerLog"); }

    // Makes an object with one box collider. `at` is local, so it is relative to `parent` when
    // there is one, and `size` is the full extent: {10, 10, 10} at the origin spans -5 to 5 on
    // each axis.
    SceneObject& box(const char* name, glm::vec3 at, glm::vec3 size, bool trigger,
                     SceneObject* parent = nullptr) {
        SceneObject& o = f.rt().createObject(name, parent);
        o.transform().setLocalPosition(at);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        // Re-enter so the shape set after add is the one filed.
        c.setEnabled(false);
        c.setEnabled(true);
        return o;
    }
    // Returns the log so that a caller can go on to set destroyOtherOnEnter.
    TriggerLog& listen(SceneObject& o) {
        auto& l = o.add<TriggerLog>();
        l.journal = &journal;
        return l;
    }
    PhysicsWorld& world() { return f.rt().model<PhysicsWorld>(); }

    // Declared before the runtime fixture and so destroyed after it: a callback made while the
    // runtime is torn down still has a journal to write to.
    Journal journal;
    RuntimeFixture f;
};

// Steps are taken by hand here, so each event can be tied to the exact step that caused it.
TEST_F(PhysicsTest, AColliderMovingThroughAVolumeEntersAndLeavesOnceEachInTheRightStep) {
    SceneObject& zone = box("zone", {0, 0, 0}, {10, 10, 10}, true);
    SceneObject& car = box("car", {0, 0, -20}, {2, 2, 4}, false);
    car.add<RigidBody>();
    listen(zone);
    listen(car);
    // At z = -20 the car spans -22 to -18, well short of the zone, so this frame adds nothing to
    // the journal.
    f.frame();
    // 1 unit a physics step; the car's front reaches the zone's back (z = -5) at z = -7.
    int enteredAt = -1;
    // Holds the last step after the enter that wrote anything, since each later one overwrites it.
    // A stray event between the two would show in the journal check at the end instead.
    int leftAt = -1;
    for (int step = 1; step <= 40; ++step) {
        car.transform().setPosition({0, 0, -20.0f + static_cast<float>(step)});
        // Growth of the journal during the step is the sign that an event was delivered in it.
        const size_t before = journal.size();
        world().physicsStep();
        if (journal.size() > before && enteredAt < 0) {
            enteredAt = step;
        } else if (journal.size() > before) {
            leftAt = step;
        }
    }
    EXPECT_EQ(enteredAt, 13); // z = -7: the car spans -9..-5
    // Faces that just touch count as overlapping at both ends: at step 27 the car spans 5..9 and
    // is still inside, and at step 13 touching at -5 was enough to enter.
    EXPECT_EQ(leftAt, 28);    // z = 8: the car spans 6..10, clear of the zone
    EXPECT_THAT(journal, ElementsAre("zone:enter:car", "car:enter:zone", "zone:leave:car",
                                     "car:leave:zone"));
}

// The detection sphere reaches 30 units and covers the zone at z = 18..22, while the enemy's own
// box ends at z = 2. Any event for the zone must therefore come from the child.
TEST_F(PhysicsTest, TriggersPairWithTriggersAndAChildVolumeReportsOnlyToItsOwnObject) {
    SceneObject& enemy = box("enemy", {0, 0, 0}, {2, 2, 4}, false);
    enemy.add<RigidBody>();
    SceneObject& detection = f.rt().createObject("detection", &enemy);
    detection.add<SphereCollider>().radius = 30.0f;
    detection.get<SphereCollider>()->isTrigger = true;
    // The radius and trigger flag were set after the add, so the collider is re-entered here as
    // box() does.
    detection.get<SphereCollider>()->setEnabled(false);
    detection.get<SphereCollider>()->setEnabled(true);
    // The enemy listens to show that it hears nothing: a child's trigger events go to the child's
    // object, not to the object with the rigid body.
    listen(enemy);
    listen(detection);
    SceneObject& zone = box("zone", {0, 0, 20}, {4, 4, 4}, true);
    listen(zone);
    f.frames(3);
    // The volume meets the zone (trigger with trigger) but not its own car's hull.
    EXPECT_THAT(journal, ElementsAre("detection:enter:zone", "zone:enter:detection"));
}

// Three things overlap the volume from the start: a trigger on its own layer, a solid on layer 3
// and a car whose layer is left alone. The car's enter proves that the others are held apart by
// the setting and not by distance.
TEST_F(PhysicsTest, IgnoredLayerPairsStayApartWhileTheSettingHolds) {
    SceneObject& volume = box("volume", {0, 0, 0}, {20, 20, 20}, true);
    volume.setLayer(2);
    listen(volume);
    SceneObject& other = box("other", {5, 0, 0}, {10, 10, 10}, true);
    other.setLayer(2);
    SceneObject& enemy = box("enemy", {0, 0, 5}, {2, 2, 2}, false);
    enemy.setLayer(3);
    box("car", {0, 0, -5}, {2, 2, 2}, false);
    SceneObject& settings = f.rt().createObject("settings");
    // Made inactive before the component is added, so the pairs are filled in by the time the
    // settings take effect.
    settings.setActive(false);
    // The second pair is written 3 then 2 and still parts the layer-2 volume from the layer-3
    // enemy. The third is neither whole nor within 0..31; it is logged as item 2, counting from 0,
    // and the two good pairs still apply.
    settings.add<PhysicsLayers>().ignoredPairs = {{2, 2}, {3, 2}, {1.5f, 40}};
    settings.setActive(true);
    EXPECT_EQ(f.logs().count("ignoredPairs: item 2: expected two whole layers 0..31"), 1);
    f.frames(2);
    EXPECT_THAT(journal, ElementsAre("volume:enter:car"));

    // Off, the pairs meet again; on again, they part with a leave.
    journal.clear();
    // The pairs hold while the object carrying them is active. The car stays in contact
    // throughout, so it gets no second enter.
    settings.setActive(false);
    f.frames(2);
    EXPECT_THAT(journal, ElementsAre("volume:enter:other", "volume:enter:enemy"));
    journal.clear();
    // Nothing has moved, yet the two contacts end with leaves, because a pair that becomes ignored
    // while touching is treated as parted.
    settings.setActive(true);
    f.frames(2);
    EXPECT_THAT(journal, ElementsAre("volume:leave:other", "volume:leave:enemy"));
    // The mask lets through layer 3 alone, and the enemy at z = 5 is found even though its layer
    // is in an ignored pair.
    EXPECT_TRUE(world().raycast({0, 0, 20}, {0, 0, -1}, 100.0f, 1U << 3))
        << "rays keep their masks";
}

// Deactivating and destroying take different routes out of the world but must look the same to the
// volume, which is told of a leave for both.
TEST_F(PhysicsTest, DeactivatingOrDestroyingAnObjectInsideAVolumeReportsALeave) {
    SceneObject& zone = box("zone", {0, 0, 0}, {10, 10, 10}, true);
    listen(zone);
    SceneObject& a = box("a", {0, 0, 0}, {1, 1, 1}, false);
    SceneObject& b = box("b", {1, 0, 0}, {1, 1, 1}, false);
    f.frames(3);
    a.setActive(false);
    f.rt().destroy(b);
    f.frames(3);
    EXPECT_THAT(journal,
                ElementsAre("zone:enter:a", "zone:enter:b", "zone:leave:a", "zone:leave:b"));
    a.setActive(true);
    f.frames(3);
    // Coming back counts as a fresh contact. The journal was not cleared, so the last entry is the
    // one to look at.
    EXPECT_EQ(journal.back(), "zone:enter:a");
}

// Contrasts with destroying a single object: when the zone and its visitor go together, the
// earlier enter must stay the last word.
TEST_F(PhysicsTest, ObjectsGoingWithTheirWholeSceneReportNoLeaves) {
    SceneObject& zone = box("zone", {0, 0, 0}, {10, 10, 10}, true);
    listen(zone);
    box("a", {0, 0, 0}, {1, 1, 1}, false);
    f.frames(3);
    // Scene swaps destroy the outgoing scene the same way the runtime's end does.
    f.reset();
    EXPECT_THAT(journal, ElementsAre("zone:enter:a"));
}

// Both cars are inside the bomb from the first step, so car1 is destroyed while car2's enter is
// still to come. Each car must still get its enter and its leave.
TEST_F(PhysicsTest, ACallbackThatDestroysTheOtherObjectIsSafe) {
    SceneObject& bomb = box("bomb", {0, 0, 0}, {4, 4, 4}, true);
    listen(bomb).destroyOtherOnEnter = true;
    box("car1", {0, 0, 0}, {1, 1, 1}, false);
    box("car2", {1, 0, 0}, {1, 1, 1}, false);
    f.frames(4);
    EXPECT_THAT(journal, ElementsAre("bomb:enter:car1", "bomb:enter:car2", "bomb:leave:car1",
                                     "bomb:leave:car2"));
    // The bomb itself lives on, so a pair still naming a destroyed car would show up in this
    // count.
    EXPECT_EQ(world().contactCount(), 0U);
}

// [SECTION] Rays

struct RayCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    uint32_t mask;
    const char* expectHit; // "" for a miss
    // Measured from the ray's origin to the surface it hits, not to the object's centre; not
    // looked at for a miss.
    float distance;
};

class RayCases : public PhysicsTest, public testing::WithParamInterface<RayCase> {};

TEST_P(RayCases, FirstSolidHitWithinLengthAndMask) {
    // A row along +Z: a trigger at 5, a layer-1 wall at 10, a layer-0 target at 20, layer 3 at 30.
    box("trigger", {0, 0, 5}, {4, 4, 1}, true);
    box("layer1", {0, 0, 10}, {4, 4, 1}, false).setLayer(1);
    box("layer0", {0, 0, 20}, {4, 4, 1}, false);
    box("layer3", {0, 0, 30}, {4, 4, 1}, false).setLayer(3);
    SceneObject& body = box("body", {10, 0, 0}, {2, 2, 2}, false);
    body.add<RigidBody>();
    // The part's place is local to the body, which puts it at z = 1..2 in the world, in front of
    // the body's own box at z = -1..1. A ray coming down from z = 10 meets the part first, at
    // distance 8 and not 9, yet must name the body.
    box("part", {0, 0, 1.5f}, {1, 1, 1}, false, &body);

    const RayCase& c = GetParam();
    const auto hit = world().raycast(c.origin, c.direction, c.maxDistance, c.mask);
    if (std::string(c.expectHit).empty()) {
        // The message is evaluated only when the check fails, and then there is a hit to read the
        // name from.
        EXPECT_FALSE(hit.has_value()) << hit->object->name();
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), c.expectHit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
}

// 1 + 8 = 9, the mask that the case names speak of.
constexpr uint32_t kLayers0And3 = (1U << 0) | (1U << 3);

// The boxes are 1 deep, so a face lies half a unit before its centre: 10 - 0.5 = 9.5 for the wall,
// and 29.5 + 1000 = 1029.5 from far behind. They are 4 wide, so the edge is at x = 2: 1.999 hits
// and 2.01 misses. A length of 19.0 stops half a unit short of the face at 19.5.
INSTANTIATE_TEST_SUITE_P(
    Table, RayCases,
    testing::Values(
        RayCase{"wall_in_front_hides_what_is_behind",
                {0, 0, 0},
                {0, 0, 1},
                500,
                kAllLayers,
                "layer1",
                9.5f},
        RayCase{"mask_9_skips_layer_1", {0, 0, 0}, {0, 0, 1}, 500, kLayers0And3, "layer0", 19.5f},
        RayCase{"mask_9_hits_layer_3", {0, 0, 25}, {0, 0, 1}, 500, kLayers0And3, "layer3", 4.5f},
        RayCase{"length_ends_before_the_target", {0, 0, 0}, {0, 0, 1}, 19.0f, kLayers0And3, "", 0},
        RayCase{"unlimited_length",
                {0, 0, -1000},
                {0, 0, 1},
                kUnlimitedDistance,
                1U << 3,
                "layer3",
                1029.5f},
        RayCase{
            "origin_inside_a_box_skips_it", {0, 0, 20}, {0, 0, 1}, 500, kAllLayers, "layer3", 9.5f},
        RayCase{"a_child_collider_reports_its_bodys_object",
                {10, 0, 10},
                {0, 0, -1},
                500,
                kAllLayers,
                "body",
                8.0f},
        RayCase{"passes_0_001_inside_an_edge",
                {1.999f, 0, 0},
                {0, 0, 1},
                500,
                1U << 0,
                "layer0",
                19.5f},
        RayCase{"passes_0_01_outside_an_edge", {2.01f, 0, 0}, {0, 0, 1}, 500, 1U << 0, "", 0},
        RayCase{"zero_direction_hits_nothing", {0, 0, 0}, {0, 0, 0}, 500, kAllLayers, "", 0}),
    [](const testing::TestParamInfo<RayCase>& info) { return info.param.name; });

TEST_F(PhysicsTest, RaysSeeObjectsMovedSinceTheLastStep) {
    SceneObject& target = box("target", {0, 0, 10}, {2, 2, 2}, false);
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}).has_value());
    // No frame or step runs between the move and the next ray, so the ray itself has to pick up
    // the new place.
    target.transform().setPosition({50, 0, 10});
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, 1}).has_value());
    SceneObject& capsule = f.rt().createObject("capsule");
    capsule.transform().setPosition({0, 0, 30});
    capsule.add<CapsuleCollider>();
    const auto hit = world().raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    // The capsule has never been through a step either. Its surface is met half a unit before its
    // centre at z = 30.
    EXPECT_NEAR(hit->distance, 29.5f, 1e-4f);
}

// [SECTION] Shapes built when first read

// A collider's world shape is built when a ray or a pair test first reads it after a move; each
// way its place can change must leave it stale, or the old shape stays in use.
struct ShapeChange {
    const char* name;
    // Puts the target's collider at z = 30, from z = 10 under `holder`; `elsewhere` is at z = 20.
    void (*apply)(SceneObject& target, SceneObject& holder, SceneObject& elsewhere);
};

class ShapeChanges : public PhysicsTest, public testing::WithParamInterface<ShapeChange> {};

// The same outcome is expected for every kind of change: the target's front face goes from z = 9
// to z = 29, and the zone at z = 28..32 is entered once.
TEST_P(ShapeChanges, TheNextReadSeesTheNewPlace) {
    SceneObject& holder = f.rt().createObject("holder");
    SceneObject& elsewhere = f.rt().createObject("elsewhere");
    elsewhere.transform().setPosition({0, 0, 20});
    SceneObject& target = box("target", {0, 0, 10}, {2, 2, 2}, false, &holder);
    listen(box("zone", {0, 0, 30}, {4, 4, 4}, true));
    // This ray makes the shape get built at the old place; without it there would be no built
    // shape for the change to leave stale.
    const auto before = world().raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(before.has_value());
    EXPECT_NEAR(before->distance, 9.0f, 1e-4f);
    f.frame();

    GetParam().apply(target, holder, elsewhere);
    // Read by a ray before any step, then by the step's pair test.
    const auto after = world().raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(after.has_value());
    EXPECT_NEAR(after->distance, 29.0f, 1e-4f);
    world().physicsStep();
    EXPECT_THAT(journal, ElementsAre("zone:enter:target"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeChanges,
    testing::Values(ShapeChange{"moved",
                                [](SceneObject& target, SceneObject&, SceneObject&) {
                                    target.transform().setPosition({0, 0, 30});
                                }},
                    ShapeChange{"parent_moved",
                                [](SceneObject&, SceneObject& holder, SceneObject&) {
                                    // The target keeps its local z of 10, so 20 + 10 puts it at 30
                                    // although its own transform was not touched.
                                    holder.transform().setPosition({0, 0, 20});
                                }},
                    ShapeChange{"reparented",
                                [](SceneObject& target, SceneObject&, SceneObject& elsewhere) {
                                    // With false the local position is kept, so the target lands
                                    // at 20 + 10 = 30; keeping the world position would have left
                                    // it at 10.
                                    target.setParent(&elsewhere, false);
                                }},
                    ShapeChange{"moved_while_disabled",
                                [](SceneObject& target, SceneObject&, SceneObject&) {
                                    auto* collider = target.get<BoxCollider>();
                                    // The move happens while the collider is out of the world, so
                                    // turning it back on must not bring back the shape built at z
                                    // = 10.
                                    collider->setEnabled(false);
                                    target.transform().setPosition({0, 0, 30});
                                    collider->setEnabled(true);
                                }}),
    [](const testing::TestParamInfo<ShapeChange>& info) { return info.param.name; });

} // namespace
