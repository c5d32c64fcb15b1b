// Transforms: world values through parents, directions, Euler angles, look-at.

#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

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
