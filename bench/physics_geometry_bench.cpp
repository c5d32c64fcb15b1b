// The collision layer's costs at the size of a level: ray casts against its colliders, and the
// physics step's update of moving proxies followed by the search for overlapping pairs. Heap
// allocations made by the calls measured are counted, to show that neither makes any once warmed
// up (the framework's own, between iterations, are left out).

#include "engine/physics/broadphase.h"
#include "engine/physics/geometry.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {
std::atomic<std::size_t> allocations{0};
} // namespace

// Out of line, as is delete: inlined, GCC takes the pairing of malloc() with delete, or of new
// with free(), for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t /*size*/) noexcept {
    std::free(p);
}

namespace engine {
namespace {

constexpr float kHalfLevel = 1100.0f;

class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(engine_);
    }
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine_); }
    glm::quat yaw() { return glm::angleAxis(uniform(0.0f, 6.2832f), glm::vec3(0, 1, 0)); }
    glm::quat anyRotation() {
        const glm::vec3 axis{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        return glm::angleAxis(uniform(0.0f, 6.2832f),
                              glm::normalize(axis + glm::vec3(0, 1e-3f, 0)));
    }

    // Buildings, vehicles and crates; boulders; poles, trees and people, standing on the ground.
    Shape collider(glm::vec2 at) {
        switch (pick(3)) {
        case 0: {
            const glm::vec3 h{uniform(1, 12), uniform(1, 8), uniform(1, 12)};
            return Box{{at.x, h.y, at.y}, h, pick(4) == 0 ? anyRotation() : yaw()};
        }
        case 1: {
            const float r = uniform(0.5f, 6);
            return Sphere{{at.x, r, at.y}, r};
        }
        default: {
            const float r = uniform(0.3f, 2);
            const float height = uniform(2, 12);
            const glm::quat tilt = pick(4) == 0 ? anyRotation() : glm::quat(1, 0, 0, 0);
            return capsuleAlong({at.x, 0.5f * height, at.y}, tilt, Axis::Y, height, r);
        }
        }
    }

private:
    std::mt19937 engine_;
};

void translate(Shape& shape, glm::vec3 by) {
    struct Mover {
        glm::vec3 by;
        void operator()(Box& b) const { b.centre += by; }
        void operator()(Sphere& s) const { s.centre += by; }
        void operator()(Capsule& c) const {
            c.a += by;
            c.b += by;
        }
        void operator()(Plane& p) const { p.distance += glm::dot(p.normal, by); }
    };
    std::visit(Mover{by}, shape);
}

struct Level {
    Broadphase broadphase;
    std::vector<Shape> shapes; // by proxy id
};

Level& level() {
    static Level built = [] {
        Level level;
        Random random(1);
        for (int i = 0; i < 500; ++i) {
            const glm::vec2 at{random.uniform(-kHalfLevel, kHalfLevel),
                               random.uniform(-kHalfLevel, kHalfLevel)};
            const Shape shape = random.collider(at);
            const ProxyId id =
                level.broadphase.add(bounds(shape), 1u << random.pick(8), ProxyKind::Solid);
            level.shapes.resize(std::max<std::size_t>(level.shapes.size(), id + 1));
            level.shapes[id] = shape;
        }
        return level;
    }();
    return built;
}

struct Shot {
    Ray ray;
    float maxDistance;
    RayFilter filter;
};

// Half are 500 units long on layers 0 and 3, half unlimited on every layer; all from points spread
// over the level, pitched up or down by at most maxPitch radians. Level rays are the costly ones
// here: they cross the whole level instead of rising out of the colliders' height.
std::vector<Shot> shots(float maxPitch) {
    Random random(2);
    std::vector<Shot> list;
    for (int i = 0; i < 4096; ++i) {
        const glm::vec3 origin{random.uniform(-kHalfLevel, kHalfLevel), random.uniform(0.5f, 10),
                               random.uniform(-kHalfLevel, kHalfLevel)};
        const float heading = random.uniform(0.0f, 6.2832f);
        const float pitch = random.uniform(-maxPitch, maxPitch);
        const glm::vec3 direction{std::cos(pitch) * std::sin(heading), std::sin(pitch),
                                  std::cos(pitch) * std::cos(heading)};
        if (i % 2 == 0) {
            list.push_back({{origin, direction}, 500.0f, {(1u << 0) | (1u << 3), false}});
        } else {
            list.push_back({{origin, direction}, kUnlimitedDistance, {}});
        }
    }
    return list;
}

std::optional<RayHit> castIntoLevel(Level& level, const Shot& shot) {
    std::optional<RayHit> nearest;
    float limit = shot.maxDistance;
    level.broadphase.raycast(shot.ray, shot.maxDistance, shot.filter, [&](ProxyId id, float) {
        if (const auto hit = raycast(shot.ray, level.shapes[id], limit)) {
            nearest = hit;
            limit = hit->distance;
        }
        return limit;
    });
    return nearest;
}

void BM_RaycastLevel(benchmark::State& state, float maxPitch) {
    Level& scene = level();
    const std::vector<Shot> list = shots(maxPitch);
    castIntoLevel(scene, list.front());
    std::size_t i = 0;
    std::size_t hits = 0;
    std::size_t made = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        const auto hit = castIntoLevel(scene, list[i]);
        made += allocations - before;
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % list.size();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["hit share"] = static_cast<double>(hits) / iterations;
    state.counters["allocations"] = static_cast<double>(made);
}
BENCHMARK_CAPTURE(BM_RaycastLevel, aimed_within_9_degrees, 0.15f);
BENCHMARK_CAPTURE(BM_RaycastLevel, level, 0.0f);

// 250 colliders moving with the convoy and its attackers, 50 trigger volumes riding along with
// them and 150 standing over the level; every proxy is updated every step, as a physics step does.
// The convoy drives the length of the level and round again; whatever falls more than 150 units
// behind or ahead of it, or aside, is brought back in, so that the crowd around it stays as dense.
class StepScene {
public:
    StepScene() {
        Random random(3);
        for (int i = 0; i < 450; ++i) {
            Body body;
            const bool volume = i >= 250;
            const bool riding = i < 300;
            const glm::vec2 at =
                riding ? glm::vec2{random.uniform(-150, 150), random.uniform(-150, 150)}
                       : glm::vec2{random.uniform(-kHalfLevel, kHalfLevel),
                                   random.uniform(-kHalfLevel, kHalfLevel)};
            if (volume) {
                const glm::vec3 h{random.uniform(2, 20), random.uniform(2, 6),
                                  random.uniform(2, 20)};
                body.shape = Box{{at.x, h.y, at.y}, h, random.yaw()};
            } else {
                body.shape = random.pick(2) == 0
                                 ? Shape{Box{{at.x, 1, at.y}, {1, 0.8f, 2.3f}, random.yaw()}}
                                 : Shape{capsuleAlong({at.x, 0.9f, at.y}, {1, 0, 0, 0}, Axis::Y,
                                                      1.8f, 0.35f)};
            }
            body.velocity =
                riding ? glm::vec3{random.uniform(-3, 3), 0, kConvoySpeed + random.uniform(-3, 3)}
                       : glm::vec3{0.0f};
            body.proxy = broadphase_.add(bounds(body.shape), 1,
                                         volume ? ProxyKind::Trigger : ProxyKind::Solid);
            bodies_.push_back(body);
        }
    }

    std::size_t step() {
        constexpr float kStep = 0.02f;
        for (Body& body : bodies_) {
            translate(body.shape, body.velocity * kStep);
        }
        convoyZ_ += kConvoySpeed * kStep;
        const float lap = convoyZ_ > kHalfLevel ? -2 * kHalfLevel : 0.0f;
        convoyZ_ += lap;
        for (Body& body : bodies_) {
            if (body.velocity != glm::vec3(0.0f)) {
                keepNearConvoy(body.shape, lap);
            }
            broadphase_.update(body.proxy, bounds(body.shape));
        }
        return broadphase_.findPairs().size();
    }

private:
    static constexpr float kConvoySpeed = 15.0f;
    static constexpr float kReach = 150.0f;

    struct Body {
        Shape shape;
        glm::vec3 velocity{0.0f};
        ProxyId proxy = 0;
    };

    void keepNearConvoy(Shape& shape, float lap) const {
        const Aabb box = bounds(shape);
        const glm::vec2 from{0.5f * (box.min.x + box.max.x), 0.5f * (box.min.z + box.max.z) + lap};
        glm::vec2 by{0.0f, lap};
        for (int i = 0; i < 2; ++i) {
            const float offset = from[i] - (i == 0 ? 0.0f : convoyZ_);
            by[i] += offset > kReach ? -2 * kReach : offset < -kReach ? 2 * kReach : 0.0f;
        }
        translate(shape, {by.x, 0, by.y});
    }

    float convoyZ_ = 0.0f;
    Broadphase broadphase_;
    std::vector<Body> bodies_;
};

void BM_PhysicsStepPairs(benchmark::State& state) {
    StepScene scene;
    // Two laps of the level, so that the buffers have met the largest grid, pair count and
    // crowd in a cell (the cells' pool grows, by doubling, until the crowd has been everywhere).
    for (int i = 0; i < 16000; ++i) {
        scene.step();
    }
    std::size_t pairs = 0;
    std::size_t made = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        pairs += scene.step();
        made += allocations - before;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["pairs"] = static_cast<double>(pairs) / iterations;
    state.counters["allocations"] = static_cast<double>(made);
}
BENCHMARK(BM_PhysicsStepPairs)->Unit(benchmark::kMicrosecond);

template <class S> void BM_RayAgainst(benchmark::State& state, S shape) {
    Random random(4);
    std::vector<Ray> rays;
    for (int i = 0; i < 1024; ++i) {
        const glm::vec3 origin{random.uniform(-10, 10), random.uniform(-10, 10),
                               random.uniform(-10, 10)};
        const glm::vec3 aim{random.uniform(-2, 2), random.uniform(-2, 2), random.uniform(-2, 2)};
        rays.push_back({origin, glm::normalize(aim - origin)});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(raycast(rays[i], shape, kUnlimitedDistance));
        i = (i + 1) % rays.size();
    }
}
BENCHMARK_CAPTURE(BM_RayAgainst, box,
                  Box{{0, 0, 0}, {1.5f, 1, 2}, glm::angleAxis(0.7f, glm::vec3(0, 1, 0))});
BENCHMARK_CAPTURE(BM_RayAgainst, sphere, Sphere{{0, 0, 0}, 1.5f});
BENCHMARK_CAPTURE(BM_RayAgainst, capsule, Capsule{{0, -1.5f, 0}, {0.5f, 1.5f, 0}, 0.6f});

void BM_Overlap(benchmark::State& state, Shape a, Shape b) {
    Random random(5);
    std::vector<glm::vec3> offsets;
    for (int i = 0; i < 1024; ++i) {
        offsets.push_back({random.uniform(-4, 4), random.uniform(-4, 4), random.uniform(-4, 4)});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        Shape moved = b;
        translate(moved, offsets[i]);
        benchmark::DoNotOptimize(overlaps(a, moved));
        i = (i + 1) % offsets.size();
    }
}
const Box kCrate{{0, 0, 0}, {1, 0.8f, 2.3f}, glm::angleAxis(0.4f, glm::vec3(0, 1, 0))};
const Box kTilted{
    {0, 0, 0}, {1.5f, 1, 2}, glm::angleAxis(0.9f, glm::normalize(glm::vec3(1, 2, 3)))};
const Capsule kPerson = capsuleAlong({0, 0, 0}, {1, 0, 0, 0}, Axis::Y, 1.8f, 0.35f);
BENCHMARK_CAPTURE(BM_Overlap, box_box, kCrate, kTilted);
BENCHMARK_CAPTURE(BM_Overlap, box_sphere, kCrate, Sphere{{0, 0, 0}, 1.2f});
BENCHMARK_CAPTURE(BM_Overlap, box_capsule, kTilted, kPerson);
BENCHMARK_CAPTURE(BM_Overlap, capsule_capsule, kPerson, Capsule{{-1, 0, 0}, {1, 0.5f, 0.5f}, 0.5f});

} // namespace
} // namespace engine

BENCHMARK_MAIN();
