#pragma once
// A headless runtime on an assets folder of the test's own: an empty build list, one template the
// test names, and scene files the test writes and loads at once. The test describes its kinds
// into `fixture.kinds` before the first use of the runtime.

#include "tests/support/runtime_fixture.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class SceneFiles {
public:
    // `templateFile` is the template's path under the assets folder ("templates/Booth.json").
    SceneFiles(const std::string& templateFile, const std::string& templateText);

    // Writes `text` as the scene file "scenes/Case.json"; its path.
    std::filesystem::path scene(const std::string& text);
    // Writes the scene and loads it now; whether it loaded.
    bool load(const std::string& text);
    engine::Runtime& rt() { return fixture.rt(); }
    template <class T> T& component(std::string_view id) { return *rt().findById(id)->get<T>(); }

    TempDir dir;
    RuntimeFixture fixture;
};

} // namespace testing_support
