// Template files: read and checked; one that passes is copied into the running scene, played for
// a few frames and destroyed again.
#include "engine/data/object_template.h"
#include "engine/data/scene_reader.h"
#include "tests/fuzz/fuzz_support.h"

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& game = fuzzing::GameRuntime::get();
    engine::Runtime& rt = game.rt();
    const auto file = fuzzing::scratchFile("Fuzzed.json", data, size);
    std::vector<std::string> errors;
    auto desc = engine::readTemplateFile(file, rt.kinds(), rt.assets(), errors);
    if (!desc) {
        return 0;
    }
    const engine::ObjectTemplate tmpl(std::move(desc), file);
    engine::SceneObject& copy = rt.instantiate(tmpl, glm::vec3(0.0f), glm::identity<glm::quat>());
    game.frames(5);
    rt.destroy(copy);
    game.frames(1);
    return 0;
}
