/*
 * Compiles the .vert and .frag shaders of a directory as GLSL ES 3.00 with the driver's own
 * compiler and collects what it objects to. A hidden SDL window supplies the OpenGL ES context
 * that has to be current before a shader can be created. Each file is read, turned into ES source
 * by glslSource and compiled by itself; nothing is linked or drawn.
 */
#include "engine/data/bounded_file.h"
#include "engine/platform/desktop/gl_program.h"

#include <SDL.h>
#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

namespace {

// The GL driver keeps memory for the process's life; that is not ours to report.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    // Leaks are ignored from here until the destructor turns the check back on, so the two calls
    // have to stay paired.
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#endif
};

// Empty when the shader compiled; a longer compiler log is cut to fit the 1024 bytes, terminator
// included.
std::string problemOf(GLuint shader, const std::filesystem::path& file) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return {};
    }
    char message[1024] = {};
    glGetShaderInfoLog(shader, sizeof message, nullptr, message);
    return file.filename().string() + ": " + message;
}

} // namespace

// Nullopt, with `why` set, means that the check could not run; an empty list means that it ran and
// found no problem.
std::optional<std::vector<std::string>> checkGlslEs(const std::filesystem::path& dir,
                                                    std::string& why) {
    // Declared first so that it is destroyed last, after the context and window are gone.
    [[maybe_unused]] const DriverAllocations quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return std::nullopt;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (driver != "offscreen" && driver != "dummy") {
        // SDL reads these attributes when the window and context are created, so they are set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window =
            SDL_CreateWindow("GLSL ES check", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    }
    std::optional<std::vector<std::string>> problems;
    if (context == nullptr) {
        why = driver == "offscreen" || driver == "dummy"
                  ? "no display"
                  : std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    } else {
        problems.emplace();
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (ext == ".vert" || ext == ".frag") {
                files.push_back(entry.path());
            }
        }
        // Directory iteration has no defined order; sorting keeps the list of problems the same
        // from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string error;
            const auto body = readBoundedFile(file, kDataFileLimit, error);
            if (!body) {
                problems->push_back(error);
                continue;
            }
            const bool fragment = file.extension() == ".frag";
            const std::string source = glslSource(*body, GlslDialect::Es300, fragment);
            const GLuint shader = glCreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
            const char* text = source.c_str();
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            if (std::string p = problemOf(shader, file); !p.empty()) {
                problems->push_back(std::move(p));
            }
            glDeleteShader(shader);
        }
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    // The attributes are global to SDL; without the reset a window created later would ask for
    // OpenGL ES too.
    SDL_GL_ResetAttributes();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return problems;
}

} // namespace engine
