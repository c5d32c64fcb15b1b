// The runtime's own costs: dispatching frame callbacks, resuming routines.

#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
