// Wheels and rotors turn by a fixed quaternion every frame for as long as a level lasts; the
// turned rotation must stay a rotation (no drift in length) and keep counting the turns.

#include "game/combat/Spin.h"
#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeFixture;

namespace {

TEST(Spin, ManyTurnsKeepTheRotationOfUnitLengthAndOnCount) {
    RuntimeFixture f;
    Transform& wheel = f.rt().createObject("wheel").transform();
    wheel.setLocalEulerAngles({0.0f, 30.0f, 0.0f});
    const glm::quat start = wheel.localRotation();
    // 36 turns of 50 degrees are five whole turns; 3,000 of those are half an hour of frames.
    const game::Spin turn(glm::vec3(-1.0f, 0.0f, 0.0f), 50.0f);
    for (int round = 0; round < 3000; ++round) {
        for (int i = 0; i < 36; ++i) {
            turn.apply(wheel);
        }
    }
    const glm::quat end = wheel.localRotation();
    EXPECT_NEAR(glm::length(end), 1.0f, 1e-6f);
    EXPECT_GT(std::abs(glm::dot(end, start)), 0.9999f);
}

TEST(Spin, ATurnIsTheTurnAboutTheObjectsOwnAxis) {
    RuntimeFixture f;
    Transform& spun = f.rt().createObject("spun").transform();
    Transform& rotated = f.rt().createObject("rotated").transform();
    for (const glm::vec3 axis :
         {glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 2), glm::vec3(1, 1, 0)}) {
        SCOPED_TRACE(testing::Message() << axis.x << "," << axis.y << "," << axis.z);
        for (Transform* t : {&spun, &rotated}) {
            t->setLocalEulerAngles({20.0f, -35.0f, 70.0f});
        }
        game::Spin(axis, 50.0f).apply(spun);
        rotated.rotate(axis, 50.0f, Space::Self);
        EXPECT_GT(std::abs(glm::dot(spun.localRotation(), rotated.localRotation())), 1.0f - 1e-6f);
    }
}

} // namespace
