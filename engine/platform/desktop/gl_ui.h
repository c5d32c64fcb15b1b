#pragma once
// The OpenGL UI backend: the window's drawable size as the screen, and the drawing of the screen
// canvases over the world, bottom canvas first, each tree in hierarchy order (an element's
// children over it): images (a placeholder of the image's colour for its sprite, since no art
// ships) with their fills, texts in DejaVu Sans, sliders, buttons darkened while pressed and
// faded while not interactable. Over the canvases go the local ad network's banners, medium
// rectangles and full-screen ads, and last the frame-time overlay. Everything is one batch from
// one texture (font_atlas.h).

#include "engine/platform/desktop/font_atlas.h"
#include "engine/platform/desktop/gl_program.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_model.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GlRender;
class SceneObject;
class UiImage;
class Slider;
struct FrameTimes;

class GlUi final : public UiBackend {
public:
    // Null, with `error` set, when the UI shader does not build.
    static std::unique_ptr<GlUi> create(Runtime& runtime, GlRender& render,
                                        const std::filesystem::path& shaderDir, std::string& error);

    glm::ivec2 screenSize() const override { return size_; }
    ScreenRect safeArea() const override { return safeArea_; }
    void render(UiModel& ui) override;

    // The window's drawable size; the safe area given on the command line, or empty.
    void setScreen(glm::ivec2 size, ScreenRect safeArea) {
        size_ = size;
        safeArea_ = safeArea;
    }
    // Shown over everything while set; null hides the overlay.
    void setOverlay(const FrameTimes* times) { overlay_ = times; }

    // [SECTION] Drawing, for the overlay and tests of layout
    void rect(const ScreenRect& r, Colour c);
    void text(std::string_view text, const ScreenRect& r, int size, Colour c,
              TextAlignment alignment);

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 colour;
    };

    GlUi(Runtime& runtime, GlRender& render);
    void drawTree(const SceneObject& object);
    void drawImage(const UiImage& image);
    void drawRadial(const UiImage& image, const ScreenRect& r, Colour c);
    void drawSlider(const Slider& slider);
    void drawOverlay();
    void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Colour colour);
    void glyphQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Colour c);
    float lineWidth(std::string_view line, int size);
    void flush();

    Runtime& runtime_;
    GlRender& render_;
    std::unique_ptr<FontAtlas> font_;
    GlProgram program_;
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    glm::ivec2 size_{1280, 720};
    ScreenRect safeArea_;
    const FrameTimes* overlay_ = nullptr;
    // Reused every frame.
    std::vector<Vertex> vertices_;
    std::vector<std::string_view> lines_;
    std::string scratch_;
};

} // namespace engine
