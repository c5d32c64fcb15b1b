#pragma once
// A GLSL program made from the shader files in assets/shaders. The files hold the body that
// desktop GL 3.3 and GLSL ES 3.00 share; the version line (and, for ES, the precision) is put in
// front here. Uniform places are looked up once by name and kept.

#include "engine/platform/desktop/gl.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The version line a shader body is compiled with.
enum class GlslDialect { Desktop330, Es300 };

// The full source of a shader body for the dialect.
std::string glslSource(std::string_view body, GlslDialect dialect, bool fragment);

// Compiles every shader file of `dir` (.vert, .frag) as GLSL ES 3.00 in an OpenGL ES 3.0 context
// of a hidden window of its own; one line a file that does not compile. Null when no such
// context can be had here (no display, or no ES support), with `why` saying so.
std::optional<std::vector<std::string>> checkGlslEs(const std::filesystem::path& dir,
                                                    std::string& why);

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept { *this = std::move(other); }
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    // Compiles and links the two files; false with `error` naming the file and GL's message.
    bool build(const std::filesystem::path& vertexFile, const std::filesystem::path& fragmentFile,
               std::string& error);

    bool valid() const { return id_ != 0; }
    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    // -1 when the program has no such uniform (or the compiler dropped it).
    GLint uniform(std::string_view name);

    void set(std::string_view name, float v);
    void set(std::string_view name, glm::vec2 v);
    void set(std::string_view name, glm::vec3 v);
    void set(std::string_view name, glm::vec4 v);
    void set(std::string_view name, const glm::mat4& m);
    void setInt(std::string_view name, int v);

private:
    GLuint id_ = 0;
    std::map<std::string, GLint, std::less<>> uniforms_;
};

} // namespace engine
