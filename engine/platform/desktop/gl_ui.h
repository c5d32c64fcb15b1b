#pragma once
// The OpenGL UI backend: the window's drawable size as the screen, and the drawing of the screen
// canvases over the world, bottom canvas first, each tree in hierarchy order (an element's
// children over it): images (their sprite's picture, assets/sprites/NAME.png, tinted by the
// image's colour, or a placeholder of that colour for a sprite without a picture) with their
// fills, texts in DejaVu Sans, sliders, buttons darkened while pressed and faded while not
// interactable. World canvases (health bars over cars) are drawn first, facing
// the camera that shows them at their object's place and scaled with its distance
// (world_canvas.h). Over the canvases go the overlays registered with the UI model (the ads),
// drawn through this backend as their painter, and last the frame-time overlay. Everything is one
// batch, drawn in runs of one texture: the font's (font_atlas.h, which also gives plain colour)
// or a sprite's.

#include "engine/platform/desktop/font_atlas.h"
#include "engine/platform/desktop/gl_program.h"
#include "engine/platform/desktop/world_canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_model.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Canvas;
class GlRender;
class Sprite;
class SceneObject;
class UiImage;
class Slider;
struct FrameTimes;

class GlUi final : public UiBackend, public OverlayPainter {
public:
    // Null, with `error` set, when the UI shader does not build.
    static std::unique_ptr<GlUi> create(Runtime& runtime, GlRender& render,
                                        const std::filesystem::path& shaderDir, std::string& error);
    ~GlUi() override;

    glm::ivec2 screenSize() const override { return size_; }
    ScreenRect safeArea() const override { return safeArea_; }
    void render(UiModel& ui) override;

    // The window's drawable size; the safe area given on the command line, or empty.
    void setScreen(glm::ivec2 size, ScreenRect safeArea) {
        size_ = size;
        safeArea_ = safeArea;
    }
    // A press at `point` (screen pixels) that an overlay of the UI takes (an ad: the whole screen
    // while a full-screen one is up, or a banner). True when the game must not see it.
    bool takeAdPress(glm::vec2 point);
    // Where the UI element's rectangle `r` (in its canvas's space) is drawn on the screen: as it
    // is on a screen canvas, placed and scaled on a world canvas; nothing when a world canvas is
    // behind its camera.
    std::optional<ScreenRect> onScreen(const SceneObject& element, const ScreenRect& r) const;
    // The box the label's lines take where it is drawn, in screen pixels from the lower-left
    // corner; nothing for a label that draws nothing (empty, transparent, behind its camera).
    std::optional<ScreenRect> textBox(const Text& label);
    // Shown over everything while set; null hides the overlay.
    void setOverlay(const FrameTimes* times) { overlay_ = times; }

    // [SECTION] Drawing, for the overlays and tests of layout
    void rect(const ScreenRect& r, Colour c) override;
    void text(std::string_view text, const ScreenRect& r, int size, Colour c,
              TextAlignment alignment) override;
    float textWidth(std::string_view line, int size) override { return lineWidth(line, size); }
    float lineHeight(int size) override { return font_->lineHeight(size); }

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 colour;
    };

    // The vertices from `first` on are drawn with `texture`.
    struct Run {
        GLuint texture;
        size_t first;
    };

    GlUi(Runtime& runtime, GlRender& render);
    std::optional<CanvasPlacement> worldPlacement(const Canvas& canvas) const;
    void drawWorldCanvases();
    void collectWorldCanvases(SceneObject& object);
    void drawTree(const SceneObject& object);
    ScreenRect place(const ScreenRect& r) const;
    void drawImage(const UiImage& image);
    void drawRadial(const UiImage& image, const ScreenRect& r, Colour c, bool textured);
    // The sprite's picture, loaded on first use; 0 for none (no sprite, no file, a bad file).
    GLuint spriteTexture(const Sprite* sprite);
    // The vertices that follow are drawn with `texture`.
    void useTexture(GLuint texture);
    void drawSlider(const Slider& slider);
    void drawOverlay();
    // With `uvArea`, each corner takes the texture coordinates of its place in that rectangle.
    void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Colour colour,
                  const ScreenRect* uvArea = nullptr);
    void glyphQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Colour c);
    float lineWidth(std::string_view line, int size, bool bold = false);
    // Breaks `content` into the lines drawn in a box `width` wide, into lines_.
    void breakLines(std::string_view content, float width, int size, bool bold = false);
    void drawText(std::string_view content, const ScreenRect& r, int size, Colour c,
                  TextAlignment alignment, bool bold);
    // An image without a picture: its colour over its fill, rounded and framed when it asks.
    void drawPlainImage(const UiImage& image, Colour c);
    // A rectangle with its corners rounded to `radius` pixels.
    void roundedRect(const ScreenRect& r, float radius, Colour c);
    // The colour a button's image shows as: darker while pressed, faded while not interactable.
    Colour asButtonShows(const UiImage& image, Colour c) const;
    // Where the block of lines_ starts at the top, and a line of `width` starts on the left, in r.
    float blockTop(const ScreenRect& r, int size, TextAlignment alignment);
    float lineLeft(const ScreenRect& r, float width, TextAlignment alignment);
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
    // World canvases are drawn at a place and scale on the screen; screen canvases as they are.
    glm::vec2 offset_{0.0f};
    float scale_ = 1.0f;
    // Pixels per font-size unit: the world canvas's scale, or the screen canvas's (canvas.h).
    float fontScale_ = 1.0f;
    // Reused every frame.
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::vector<std::string_view> lines_;
    std::vector<Canvas*> worldCanvases_;
    std::unordered_map<std::string, GLuint> sprites_;
};

} // namespace engine
