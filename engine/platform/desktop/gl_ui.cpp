/*
 * Turns the UI into one list of coloured, textured triangles each frame and draws it over the
 * screen's framebuffer. The canvas walk maps element areas to screen pixels (y up, origin at the
 * bottom left) and hands them to the shape and text helpers, which append to `vertices_`, while
 * `runs_` notes where the texture changes. `offset_`, `scale_` and `fontScale_` hold the placement
 * of the canvas being walked, so they must be set before its tree is drawn. Nothing is depth
 * tested: whatever is appended later lies on top, and `flush` must come last.
 */
#include "engine/platform/desktop/gl_ui.h"

#include "engine/core/file_name.h"
#include "engine/core/log.h"
#include "engine/platform/desktop/frame_pacer.h"
#include "engine/platform/desktop/gl_render.h"
#include "engine/platform/desktop/png_file.h"
#include "engine/platform/desktop/world_canvas.h"
#include "engine/render/camera.h"
#include "engine/render/render_model.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace engine {

namespace {

Colour scaled(Colour c, float rgb, float alpha) {
    return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha};
}

// Where a ray from the centre at `degrees` clockwise from straight up leaves the rectangle.
glm::vec2 edgePoint(const ScreenRect& r, float degrees) {
    // The angle runs clockwise from up, so x takes the sine and y the cosine. The ray stops at
    // whichever side it meets first: in a 100 by 50 rectangle at 45 degrees, the side is 70.7 away
    // and the top 35.4, so the point is the centre plus (25, 25).
    const float radians = glm::radians(degrees);
    const glm::vec2 direction(std::sin(radians), std::cos(radians));
    const glm::vec2 half = r.size() * 0.5f;
    // A ray almost parallel to a pair of sides never meets them; the huge distance leaves the
    // choice to the other axis and avoids a division by zero.
    const float tx = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : 1e30f;
    const float ty = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : 1e30f;
    return r.centre() + direction * std::min(tx, ty);
}

// Where `p` lies in `r`, as texture coordinates: (0, 0) at the top left, (1, 1) at the bottom
// right.
glm::vec2 uvIn(const ScreenRect& r, glm::vec2 p) {
    // Screen y grows upwards and v downwards, hence the subtraction from the top edge.
    return {(p.x - r.x) / r.width, (r.y + r.height - p.y) / r.height};
}

} // namespace

std::unique_ptr<GlUi> GlUi::create(Runtime& runtime, GlRender& render,
                                   const std::filesystem::path& shaderDir, std::string& error) {
    std::unique_ptr<GlUi> ui(new GlUi(runtime, render));
    // On failure `error` comes from the program's build, and the half-made object is destroyed on
    // return.
    if (!ui->program_.build(shaderDir / "ui.vert", shaderDir / "ui.frag", error)) {
        return nullptr;
    }
    return ui;
}

GlUi::GlUi(Runtime& runtime, GlRender& render)
    : runtime_(runtime), render_(render), font_(std::make_unique<FontAtlas>(runtime.log())) {
    // The vertex array records which buffer is bound at each glVertexAttribPointer call, so
    // `buffer_` has to be bound before the attributes are described. `flush` later refills that
    // same buffer without describing them again. Locations 0, 1 and 2 must agree with the inputs
    // of ui.vert.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, colour)));
    glBindVertexArray(0);
}

GlUi::~GlUi() {
    for (const auto& [name, texture] : sprites_) {
        // Sprites drawn as a plain colour are cached with texture 0, which owns nothing in GL.
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
    }
}

// Order decides what covers what: world canvases first, then screen canvases, then the model's
// overlays, then the frame-time panel.
void GlUi::render(UiModel& ui) {
    vertices_.clear();
    runs_.clear();
    drawWorldCanvases();
    // The world canvases leave their own placement behind. Areas on screen canvases are used as
    // they are, so `place` must become the identity again; only font sizes still need the canvas's
    // scale, which is why `fontScale_` is kept apart from `scale_`.
    offset_ = glm::vec2(0.0f);
    scale_ = 1.0f;
    for (const Canvas* canvas : ui.screenCanvases()) {
        fontScale_ = canvas->scaleFor(glm::vec2(size_));
        drawTree(canvas->object());
    }
    ui.drawOverlays(*this);
    if (overlay_ != nullptr) {
        drawOverlay();
    }
    flush();
}

// [SECTION] Canvases

ScreenRect GlUi::place(const ScreenRect& r) const {
    // Depends on the canvas being drawn now; code that asks about an element at other times uses
    // `onScreen`, which works out the placement afresh.
    return {offset_.x + r.x * scale_, offset_.y + r.y * scale_, r.width * scale_,
            r.height * scale_};
}

void GlUi::collectWorldCanvases(SceneObject& object) {
    // An inactive object hides its whole subtree, so the search need not go below it.
    if (!object.activeInHierarchy()) {
        return;
    }
    if (auto* canvas = object.get<Canvas>();
        canvas != nullptr && canvas->enabled() && canvas->mode == CanvasMode::World) {
        worldCanvases_.push_back(canvas);
        // The search stops here because `drawTree` walks everything below the canvas; collecting a
        // nested one too would draw it twice. A disabled canvas, or one of another mode, does not
        // stop the search.
        return;
    }
    for (SceneObject* child : object.children()) {
        collectWorldCanvases(*child);
    }
}

// Each world canvas is placed by the camera that shows it (world_canvas.h).
void GlUi::drawWorldCanvases() {
    worldCanvases_.clear();
    for (SceneObject* root : runtime_.activeScene().roots()) {
        collectWorldCanvases(*root);
    }
    for (SceneObject* root : runtime_.persistentScene().roots()) {
        collectWorldCanvases(*root);
    }
    // Canvases are drawn in the order collected, the active scene's before the persistent scene's,
    // with no sorting by distance. One without a placement this frame is skipped.
    for (const Canvas* canvas : worldCanvases_) {
        if (const auto placed = worldPlacement(*canvas)) {
            offset_ = placed->offset;
            scale_ = placed->scale;
            fontScale_ = placed->scale;
            drawTree(canvas->object());
        }
    }
}

std::optional<CanvasPlacement> GlUi::worldPlacement(const Canvas& canvas) const {
    // An empty result means that no camera shows the canvas or that it could not be placed;
    // callers treat both as not visible.
    const Camera* camera = cameraShowing(canvas, runtime_.model<RenderModel>().cameras());
    if (camera == nullptr) {
        return std::nullopt;
    }
    return placeWorldCanvas(canvas, *camera, size_);
}

std::optional<ScreenRect> GlUi::onScreen(const SceneObject& element, const ScreenRect& r) const {
    const Canvas* canvas = rootCanvasOf(element);
    // Elements under a screen canvas, or under no canvas at all, already have their area in screen
    // pixels.
    if (canvas == nullptr || canvas->mode == CanvasMode::Screen) {
        return r;
    }
    const auto placed = worldPlacement(*canvas);
    if (!placed) {
        return std::nullopt;
    }
    // The same mapping as `place`, but from this canvas's own placement: with offset (100, 50) and
    // scale 2, an area at (10, 10) of 30 by 20 becomes (120, 70) of 60 by 40.
    return ScreenRect{placed->offset.x + r.x * placed->scale,
                      placed->offset.y + r.y * placed->scale, r.width * placed->scale,
                      r.height * placed->scale};
}

// Draws an object's own components in their stored order and then its children, so children cover
// their parent and later siblings cover earlier ones.
void GlUi::drawTree(const SceneObject& object) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& c : object.components()) {
        // Disabling a component hides only that component; the object's children are still walked.
        if (!c->enabled()) {
            continue;
        }
        if (const auto* image = dynamic_cast<const UiImage*>(c.get())) {
            drawImage(*image);
        } else if (const auto* slider = dynamic_cast<const Slider*>(c.get())) {
            drawSlider(*slider);
        } else if (const auto* label = dynamic_cast<const Text*>(c.get())) {
            // The area goes through `place`, while the font size is scaled and rounded to whole
            // pixels: size 14 at a font scale of 1.5 is drawn at 21.
            drawText(
                label->text, place(uiAreaOf(object)),
                static_cast<int>(std::lround(static_cast<float>(label->fontSize) * fontScale_)),
                label->colour, label->alignment, label->bold);
        }
    }
    for (const SceneObject* child : object.children()) {
        drawTree(*child);
    }
}

// Only an enabled button on the image's own object counts. Not being interactable is tested first,
// so such a button looks faded even while pressed.
Colour GlUi::asButtonShows(const UiImage& image, Colour c) const {
    if (const auto* button = image.object().get<Button>(); button != nullptr && button->enabled()) {
        if (!button->interactable) {
            return scaled(c, 1.0f, 0.5f);
        }
        if (button->pressed()) {
            return scaled(c, 0.7f, 1.0f);
        }
    }
    return c;
}

void GlUi::drawImage(const UiImage& image) {
    const Colour c = asButtonShows(image, image.colour);
    const GLuint texture = spriteTexture(image.sprite.get());
    // Without a picture the image falls back to flat shapes; only that path knows rounded corners
    // and borders.
    if (texture == 0) {
        drawPlainImage(image, c);
        return;
    }
    // Neither `glyphQuad` nor a textured `triangle` selects a texture, so the sprite's must be
    // made current before either adds vertices.
    useTexture(texture);
    const ScreenRect whole = place(image.area());
    if (image.fillMethod == FillMethod::Radial) {
        drawRadial(image, whole, c, true);
        return;
    }
    // A linear fill shows its part of the picture, not the whole picture squeezed.
    const ScreenRect shown = place(image.filledArea());
    // Texture coordinates are taken relative to the whole area: if only the left 50 of 200 pixels
    // are filled, u runs from 0 to 0.25 and the picture keeps its proportions.
    if (shown.width > 0.0f && shown.height > 0.0f && c.a > 0.0f) {
        glyphQuad(shown.min(), shown.max(), uvIn(whole, {shown.x, shown.y + shown.height}),
                  uvIn(whole, {shown.x + shown.width, shown.y}), c);
    }
}

void GlUi::drawPlainImage(const UiImage& image, Colour c) {
    if (image.fillMethod == FillMethod::Radial) {
        // Any fill method takes precedence over rounding and borders, which are drawn only for an
        // image with no fill method.
        drawRadial(image, place(image.area()), c, false);
    } else if (image.fillMethod != FillMethod::None ||
               (image.cornerRadius <= 0.0f && image.border <= 0.0f)) {
        rect(place(image.filledArea()), c);
    } else {
        // The frame is the whole rounded shape, the face that shape inset by the border; both
        // are in canvas units, like the image's own size.
        const ScreenRect r = place(image.area());
        const float radius = image.cornerRadius * fontScale_;
        // Limiting the border to half the shorter side keeps the face's size from going negative.
        const float border =
            std::min(image.border * fontScale_, std::min(r.width, r.height) * 0.5f);
        if (border > 0.0f) {
            roundedRect(r, radius, asButtonShows(image, image.borderColour));
        }
        // Reducing the radius by the border keeps both arcs around the same centres: radius 12
        // with border 3 gives the face radius 9. A border wider than the radius gives a negative
        // one, which `roundedRect` draws as a plain rectangle. The frame also lies beneath the
        // face, so a translucent face lets its colour through.
        roundedRect({r.x + border, r.y + border, r.width - 2.0f * border, r.height - 2.0f * border},
                    radius - border, c);
    }
}

void GlUi::roundedRect(const ScreenRect& r, float radius, Colour c) {
    // A radius over half the shorter side would make opposite corners overlap; at the limit the
    // short ends become half circles.
    radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
    if (radius < 0.5f) {
        rect(r, c);
        return;
    }
    // A full-height middle column and two shorter side strips leave just the four corner squares.
    // The pieces do not overlap, since a translucent colour would show darker where it was blended
    // twice.
    rect({r.x + radius, r.y, r.width - 2.0f * radius, r.height}, c);
    rect({r.x, r.y + radius, radius, r.height - 2.0f * radius}, c);
    rect({r.x + r.width - radius, r.y + radius, radius, r.height - 2.0f * radius}, c);
    constexpr int kSteps = 6;
    // The order goes counterclockwise from the top right, so that corner number n covers the
    // quarter turn starting at n times 90 degrees. Reordering these would bend the arcs the wrong
    // way.
    const glm::vec2 corners[] = {{r.x + r.width - radius, r.y + r.height - radius},
                                 {r.x + radius, r.y + r.height - radius},
                                 {r.x + radius, r.y + radius},
                                 {r.x + r.width - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i < kSteps; ++i) {
            // Each quarter is a fan of six triangles, 15 degrees apiece.
            const float from = glm::half_pi<float>() *
                               (static_cast<float>(corner) + static_cast<float>(i) / kSteps);
            const float to = from + glm::half_pi<float>() / kSteps;
            const glm::vec2 centre = corners[corner];
            triangle(centre, centre + radius * glm::vec2(std::cos(from), std::sin(from)),
                     centre + radius * glm::vec2(std::cos(to), std::sin(to)), c);
        }
    }
}

// Returns 0 when there is no picture to draw. Textures are cached by sprite name, so two sprites
// with the same name share one.
GLuint GlUi::spriteTexture(const Sprite* sprite) {
    if (sprite == nullptr) {
        return 0;
    }
    if (const auto it = sprites_.find(sprite->name()); it != sprites_.end()) {
        return it->second;
    }
    GLuint texture = 0;
    const std::filesystem::path& assets = runtime_.config().assetsDir;
    const auto file = assets / "sprites" / (sprite->name() + ".png");
    std::error_code ec;
    // The name becomes part of a path, so it has to pass `isPlainFileName` before the disk is
    // touched. The `error_code` overload makes a failed lookup count as a missing file instead of
    // throwing. A missing file is silent; only a picture that cannot be read is logged.
    if (!assets.empty() && isPlainFileName(sprite->name()) && std::filesystem::exists(file, ec)) {
        std::string error;
        if (const auto picture = readPng(file, error)) {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, picture->pixels.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Clamping stops linear filtering from mixing in the opposite edge along the picture's
            // border.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            // Once: the sprite keeps its placeholder from then on.
            runtime_.log().error(error + "; the sprite '" + sprite->name() +
                                 "' is drawn as a plain colour");
        }
    }
    // Failures are stored as well, so a missing or broken file is not looked up again every frame.
    sprites_.emplace(sprite->name(), texture);
    return texture;
}

void GlUi::useTexture(GLuint texture) {
    // A run begins at the next vertex to be added and ends where the following one begins, so this
    // must be called before the vertices it is meant for. Consecutive shapes with the same texture
    // share a run, and so one draw call.
    if (runs_.empty() || runs_.back().texture != texture) {
        runs_.push_back({texture, vertices_.size()});
    }
}

void GlUi::drawRadial(const UiImage& image, const ScreenRect& r, Colour c, bool textured) {
    // The sweep is cut into steps of at most 6 degrees: a fill of 0.25 sweeps 90 degrees in 15
    // triangles, all meeting at the centre.
    const float sweep = 360.0f * image.fillAmount();
    if (sweep <= 0.0f) {
        return;
    }
    const float sign = image.fillClockwise ? 1.0f : -1.0f;
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / 6.0f)));
    glm::vec2 previous = edgePoint(r, image.fillStartAngle);
    for (int i = 1; i <= steps; ++i) {
        const float angle =
            image.fillStartAngle + sign * sweep * static_cast<float>(i) / static_cast<float>(steps);
        const glm::vec2 next = edgePoint(r, angle);
        // The whole rectangle is passed as the texture area, so a partial fill uncovers the
        // picture in place. Without a picture, null selects the flat colour.
        triangle(r.centre(), previous, next, c, textured ? &r : nullptr);
        previous = next;
    }
}

void GlUi::drawSlider(const Slider& slider) {
    const ScreenRect r = place(slider.area());
    // The track takes 30% of the height but at least 4 pixels: 6 for a slider 20 high, 4 for one
    // 10 high.
    const float trackHeight = std::max(4.0f, r.height * 0.3f);
    const ScreenRect track{r.x, r.centre().y - trackHeight * 0.5f, r.width, trackHeight};
    const float alpha = slider.interactable ? 1.0f : 0.5f;
    rect(track, {0.15f, 0.15f, 0.18f, 0.85f * alpha});
    const float filled = r.width * slider.normalizedValue();
    rect({track.x, track.y, filled, track.height}, {0.95f, 0.75f, 0.2f, alpha});
    const float knob = r.height;
    // The knob is a square centred on the end of the filled part, so it overhangs the track by
    // half its width at both extremes. With width 200, height 20 and value 0.25, the fill is 50
    // wide and the knob spans 40 to 60.
    rect({r.x + filled - knob * 0.5f, r.y, knob, knob}, {0.95f, 0.95f, 0.95f, alpha});
}

// [SECTION] Shapes and text

void GlUi::rect(const ScreenRect& r, Colour c) {
    if (r.width <= 0.0f || r.height <= 0.0f || c.a <= 0.0f) {
        return;
    }
    // Flat shapes sample one solid spot of the font's atlas, so they can share a run with the text
    // around them instead of switching textures.
    useTexture(font_->texture());
    const glm::vec2 uv = font_->solidUv();
    glyphQuad(r.min(), r.max(), uv, uv, c);
}

void GlUi::triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Colour colour,
                    const ScreenRect* uvArea) {
    // With a `uvArea` the caller has already selected the picture's texture; switching here would
    // break its run.
    if (uvArea == nullptr) {
        useTexture(font_->texture());
    }
    const glm::vec2 solid = font_->solidUv();
    const auto uv = [&](glm::vec2 p) { return uvArea != nullptr ? uvIn(*uvArea, p) : solid; };
    const glm::vec4 col(colour.r, colour.g, colour.b, colour.a);
    vertices_.push_back({glm::vec3(a, 0.0f), uv(a), col});
    vertices_.push_back({glm::vec3(b, 0.0f), uv(b), col});
    vertices_.push_back({glm::vec3(c, 0.0f), uv(c), col});
}

// `uvMin` is the texture's top-left, which sits at the quad's top (max y).
void GlUi::glyphQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Colour c) {
    const glm::vec4 col(c.r, c.g, c.b, c.a);
    const Vertex bl{{min.x, min.y, 0}, {uvMin.x, uvMax.y}, col};
    const Vertex br{{max.x, min.y, 0}, {uvMax.x, uvMax.y}, col};
    const Vertex tr{{max.x, max.y, 0}, {uvMax.x, uvMin.y}, col};
    const Vertex tl{{min.x, max.y, 0}, {uvMin.x, uvMin.y}, col};
    // Two triangles sharing the diagonal from bottom left to top right, added to whichever run is
    // current.
    vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
}

float GlUi::lineWidth(std::string_view line, int size, bool bold) {
    float width = 0.0f;
    for (size_t i = 0; i < line.size();) {
        // `nextCodepoint` moves `i` on, which is why the loop has no step of its own. Characters
        // without a glyph add no width, matching how `drawText` skips them.
        if (const Glyph* g = font_->glyph(nextCodepoint(line, i), size, bold)) {
            width += g->advance;
        }
    }
    return width;
}

// Lines break at newlines and, where a line is wider than the rectangle, at the last space that
// fits; a word wider than the rectangle stands on a line of its own.
void GlUi::breakLines(std::string_view content, float width, int size, bool bold) {
    // The lines are views into `content`, not copies, so they hold only while that text lives and
    // until the next call, which replaces them.
    lines_.clear();
    size_t start = 0;
    // The comparison includes the end, so text ending in a newline gets a last empty line and even
    // empty text gives one line.
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        std::string_view rest = content.substr(start, end - start);
        while (!rest.empty() && lineWidth(rest, size, bold) > width) {
            // Tries the last space first and moves left until the part before it fits. With room
            // for seven equal characters, "one two three" is cut at index 7 into "one two" and
            // "three".
            size_t cut = rest.rfind(' ');
            while (cut != std::string_view::npos && cut > 0 &&
                   lineWidth(rest.substr(0, cut), size, bold) > width) {
                cut = rest.rfind(' ', cut - 1);
            }
            if (cut == std::string_view::npos || cut == 0) {
                break;
            }
            lines_.push_back(rest.substr(0, cut));
            // The space at the break is dropped, so each pass shortens `rest` and the loop ends.
            rest = rest.substr(cut + 1);
        }
        lines_.push_back(rest);
        start = end + 1;
    }
}

float GlUi::blockTop(const ScreenRect& r, int size, TextAlignment alignment) {
    // Alignment values run row by row in threes: dividing by 3 gives top, middle or bottom, and
    // the remainder, used in `lineLeft`, gives left, centre or right. Value 5 is middle right.
    const int row = static_cast<int>(alignment) / 3;
    const float block = font_->lineHeight(size) * static_cast<float>(lines_.size());
    return row == 0 ? r.y + r.height : row == 1 ? r.centre().y + block * 0.5f : r.y + block;
}

float GlUi::lineLeft(const ScreenRect& r, float width, TextAlignment alignment) {
    const int column = static_cast<int>(alignment) % 3;
    const float x = column == 0   ? r.x
                    : column == 1 ? r.centre().x - width * 0.5f
                                  : r.x + r.width - width;
    // Starts each line on a whole pixel, also when centring gives a fraction.
    return std::round(x);
}

std::optional<ScreenRect> GlUi::textBox(const Text& label) {
    const ScreenRect area = uiAreaOf(label.object());
    const auto placed = onScreen(label.object(), area);
    // Mirrors the conditions under which `drawText` draws nothing, and adds the case of a world
    // canvas without a placement.
    if (!font_->hasFont() || label.text.empty() || label.colour.a <= 0.0f || !placed) {
        return std::nullopt;
    }
    // The ratio of widths recovers the world canvas's placement scale and is 1 on a screen canvas;
    // an area without width would divide by zero, so it counts as 1.
    const float scale =
        (area.width > 0.0f ? placed->width / area.width : 1.0f) * uiScaleOf(label.object());
    const int size = static_cast<int>(std::lround(static_cast<float>(label.fontSize) * scale));
    if (size <= 0) {
        return std::nullopt;
    }
    breakLines(label.text, placed->width, size, label.bold);
    // The extremes are always replaced, since `breakLines` yields at least one line. The box then
    // spans from the leftmost start to the rightmost end of all lines, which can be narrower than
    // the label's area.
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    for (const std::string_view line : lines_) {
        const float width = lineWidth(line, size, label.bold);
        const float x = lineLeft(*placed, width, label.alignment);
        left = std::min(left, x);
        right = std::max(right, x + width);
    }
    const float top = blockTop(*placed, size, label.alignment);
    const float height = font_->lineHeight(size) * static_cast<float>(lines_.size());
    return ScreenRect{left, top - height, right - left, height};
}

void GlUi::text(std::string_view content, const ScreenRect& r, int size, Colour c,
                TextAlignment alignment) {
    drawText(content, r, size, c, alignment, false);
}

void GlUi::drawText(std::string_view content, const ScreenRect& r, int size, Colour c,
                    TextAlignment alignment, bool bold) {
    if (!font_->hasFont() || content.empty() || size <= 0 || c.a <= 0.0f) {
        return;
    }
    useTexture(font_->texture());
    breakLines(content, r.width, size, bold);
    const float lineHeight = font_->lineHeight(size);
    const float top = blockTop(r, size, alignment);
    const float ascent = font_->ascent(size);
    for (size_t l = 0; l < lines_.size(); ++l) {
        const std::string_view line = lines_[l];
        float x = lineLeft(r, lineWidth(line, size, bold), alignment);
        // Half of the line height left over by the font size goes above the text, then the ascent
        // leads down to the baseline. With top 100, line height 24, size 20 and ascent 15, the
        // baselines are at 83 and 59.
        const float baseline =
            top - static_cast<float>(l) * lineHeight - (lineHeight - size) * 0.5f - ascent;
        for (size_t i = 0; i < line.size();) {
            const Glyph* g = font_->glyph(nextCodepoint(line, i), size, bold);
            if (g == nullptr) {
                continue;
            }
            // The bearing's y is the height of the glyph's top above the baseline, so subtracting
            // the glyph's height gives its bottom. The baseline is rounded once for the whole
            // line, so its glyphs cannot shift against each other.
            const glm::vec2 min(x + g->bearing.x, std::round(baseline) + g->bearing.y - g->size.y);
            glyphQuad(min, min + g->size, g->uvMin, g->uvMax, c);
            x += g->advance;
        }
    }
}

bool GlUi::takeAdPress(glm::vec2 point) {
    return runtime_.model<UiModel>().pressOverlay(point);
}

// [SECTION] Overlay

void GlUi::drawOverlay() {
    // `overlay_` must not be null here; `render` checks it.
    const FrameTimes& t = *overlay_;
    const float top = static_cast<float>(size_.y);
    const ScreenRect panel{8.0f, top - 118.0f, 372.0f, 110.0f};
    rect(panel, {0.0f, 0.0f, 0.0f, 0.6f});
    const float average = t.average();
    char line[160];
    std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  draws %d  instances %d  submit %.2f ms",
                  static_cast<double>(average),
                  average > 0.0f ? 1000.0 / static_cast<double>(average) : 0.0, t.drawCalls,
                  t.instances, t.submitMs);
    char driver[96];
    std::snprintf(driver, sizeof driver, "in GL %.2f ms  triangles %lld (shadows %lld)", t.driverMs,
                  static_cast<long long>(t.triangles), static_cast<long long>(t.shadowTriangles));
    text(line, {panel.x + 6, panel.y + panel.height - 22, panel.width - 12, 18}, 13, {1, 1, 1, 1},
         TextAlignment::Left);
    text(driver, {panel.x + 6, panel.y + panel.height - 40, panel.width - 12, 18}, 13,
         {0.8f, 0.8f, 0.8f, 1}, TextAlignment::Left);
    // One bar a frame, oldest on the left; the line marks 33.3 ms (30 frames a second).
    const float scale = 50.0f / 33.3f;
    for (size_t i = 0; i < t.count; ++i) {
        // The history is a ring whose next slot to write is `next`, so the oldest entry lies
        // `count` slots before it. Adding the ring's length first avoids going below zero: with
        // `next` 5 and `count` 3, the slots read are 2, 3 and 4.
        const size_t k = (t.next + FrameTimes::kHistory - t.count + i) % FrameTimes::kHistory;
        const float ms = t.milliseconds[k];
        // 33.3 ms comes out 50 pixels high, where the marker line is drawn; bars stop at 60
        // pixels, about 40 ms, to stay clear of the text.
        const float h = std::min(ms * scale, 60.0f);
        const Colour c = ms > 33.3f ? Colour{1, 0.3f, 0.2f, 1} : Colour{0.3f, 1, 0.4f, 1};
        rect({panel.x + 6 + static_cast<float>(i) * 3.0f, panel.y + 6, 2.0f, h}, c);
    }
    rect({panel.x + 6, panel.y + 6 + 50.0f, 360.0f, 1.0f}, {1, 1, 1, 0.5f});
}

void GlUi::flush() {
    if (vertices_.empty()) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, render_.screenFramebuffer());
    glViewport(0, 0, render_.screenSize().x, render_.screenSize().y);
    // Depth would defeat the drawing order, and culling would drop shapes, since radial fills wind
    // either way depending on their direction.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over an opaque pixel
    // gives 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    // One unit is one pixel, with y growing upwards; all positions collected during the frame rely
    // on this.
    program_.set("uMatrix", glm::ortho(0.0f, static_cast<float>(render_.screenSize().x), 0.0f,
                                       static_cast<float>(render_.screenSize().y)));
    program_.setInt("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (size_t i = 0; i < runs_.size(); ++i) {
        // The last run has no successor and ends with the vertex list. A run that received no
        // vertices has a count of 0 and draws nothing.
        const size_t end = i + 1 < runs_.size() ? runs_[i + 1].first : vertices_.size();
        glBindTexture(GL_TEXTURE_2D, runs_[i].texture);
        // Tells the shader whether this run samples a sprite's picture or the font's atlas.
        program_.setInt("uPicture", runs_[i].texture != font_->texture() ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(runs_[i].first),
                     static_cast<GLsizei>(end - runs_[i].first));
    }
    glBindVertexArray(0);
    // Blending is switched off again, but depth testing and culling stay off on return, so later
    // drawing has to set what it needs.
    glDisable(GL_BLEND);
}

} // namespace engine
