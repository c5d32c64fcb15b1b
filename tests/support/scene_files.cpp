/*
 * Puts a test's build list, template and scene on disk; each scene reuses one file name, so a
 * later scene overwrites the earlier one.
 */
#include "tests/support/scene_files.h"

namespace testing_support {

// `dir` is declared before `fixture`, so its path exists when the fixture takes it.
SceneFiles::SceneFiles(const std::string& templateFile, const std::string& templateText)
    : fixture(dir.path()) {
    dir.write("build.json", R"({ "scenes": [] })");
    dir.write(templateFile, templateText);
}

std::filesystem::path SceneFiles::scene(const std::string& text) {
    return dir.write("scenes/Case.json", text);
}

bool SceneFiles::load(const std::string& text) {
    return rt().model<engine::SceneFileLoader>().loadFileNow(scene(text));
}

} // namespace testing_support
