/*
 * Turns pairs of shader files into linked GL programs and sets their uniforms by name. Building
 * reads both files, puts the dialect's header in front of each, compiles and links, and replaces
 * the object's earlier program at the very end. Uniform places found for a program are cached
 * beside its id, and the two move and go together. The setters act on whichever program GL has in
 * use, so use() must come before them.
 */
#include "engine/platform/desktop/gl_program.h"

#include "engine/data/bounded_file.h"

#include <glm/gtc/type_ptr.hpp>
#include <vector>

namespace engine {

namespace {

GLuint compile(GLenum stage, const std::string& source, const std::filesystem::path& file,
               std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return shader;
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // A log length of 0 still gives one zero character, so the message is a valid empty string.
    std::vector<char> message(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, message.data());
    error = file.string() + ": does not compile: " + std::string(message.data());
    glDeleteShader(shader);
    return 0;
}

} // namespace

std::string glslSource(std::string_view body, GlslDialect dialect, bool fragment) {
    std::string source =
        dialect == GlslDialect::Desktop330 ? "#version 330 core\n" : "#version 300 es\n";
    // GLSL ES gives fragment shaders no default precision for floats, so a body without one would
    // not compile there.
    if (dialect == GlslDialect::Es300) {
        source += fragment ? "precision highp float;\nprecision highp int;\n"
                           : "precision highp float;\n";
    }
    // Restarts the numbering after the added header, so that GL's messages give the line numbers
    // of the file itself.
    source += "#line 1\n";
    source += body;
    return source;
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) {
            glDeleteProgram(id_);
        }
        id_ = other.id_;
        uniforms_ = std::move(other.uniforms_);
        // Clearing the source's id leaves one owner, or both destructors would delete the same
        // program.
        other.id_ = 0;
    }
    return *this;
}

GlProgram::~GlProgram() {
    if (id_ != 0) {
        glDeleteProgram(id_);
    }
}

// On failure the program built before, if any, stays in place and usable, as the swap comes after
// the link check.
bool GlProgram::build(const std::filesystem::path& vertexFile,
                      const std::filesystem::path& fragmentFile, std::string& error) {
    const auto vertexText = readBoundedFile(vertexFile, kDataFileLimit, error);
    const auto fragmentText =
        vertexText ? readBoundedFile(fragmentFile, kDataFileLimit, error) : std::nullopt;
    if (!fragmentText) {
        return false;
    }
    const GLuint vertex =
        compile(GL_VERTEX_SHADER, glslSource(*vertexText, GlslDialect::Desktop330, false),
                vertexFile, error);
    if (vertex == 0) {
        return false;
    }
    const GLuint fragment =
        compile(GL_FRAGMENT_SHADER, glslSource(*fragmentText, GlslDialect::Desktop330, true),
                fragmentFile, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Once linked, the program no longer needs the shader objects; GL frees these marked ones when
    // the program that they are attached to is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char message[1024] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        error = vertexFile.string() + " with " + fragmentFile.filename().string() +
                ": does not link: " + message;
        glDeleteProgram(program);
        return false;
    }
    *this = GlProgram();
    // The old program's uniform places have just been dropped with it, since places hold for one
    // linked program.
    id_ = program;
    return true;
}

GLint GlProgram::uniform(std::string_view name) {
    if (auto it = uniforms_.find(name); it != uniforms_.end()) {
        return it->second;
    }
    const std::string key(name);
    const GLint place = glGetUniformLocation(id_, key.c_str());
    // A place of -1 is kept as well, so an absent name is asked for once; GL ignores a glUniform
    // call with -1, which lets callers set values a shader does not use.
    uniforms_.emplace(key, place);
    return place;
}

void GlProgram::set(std::string_view name, float v) {
    glUniform1f(uniform(name), v);
}

void GlProgram::set(std::string_view name, glm::vec2 v) {
    glUniform2f(uniform(name), v.x, v.y);
}

void GlProgram::set(std::string_view name, glm::vec3 v) {
    glUniform3f(uniform(name), v.x, v.y, v.z);
}

void GlProgram::set(std::string_view name, glm::vec4 v) {
    glUniform4f(uniform(name), v.x, v.y, v.z, v.w);
}

void GlProgram::set(std::string_view name, const glm::mat4& m) {
    glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::setInt(std::string_view name, int v) {
    glUniform1i(uniform(name), v);
}

} // namespace engine
