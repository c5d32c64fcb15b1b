// The runtime's own costs: dispatching frame callbacks, resuming routines, stepping particles.

#include "engine/platform/headless/headless_platform.h"
#include "engine/render/particle_system.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0.0f;
    void onUpdate() override { angle += 50.0f * runtime().clock().deltaTime(); }
};

class Looper : public Component {
public:
    long resumes = 0;
    Routine loop() {
        for (;;) {
            co_await nextFrame();
            ++resumes;
        }
    }
};

// One frame of 10,000 components that update; reported per component.
void frameDispatch(benchmark::State& state) {
    KindRegistry kinds;
    kinds.add<Spinner>("Spinner");
    Runtime rt(kinds, {});
    HeadlessPlatform platform(rt);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        rt.createObject("o").add<Spinner>();
    }
    platform.runFrame();
    for (auto _ : state) {
        platform.runFrame();
    }
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(frameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 10,000 routines each resumed once a frame; reported per resume.
void routineResume(benchmark::State& state) {
    KindRegistry kinds;
    kinds.add<Looper>("Looper");
    Runtime rt(kinds, {});
    HeadlessPlatform platform(rt);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Looper& l = rt.createObject("o").add<Looper>();
        l.startRoutine(l.loop());
    }
    platform.runFrame();
    for (auto _ : state) {
        rt.routines().resumeDue();
        // Each pass needs a new frame for the next-frame waits to be due.
        rt.clock().beginFrame(1.0 / 60.0);
    }
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(routineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A frame of the heavy level's 200 cars all burning: a particle system each, 20 particles a
// second living 1.5 s (about 30 alive each); reported per particle alive.
void particleStep(benchmark::State& state) {
    KindRegistry kinds;
    registerEngineKinds(kinds);
    Runtime rt(kinds, {});
    rt.log().setEcho(false);
    installHeadlessModels(rt);
    HeadlessPlatform platform(rt);
    const int count = static_cast<int>(state.range(0));
    std::vector<const ParticleSystem*> systems;
    for (int i = 0; i < count; ++i) {
        SceneObject& o = rt.createObject("flames");
        o.transform().setPosition({static_cast<float>(i % 2) * 6.0f, 1.5f, i * 11.0f});
        auto& p = o.add<ParticleSystem>();
        p.emissionRate = 20.0f;
        p.startLifetime = 1.5f;
        p.startSpeed = 2.0f;
        systems.push_back(&p);
    }
    platform.advance(2.0);
    long alive = 0;
    for (auto _ : state) {
        platform.runFrame();
    }
    for (const ParticleSystem* p : systems) {
        alive += p->particleCount();
    }
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(alive),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(particleStep)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
