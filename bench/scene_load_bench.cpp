// Loading and closing a scene of many boxes (each a mesh renderer and a box collider), read from
// a scene file as a level is: `sceneLoad` times the load of the boxes' scene from an empty one
// (reading, checking, building and activating), `sceneClose` the load of the empty scene from
// the boxes' one (destroying every box). A frame runs between the two, as in a game.

#include "engine/data/scene_file_loader.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace engine;

namespace {

// An assets folder with a build list of "Empty" and "Boxes", removed with the object.
class BoxesAssets {
public:
    explicit BoxesAssets(int64_t boxes)
        : dir_(std::filesystem::temp_directory_path() /
               ("convoy-scene-bench-" + std::to_string(::getpid()) + "-" + std::to_string(boxes))) {
        std::filesystem::create_directories(dir_ / "scenes");
        write("build.json", R"({ "scenes": ["Empty", "Boxes"] })");
        write("scenes/Empty.json", R"({ "objects": [] })");
        // A square of boxes 8 units apart, about as thinly as a level spreads its objects.
        const auto side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(boxes))));
        std::string text = "{ \"objects\": [\n";
        for (int64_t i = 0; i < boxes; ++i) {
            text += std::string(i == 0 ? "" : ",\n") + R"(  { "name": "Box", "transform": )" +
                    R"({ "position": [)" + std::to_string(i % side * 8) + ", 0, " +
                    std::to_string(i / side * 8) + R"(] }, "components": [ )" +
                    R"({ "kind": "MeshRenderer", "mesh": "@mesh/box" }, )" +
                    R"({ "kind": "BoxCollider", "size": [1, 1, 1] } ] })";
        }
        write("scenes/Boxes.json", text + "\n] }\n");
    }
    ~BoxesAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BoxesAssets(const BoxesAssets&) = delete;
    BoxesAssets& operator=(const BoxesAssets&) = delete;
    const std::filesystem::path& dir() const { return dir_; }

private:
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }

    std::filesystem::path dir_;
};

class BoxesRun {
public:
    explicit BoxesRun(int64_t boxes) : assets_(boxes) {
        registerEngineKinds(kinds_);
        runtime_ = std::make_unique<Runtime>(kinds_, RuntimeConfig{assets_.dir()});
        installHeadlessModels(*runtime_);
        platform_ = std::make_unique<HeadlessPlatform>(*runtime_);
        load("Empty");
    }
    void load(std::string_view scene) {
        if (!runtime_->model<SceneFileLoader>().loadNow(scene)) {
            throw std::runtime_error("the scene " + std::string(scene) + " did not load");
        }
    }
    void frame() { platform_->runFrame(); }

private:
    BoxesAssets assets_;
    KindRegistry kinds_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<HeadlessPlatform> platform_;
};

void sceneLoad(benchmark::State& state) {
    BoxesRun run(state.range(0));
    for (auto _ : state) {
        run.load("Boxes");
        state.PauseTiming();
        run.frame();
        run.load("Empty");
        state.ResumeTiming();
    }
}
BENCHMARK(sceneLoad)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void sceneClose(benchmark::State& state) {
    BoxesRun run(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        run.load("Boxes");
        run.frame();
        state.ResumeTiming();
        run.load("Empty");
    }
}
BENCHMARK(sceneClose)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
