// Scene files: read and checked against the game's kinds and the shipped assets; one that passes
// is built, swapped in and played for a few frames, so a file that reads well but builds or runs
// badly is tried too.
#include "engine/data/scene_file_loader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& game = fuzzing::GameRuntime::get();
    const auto file = fuzzing::scratchFile("Fuzzed.json", data, size);
    if (game.rt().model<engine::SceneFileLoader>().loadFileNow(file)) {
        game.frames(5);
    }
    return 0;
}
