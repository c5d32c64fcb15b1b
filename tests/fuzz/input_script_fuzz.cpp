// Input scripts, checked against the game's kinds as `convoy run --input` loads them.
#include "engine/input/input_script.h"
#include "engine/scene/kinds.h"
#include "engine/setup.h"
#include "game/kinds.h"
#include "tests/fuzz/fuzz_support.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built by the first input and kept for later ones, as registering the kinds depends on no
    // input. Scripts borrow the registry through a plain pointer, while the static keeps
    // ownership.
    static const auto kinds = [] {
        auto k = std::make_unique<engine::KindRegistry>();
        engine::registerEngineKinds(*k);
        game::registerGameKinds(*k);
        return k;
    }();
    const auto file = fuzzing::scratchFile("play.json", data, size);
    std::string error;
    const auto script = engine::InputScript::load(file, error, kinds.get());
    // A script that is refused must leave an error text.
    if (!script && error.empty()) {
        std::abort();
    }
    return 0;
}
