// The shaders are written once for desktop GL and GLES: each also compiles as GLSL ES 3.00.

#include "engine/platform/desktop/gl_program.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(Shaders, EveryShaderCompilesAsGlslEs300) {
    testing_support::DisplayLock turn;
    // One check over the shipped shaders and a desktop-only one beside them: a second video
    // start-up in one process has been seen to find no display where the first found one.
    testing_support::TempDir dir;
    for (const auto& shader :
         std::filesystem::directory_iterator(std::filesystem::path(CONVOY_ASSETS) / "shaders")) {
        std::filesystem::copy_file(shader.path(), dir.path() / shader.path().filename());
    }
    dir.write("old.frag", "void main() { gl_FragColor = vec4(1.0); }");
    std::string why;
    const auto problems = engine::checkGlslEs(dir.path(), why);
    if (!problems) {
        GTEST_SKIP() << "cannot check GLSL ES here: " << why;
    }
    // Only the desktop-only shader is caught, by its file's name.
    EXPECT_THAT(*problems, testing::ElementsAre(testing::StartsWith("old.frag: ")));
}

TEST(Shaders, TheVersionLineSuitsTheDialect) {
    using engine::GlslDialect;
    EXPECT_EQ(engine::glslSource("void main() {}", GlslDialect::Desktop330, true)
                  .rfind("#version 330 core\n", 0),
              0U);
    const std::string es = engine::glslSource("void main() {}", GlslDialect::Es300, true);
    EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;", 0), 0U);
}

} // namespace
