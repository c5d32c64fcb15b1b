// Transforms: world values through parents, directions, Euler angles, look-at.

#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <vector>

using namespace engine;
using testing_support::RuntimeFixture;

namespace {

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct EulerCase {
    glm::vec3 set;
    glm::vec3 read;
    // Half-turn readings may come out as +180 or -180; those compare by whole turns.
    bool byWholeTurns = false;
};

float turnsApart(float a, float b) {
    return std::remainder(a - b, 360.0f);
}

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackPitchInRangeAndTheYawSet) {
    RuntimeFixture f;
    Transform& t = f.rt().createObject("o").transform();
    const EulerCase& c = GetParam();
    t.setLocalEulerAngles(c.set);
    const glm::vec3 read = t.localEulerAngles();
    if (c.byWholeTurns) {
        EXPECT_NEAR(read.x, c.read.x, 1e-3f);
        EXPECT_NEAR(turnsApart(read.y, c.read.y), 0.0f, 1e-3f);
        EXPECT_NEAR(turnsApart(read.z, c.read.z), 0.0f, 1e-3f);
    } else {
        expectNear(read, c.read, 1e-3f);
    }
    // The rotation is the same whichever way it is read.
    const glm::quat again = quatFromEuler(t.localEulerAngles());
    EXPECT_NEAR(std::abs(glm::dot(again, t.localRotation())), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EulerRoundTrip,
    testing::Values(EulerCase{{10, 20, 30}, {10, 20, 30}}, EulerCase{{-45, 200, 0}, {-45, 200, 0}},
                    EulerCase{{0, -30, 0}, {0, -30, 0}}, EulerCase{{0, 370, 5}, {0, 370, 5}},
                    EulerCase{{89, 45, 0}, {89, 45, 0}},
                    // Pitch past 90 reads back inside -90..90, yaw and roll turned half round.
                    EulerCase{{100, 0, 0}, {80, 180, 180}, true},
                    EulerCase{{-120, 90, 0}, {-60, 270, 180}, true}));

TEST(Transform, DirectionsFollowTheGameConvention) {
    RuntimeFixture f;
    Transform& t = f.rt().createObject("o").transform();
    expectNear(t.forward(), {0, 0, 1});
    t.setLocalEulerAngles({0, 90, 0});
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.right(), {0, 0, -1});
    t.setLocalEulerAngles({30, 0, 0});
    // Positive pitch looks down.
    EXPECT_LT(t.forward().y, 0.0f);
}

TEST(Transform, WorldValuesComeThroughTheParentChain) {
    RuntimeFixture f;
    SceneObject& car = f.rt().createObject("car");
    SceneObject& gun = f.rt().createObject("gun", &car);
    car.transform().setLocalPosition({10, 0, 0});
    car.transform().setLocalEulerAngles({0, 90, 0});
    gun.transform().setLocalPosition({0, 1, 2});
    expectNear(gun.transform().position(), {12, 1, 0});
    expectNear(gun.transform().forward(), {1, 0, 0});

    gun.transform().setPosition({0, 0, 0});
    // World -X is the car's local -Z once it has turned right.
    expectNear(gun.transform().localPosition(), {0, 0, -10});
    // Re-parenting keeps the world place unless asked not to.
    gun.setParent(nullptr);
    expectNear(gun.transform().position(), {0, 0, 0});
    gun.setParent(&car, false);
    expectNear(gun.transform().position(), {10, 0, 0});
}

TEST(Transform, RotateLookAtAndRotateAround) {
    RuntimeFixture f;
    Transform& t = f.rt().createObject("o").transform();
    t.setPosition({0, 0, 0});
    t.lookAt({0, 10, 10});
    expectNear(t.forward(), glm::normalize(glm::vec3(0, 1, 1)));
    EXPECT_NEAR(t.localEulerAngles().x, -45.0f, 1e-3f);

    t.setLocalEulerAngles({0, 0, 0});
    t.rotate({0, 45, 0}, Space::Self);
    t.rotate({0, 45, 0}, Space::World);
    EXPECT_NEAR(t.localEulerAngles().y, 90.0f, 1e-3f);

    t.setPosition({1, 0, 0});
    t.rotateAround({0, 0, 0}, {0, 1, 0}, 90.0f);
    expectNear(t.position(), {0, 0, -1});
}

} // namespace

namespace {

// The world matrix composed from the local values up the chain, with nothing cached.
glm::mat4 composedWorld(const Transform& t) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) *
                            glm::mat4_cast(t.localRotation()) *
                            glm::scale(glm::mat4(1.0f), t.localScale());
    return t.parent() != nullptr ? composedWorld(*t.parent()) * local : local;
}

// World values are worked out when read, from the parent's as last worked out: after any edit
// anywhere in the tree, every object reads what composing its chain from scratch gives.
TEST(Transform, WorldValuesReadAfterAnyEditAgreeWithTheChainComposedAfresh) {
    RuntimeFixture f;
    Runtime& rt = f.rt();
    SceneObject& level = rt.createObject("level");
    SceneObject& car = rt.createObject("car", &level);
    SceneObject& body = rt.createObject("body", &car);
    SceneObject& wheel = rt.createObject("wheel", &body);
    // Where its parent is, as a car's detection volume is.
    SceneObject& volume = rt.createObject("volume", &car);
    SceneObject& other = rt.createObject("other");
    car.transform().setLocalPosition({5, 0, 2});
    body.transform().setLocalPosition({0, 1, 0});
    body.transform().setLocalScale({2, 2, 2});
    wheel.transform().setLocalPosition({1, -0.5f, 1.5f});
    other.transform().setPositionAndRotation({-3, 0, 7}, quatFromEuler({0, 90, 0}));

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"the top of the chain moves",
         [&] {
             level.transform().setLocalPosition({100, 0, 0});
         }},
        {"the top turns",
         [&] {
             level.transform().rotate({0, 1, 0}, 30.0f);
         }},
        {"the middle moves in world space",
         [&] {
             car.transform().setPosition({1, 2, 3});
         }},
        {"a leaf turns, then its parent moves after it was read",
         [&] {
             wheel.transform().rotate({-1, 0, 0}, 50.0f);
             (void)body.transform().position();
             body.transform().setLocalPosition({0, 2, 0});
         }},
        {"a child at its parent's place steps off it and back",
         [&] {
             volume.transform().setLocalPosition({0, 0, 1});
             (void)volume.transform().position();
             volume.transform().setLocalPosition({0, 0, 0});
         }},
        {"the middle is re-parented in place", [&] { body.setParent(&other); }},
        {"the old parent moves",
         [&] {
             car.transform().setLocalPosition({9, 9, 9});
         }},
        {"the new parent moves",
         [&] {
             other.transform().rotate({0, 1, 0}, -45.0f);
         }},
        {"re-parented back without keeping its place", [&] { body.setParent(&car, false); }},
        {"the middle leaves every parent", [&] { body.setParent(nullptr); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        edit();
        // Leaf first, so a read up the chain validates the ancestors on the way.
        for (SceneObject* o : {&wheel, &volume, &body, &car, &level, &other}) {
            const glm::mat4 expected = composedWorld(o->transform());
            for (int c = 0; c < 4; ++c) {
                expectNear(glm::vec3(o->transform().localToWorld()[c]), glm::vec3(expected[c]));
            }
            expectNear(o->transform().forward(), glm::normalize(glm::vec3(expected[2])));
        }
    }
    // Keeping its world place through a re-parent reads back the same place.
    const glm::vec3 before = wheel.transform().position();
    body.setParent(&other);
    expectNear(wheel.transform().position(), before);
}

} // namespace

namespace {

// Facing any way, the rotation is unit, turns +Z to the direction and keeps the right vector
// level with the up vector above the horizon; straight behind and straight up included.
TEST(Transform, LookRotationFacesEveryWayWithItsRightLevel) {
    const glm::vec3 directions[] = {
        {0, 0, 1},          {0, 0, -1},          {1, 0, 0},         {-3, 0, 0}, {1e-4f, 0, -1},
        {-1e-4f, 0.2f, -1}, {0.3f, -0.9f, 0.2f}, {2000, 15, -1800}, {0, 1, 0},  {0, -1e-8f, 0}};
    for (const glm::vec3 d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const glm::quat q = lookRotation(d);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        expectNear(q * glm::vec3(0, 0, 1), glm::normalize(d), 1e-6f);
        if (d.x != 0.0f || d.z != 0.0f) {
            EXPECT_NEAR((q * glm::vec3(1, 0, 0)).y, 0.0f, 1e-6f);
            EXPECT_GE((q * glm::vec3(0, 1, 0)).y, 0.0f);
        }
    }
    // Another up vector: the right vector is square to it.
    const glm::quat tilted = lookRotation({1, 0, 0}, {0, 0, 1});
    expectNear(tilted * glm::vec3(0, 1, 0), {0, 0, 1}, 1e-6f);
}

} // namespace
