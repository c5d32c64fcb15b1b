// The character controller: sliding, ground and slopes, steps, thin walls, trigger volumes.

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/runtime_fixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing::ElementsAre;
using testing_support::RuntimeFixture;

namespace {

// Drives a capsule character through small scenes built from colliders and checks where it ends
// up. The fixture's helpers lay out boxes, a floor and a walker. A test then either calls move
// directly, which needs no frame between calls, or goes through walk, which pairs each simpleMove
// with one frame. Expected positions are worked out from the shapes: the obstacle's face, less the
// capsule radius, less the skin. For trigger volumes, TagLog writes enter and leave events with
// the other object's tag into a journal that the test owns and must hand over before the first
// event.
class TagLog : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void onTriggerEnter(Collider& other) override {
        journal->push_back("enter:" + other.object().tag());
    }
    void onTriggerLeave(Collider& other) override {
        journal->push_back("leave:" + other.object().tag());
    }
};

class CharacterControllerTest : public testing::Test {
protected:
    CharacterControllerTest() {
        f.kinds.add<TagLog>("TagLog");
        f.frame();
    }

    // Makes an object with a box collider centred at the given point. The size is the full extent,
    // so a face lies half of it from the centre.
    SceneObject& box(glm::vec3 at, glm::vec3 size, glm::quat rotation = {1, 0, 0, 0},
                     bool trigger = false) {
        SceneObject& o = f.rt().createObject("box");
        o.transform().setLocalPosition(at);
        o.transform().setLocalRotation(rotation);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        // Switched off and on again once the size and trigger flag are written, so that the
        // collider is enabled with its final values.
        c.setEnabled(false);
        c.setEnabled(true);
        return o;
    }
    // A floor whose top is at y = 0.
    void floor() { box({0, -0.5f, 0}, {200, 1, 200}); }
    // Radius 0.5, height 2, skin 0.08: standing, its object is 1.08 above the ground.
    CharacterController& walker(glm::vec3 at) {
        SceneObject& o = f.rt().createObject("walker");
        o.setTag("Player");
        o.transform().setPosition(at);
        return o.add<CharacterController>();
    }
    glm::vec3 at(const CharacterController& c) const { return c.transform().position(); }
    // Simple moves at `velocity` for `seconds` of 1/60 s frames.
    void walk(CharacterController& c, glm::vec3 velocity, double seconds) {
        // Adding 0.5 before the cut to int rounds to the nearest frame, so a product just under a
        // whole number does not lose one: 0.1 s gives 6.5 and so 6 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            c.simpleMove(velocity);
            f.frame();
        }
    }

    RuntimeFixture f;
};

// Half the height of 2 plus the skin of 0.08. The radius plays no part, so it also holds for the
// narrower walkers in the step test.
constexpr float kStanding = 1.08f;

TEST_F(CharacterControllerTest, SlidesAlongAWallKeepingThePartAlongIt) {
    // A wall facing -x at x = 2.
    box({2.1f, 0, 0}, {0.2f, 10, 40});
    auto& c = walker({0, 0, 0});
    // The forty moves ask for 4 units along both x and z. The wall may take away only the x part,
    // so z must still reach 4.
    for (int i = 0; i < 40; ++i) {
        c.move({0.1f, 0, 0.1f});
    }
    // The wall's face is at 2.1 - 0.1 = 2.0, which puts the centre at 1.42.
    EXPECT_NEAR(at(c).x, 2.0f - 0.5f - 0.08f, 0.01f);
    EXPECT_NEAR(at(c).z, 4.0f, 0.01f);
    // There is no floor here, so an unchanged height shows that move adds no fall of its own.
    EXPECT_NEAR(at(c).y, 0.0f, 1e-4f);
    EXPECT_EQ(c.collisionFlags(), kCollidedSides);
}

// Met a little off centre, each kind of shape turns the capsule aside and lets it by, and never
// holds any of it.
TEST_F(CharacterControllerTest, SlidesRoundSpheresCapsulesAndBoxes) {
    // Puts an obstacle of the given kind 4 ahead and 0.3 to the +x side, so the walker coming up x
    // = 0 meets it off centre and is turned towards -x.
    const auto place = [this](const char* kind) -> Collider& {
        SceneObject& o = f.rt().createObject(kind);
        o.transform().setPosition({0.3f, 0, 4});
        Collider* c = nullptr;
        if (std::string(kind) == "sphere") {
            auto& s = o.add<SphereCollider>();
            s.radius = 1.0f;
            c = &s;
        } else if (std::string(kind) == "capsule") {
            auto& k = o.add<CapsuleCollider>();
            k.radius = 0.6f;
            k.height = 4.0f;
            c = &k;
        } else {
            // Turned by 45 degrees, the box meets the walker with a corner, about 0.99 from its
            // centre, instead of a flat face that would stop it.
            o.transform().setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
            auto& b = o.add<BoxCollider>();
            b.size = {1.4f, 4, 1.4f};
            c = &b;
        }
        c->setEnabled(false);
        c->setEnabled(true);
        return *c;
    };
    for (const char* kind : {"sphere", "capsule", "box"}) {
        Collider& obstacle = place(kind);
        auto& c = walker({0, 0, 0});
        for (int i = 0; i < 100; ++i) {
            c.move({0, 0, 0.1f});
            // Checked after every move, since an overlap partway round would not show in the final
            // position.
            ASSERT_FALSE(overlaps(c.worldShape(), obstacle.worldShape())) << kind << " " << i;
        }
        // Past it, and walking on freely.
        EXPECT_GT(at(c).z, 4.0f + 1.0f + 0.5f + 1.0f) << kind;
        const float z = at(c).z;
        c.move({0, 0, 0.1f});
        EXPECT_NEAR(at(c).z - z, 0.1f, 1e-5f) << kind;
        EXPECT_LT(at(c).x, -0.5f) << kind;
        // The next obstacle and walker use the same places, so this pair has to go first.
        f.rt().destroy(obstacle.object());
        f.rt().destroy(c.object());
        f.frame();
    }
}

TEST_F(CharacterControllerTest, DoesNotPassThroughAThinBoxAtSpeed) {
    floor();
    box({0, 1, 5}, {4, 2, 0.05f});
    struct Case {
        const char* name;
        int moves;
        float eachMove;
    };
    // The first case takes 60 moves of a third of a unit, each longer than the box is thick. The
    // second would end at z = 10, well clear of the box, so looking only at the end point would
    // miss it.
    for (const Case& k :
         {Case{"20 units a second", 60, 20.0f / 60.0f}, Case{"one long move", 1, 10.0f}}) {
        auto& c = walker({0, kStanding, 0});
        for (int i = 0; i < k.moves; ++i) {
            // The slight downward part keeps the walker pressed to the floor as it goes.
            c.move({0, -0.01f, k.eachMove});
        }
        // The near face is at 4.975, so the centre stops at 4.395.
        EXPECT_NEAR(at(c).z, 5.0f - 0.025f - 0.5f - 0.08f, 0.01f) << k.name;
        f.rt().destroy(c.object());
        f.frame();
    }
}

TEST_F(CharacterControllerTest, StandsOnASlopeUnderTheLimitAndSlidesOffASteeperOne) {
    struct Case {
        float degrees;
        bool grounded;
        bool slides;
    };
    for (const Case& k : {Case{30.0f, true, false}, Case{60.0f, false, true}}) {
        // Rising towards +z; its top surface passes through the origin.
        const glm::quat tilt = glm::angleAxis(glm::radians(-k.degrees), glm::vec3(1, 0, 0));
        // The centre lies half a thickness below the origin along the tilted normal, which brings
        // the top surface through the origin at either angle.
        SceneObject& slope = box(tilt * glm::vec3(0, -0.5f, 0), {20, 1, 20}, tilt);
        auto& c = walker({0, 1.5f, 0});
        // A short settling time first, so that the drop from the starting height is not counted as
        // sliding.
        walk(c, {0, 0, 0}, 0.2);
        const glm::vec3 settled = at(c);
        walk(c, {0, 0, 0}, 1.0);
        EXPECT_EQ(c.isGrounded(), k.grounded) << k.degrees;
        // Downhill is -z. One comparison serves both slopes: the steep one must carry the walker
        // more than 0.5 that way with no velocity asked for, the gentle one must not.
        EXPECT_EQ(at(c).z < settled.z - 0.5f, k.slides) << k.degrees << " z " << at(c).z;
        if (!k.slides) {
            EXPECT_NEAR(at(c).z, settled.z, 1e-3f) << k.degrees;
            EXPECT_NEAR(glm::length(c.velocity()), 0.0f, 0.05f);
        }
        f.rt().destroy(slope);
        f.rt().destroy(c.object());
        f.frame();
    }
}

TEST_F(CharacterControllerTest, StepsUpALedgeUnderTheStepHeightOnly) {
    floor();
    // Ledges below the radius meet the rounded foot at their edge; higher ones meet its side.
    struct Case {
        float ledge;
        float radius;
        float stepHeight;
        bool climbs;
    };
    // The last two cases narrow the capsule to 0.2, so that a ledge of 0.35 is above the radius
    // yet under the step height of 0.4.
    for (const Case& k : {Case{0.2f, 0.5f, 0.3f, true}, Case{0.29f, 0.5f, 0.3f, true},
                          Case{0.6f, 0.5f, 0.3f, false}, Case{0.35f, 0.2f, 0.4f, true},
                          Case{0.45f, 0.2f, 0.4f, false}}) {
        // The ledge stands on the floor from z = 2 to 4. Walking 3 units from the origin ends at
        // its middle if the step is climbed.
        SceneObject& ledge = box({0, k.ledge / 2, 3}, {4, k.ledge, 2});
        auto& c = walker({0, kStanding, 0});
        c.radius = k.radius;
        c.stepHeight = k.stepHeight;
        walk(c, {0, 0, 0}, 0.1);
        walk(c, {0, 0, 3}, 1.0);
        EXPECT_TRUE(c.isGrounded()) << k.ledge;
        if (k.climbs) {
            EXPECT_NEAR(at(c).y, kStanding + k.ledge, 0.01f) << k.ledge;
            EXPECT_NEAR(at(c).z, 3.0f, 0.1f) << k.ledge;
        } else {
            EXPECT_NEAR(at(c).y, kStanding, 0.01f) << k.ledge;
            // Stopped at the ledge's face: 1.42 for a radius of 0.5, 1.72 for 0.2.
            EXPECT_NEAR(at(c).z, 2.0f - k.radius - 0.08f, 0.01f) << k.ledge;
        }
        f.rt().destroy(ledge);
        f.rt().destroy(c.object());
        f.frame();
    }
}

TEST_F(CharacterControllerTest, WalksDownAStepAndReportsItsVelocity) {
    floor();
    box({0, 0.1f, 5}, {4, 0.2f, 4});
    auto& c = walker({0, kStanding + 0.2f, 5});
    walk(c, {0, 0, 0}, 0.1);
    // The platform ends at z = 7, so 3 units from z = 5 leave the walker 1 beyond the edge, back
    // at floor height and no longer falling.
    walk(c, {0, 0, 3}, 1.0);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(at(c).y, kStanding, 0.01f);
    EXPECT_NEAR(at(c).z, 8.0f, 0.01f);
    EXPECT_NEAR(c.velocity().z, 3.0f, 1e-3f);
    EXPECT_NEAR(c.velocity().y, 0.0f, 0.05f);
}

TEST_F(CharacterControllerTest, PlacingItsObjectPlacesTheNextMove) {
    floor();
    box({10, 1, 0}, {1, 2, 1});
    auto& c = walker({0, kStanding, 0});
    walk(c, {0, 0, 0}, 0.1);
    // The position is written behind the controller's back, between two moves.
    c.transform().setPosition({8, kStanding, 0});
    c.move({1, 0, 0});
    // Stopped by the box from the new place, not carried there from the old one.
    EXPECT_NEAR(at(c).x, 10.0f - 0.5f - 0.5f - 0.08f, 0.01f);
}

TEST_F(CharacterControllerTest, TriggerVolumesHearItEnterAndLeaveWithItsTag) {
    floor();
    std::vector<std::string> journal;
    // The volume spans z = 4 to 6, and its bottom at 0.1 keeps it clear of the floor, which would
    // otherwise touch it too.
    SceneObject& zone = box({0, 1.1f, 5}, {2, 2, 2}, {1, 0, 0, 0}, true);
    zone.add<TagLog>().journal = &journal;
    auto& c = walker({0, kStanding, 0});
    // Ends at z = 4 with the capsule's front half inside. The frames spent inside must not add a
    // second enter.
    walk(c, {0, 0, 4}, 1.0);
    EXPECT_THAT(journal, ElementsAre("enter:Player"));
    // Another 6 units bring it to z = 10, fully out on the far side.
    walk(c, {0, 0, 4}, 1.5);
    EXPECT_THAT(journal, ElementsAre("enter:Player", "leave:Player"));
    // A solid box in the way would have stopped it: the volume does not.
    EXPECT_GT(at(c).z, 9.0f);
}

} // namespace
