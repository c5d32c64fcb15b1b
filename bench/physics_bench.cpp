// The physics world and paths through scene objects, as the game uses them: ray casts against a
// level of 500 colliders, a physics step of 250 moving colliders and 200 trigger volumes, a
// character controller walking among 500 colliders, and sampling a long spline path.

#include "engine/path/spline.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace engine;

namespace {

// Side of the square, from 0 in both x and z, over which colliders and rays are scattered.
constexpr float kLevel = 2200.0f;

// A headless runtime with helpers to fill it. `kinds` is declared before `rt` because the runtime
// is built from it and, members being destroyed in reverse, goes first. `movers` points at objects
// made through the runtime and is filled only by the step benchmark.
struct Level {
    KindRegistry kinds;
    std::unique_ptr<Runtime> rt;
    std::vector<SceneObject*> movers;

    Level() {
        registerEngineKinds(kinds);
        rt = std::make_unique<Runtime>(kinds, RuntimeConfig{});
        rt->log().setEcho(false);
        installHeadlessModels(*rt);
    }
    PhysicsWorld& world() { return rt->model<PhysicsWorld>(); }

    SceneObject& solid(glm::vec3 at, glm::vec3 size, int layer) {
        SceneObject& o = rt->createObject("solid");
        o.transform().setPosition(at);
        o.setLayer(layer);
        o.add<BoxCollider>().size = size;
        return o;
    }
    // The position is set after parenting and in world space, so a volume given its car's position
    // is centred on the car and then rides with it.
    SceneObject& volume(glm::vec3 at, float radius, SceneObject* parent = nullptr) {
        SceneObject& o = rt->createObject("volume", parent);
        o.transform().setPosition(at);
        auto& s = o.add<SphereCollider>();
        s.radius = radius;
        s.isTrigger = true;
        // Switched off and on after the radius and trigger flag are set, so the collider is
        // enabled again with its final values.
        s.setEnabled(false);
        s.setEnabled(true);
        return o;
    }
};

void rayCasts(benchmark::State& state) {
    Level level;
    // A fixed seed gives the same level and rays on each run, which keeps results comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(0.0f, kLevel);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 500; ++i) {
        // Layers 0 to 3 get 125 boxes each, so the gun's mask of layers 0 and 3 admits 250 of the
        // 500.
        level.solid({across(rng), 1.0f, across(rng)}, {4, 2, 6}, i % 4);
    }
    // Made before the timed loop so that random numbers cost it nothing. The count must stay a
    // power of two for the `& 1023` below to wrap.
    std::vector<std::pair<glm::vec3, glm::vec3>> rays(1024);
    for (auto& [o, d] : rays) {
        o = {across(rng), 1.0f, across(rng)};
        // The small vertical share keeps most rays shallow.
        d = glm::normalize(glm::vec3(unit(rng), unit(rng) * 0.15f, unit(rng)));
    }
    size_t i = 0;
    long hits = 0;
    for (auto _ : state) {
        // `i` has already moved on when `gun` is worked out: ray 0 sees 1 and is a gun ray, ray 1
        // sees 2 and is not. As 1024 is even, a ray keeps its kind on every round.
        const auto& [o, d] = rays[i++ & 1023];
        // Half like the player's gun (500 units, layers 0 and 3), half like the enemies' guns.
        const bool gun = (i & 1) != 0;
        const auto hit = gun ? level.world().raycast(o, d, 500.0f, (1U << 0) | (1U << 3))
                             : level.world().raycast(o, d);
        hits += hit.has_value() ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(rayCasts);

void physicsStep(benchmark::State& state) {
    Level level;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(0.0f, kLevel);
    std::uniform_real_distribution<float> near(-20.0f, 20.0f);
    // 200 enemy cars spread over the level, each with its detection volume, and 50 more moving
    // hulls (the convoy and its company) driving through them.
    for (int i = 0; i < 250; ++i) {
        const glm::vec3 at = i < 200 ? glm::vec3(across(rng), 1.0f, across(rng))
                                     : glm::vec3(1100.0f + near(rng), 1.0f, near(rng));
        SceneObject& car = level.solid(at, {2, 2, 4}, 0);
        car.add<RigidBody>();
        if (i < 200) {
            level.volume(at, 30.0f, &car);
        }
        level.movers.push_back(&car);
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.02f;
        // `k` matches the order of creation above, so the first 200 are the cars with volumes.
        // Adding `k` to the sine's angle makes them weave out of step. These moves are timed along
        // with the physics step.
        for (size_t k = 0; k < level.movers.size(); ++k) {
            Transform& tr = level.movers[k]->transform();
            const float speed = k < 200 ? 0.22f : 0.24f;
            tr.setPosition(tr.position() + glm::vec3(speed, 0.0f, speed * std::sin(t + k)));
        }
        level.world().physicsStep();
    }
    // The count after the last step, not a mean over the run.
    state.counters["contacts"] = static_cast<double>(level.world().contactCount());
}
BENCHMARK(physicsStep)->Unit(benchmark::kMicrosecond);

// A walking frame of 3 units a second, with the fall of a frame on the ground, over a floor among
// 500 crates, posts and rocks in a yard of 120 × 120 units, turning at random now and then.
void characterMove(benchmark::State& state) {
    Level level;
    level.solid({0, -0.5f, 0}, {200, 1, 200}, 0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(-60.0f, 60.0f);
    std::uniform_real_distribution<float> size(0.3f, 2.5f);
    for (int i = 0; i < 499; ++i) {
        const glm::vec3 extent{size(rng), size(rng), size(rng)};
        level.solid({across(rng), extent.y / 2, across(rng)}, extent, 0);
    }
    SceneObject& walker = level.rt->createObject("walker");
    walker.transform().setPosition({0, 1.08f, 0});
    auto& controller = walker.add<CharacterController>();
    std::uniform_real_distribution<float> heading(0.0f, 6.2831853f);
    glm::vec3 step{0.05f, -0.003f, 0.0f};
    int frame = 0;
    for (auto _ : state) {
        controller.move(step);
        if (++frame % 120 == 0) {
            const float h = heading(rng);
            step = {0.05f * std::cos(h), -0.003f, 0.05f * std::sin(h)};
            if (glm::length(walker.transform().position()) > 55.0f) {
                walker.transform().setPosition({0, 1.08f, 0});
            }
        }
    }
    benchmark::DoNotOptimize(walker.transform().position());
}
BENCHMARK(characterMove);

void pathSampling(benchmark::State& state) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 50; ++i) {
        points.push_back({44.0f * i, 0.0f, 60.0f * std::sin(i * 0.7f)});
    }
    const Spline spline(points);
    float d = 0.0f;
    for (auto _ : state) {
        d += 0.24f;
        // Starts over at the path's beginning, so no sample lies beyond its length.
        if (d > spline.length()) {
            d = 0.0f;
        }
        benchmark::DoNotOptimize(spline.pointAt(d));
        benchmark::DoNotOptimize(spline.directionAt(d));
    }
    state.counters["length"] = spline.length();
}
BENCHMARK(pathSampling);

} // namespace

BENCHMARK_MAIN();
