// A steady frame allocates nothing. This file replaces the global operator new, so it is built
// as a test binary of its own.

#include "engine/platform/headless/headless_platform.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0.0f;
    void onUpdate() override {
        angle += 50.0f * runtime().clock().deltaTime();
        transform().setLocalEulerAngles({0.0f, angle, 0.0f});
    }
    void onPhysicsStep() override { transform().translate({0, 0, 0.01f}); }
    void onLateUpdate() override { angle = angle > 360.0f ? angle - 360.0f : angle; }
};

class Ticker : public Component {
public:
    int ticks = 0;
    void tick() { ++ticks; }
    Routine loop() {
        for (;;) {
            co_await seconds(0.1);
            co_await nextFrame();
        }
    }
};

TEST(SteadyState, AFrameOfAThousandUpdatingComponentsAllocatesNothing) {
    KindRegistry kinds;
    kinds.add<Spinner>("Spinner").field("angle", &Spinner::angle);
    kinds.add<Ticker>("Ticker").op("tick", &Ticker::tick);
    Runtime rt(kinds, {});
    rt.log().setEcho(false);
    HeadlessPlatform platform(rt);
    for (int i = 0; i < 100; ++i) {
        SceneObject& car = rt.createObject("car");
        for (int w = 0; w < 9; ++w) {
            rt.createObject("wheel", &car).add<Spinner>();
        }
        car.add<Spinner>();
        Ticker& t = car.add<Ticker>();
        t.startRoutine(t.loop());
        t.scheduleRepeating("tick", 0.05f, 0.05f);
    }
    // Warm up: starts, first list growth, first routine resumes.
    platform.advance(1.0);

    const long before = allocations.load();
    platform.advance(1.0);
    EXPECT_EQ(allocations.load() - before, 0);
}

// Burning wrecks, a car's dust and a gun's sparks: particles born and dying every frame, in
// their pools.
TEST(SteadyState, AFrameOfParticleSystemsEmittingAndExpiringAllocatesNothing) {
    KindRegistry kinds;
    registerEngineKinds(kinds);
    Runtime rt(kinds, {});
    rt.log().setEcho(false);
    installHeadlessModels(rt);
    HeadlessPlatform platform(rt);
    rt.createObject("camera").add<Camera>();
    std::vector<ParticleSystem*> sparks;
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = rt.createObject("effect");
        auto& p = o.add<ParticleSystem>();
        p.emissionRate = 30.0f;
        p.emissionByDistance = 2.0f;
        p.lifetimeRandom = 0.5f;
        p.gravity = 3.0f;
        p.drag = 0.5f;
        p.worldSpace = i % 2 == 0;
        o.add<Spinner>();
        sparks.push_back(&rt.createObject("sparks").add<ParticleSystem>());
        sparks.back()->playOnCreate = false;
    }
    const auto frames = [&](int count) {
        for (int f = 0; f < count; ++f) {
            sparks[static_cast<size_t>(f) % sparks.size()]->emit(5);
            platform.runFrame();
        }
    };
    // Warm up: the pools, the render model's lists.
    frames(120);

    const long before = allocations.load();
    frames(120);
    EXPECT_EQ(allocations.load() - before, 0);
}

} // namespace
