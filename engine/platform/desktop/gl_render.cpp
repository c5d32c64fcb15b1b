#include "engine/platform/desktop/gl_render.h"

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_model.h"
#include "engine/render/road_ribbon.h"
#include "engine/render/sky.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

namespace {

// Serves both as the interval between sweeps and as the age at which a mesh goes. One last drawn
// in frame 10 survives the sweep of frame 300 (10 + 300 is not below 300) and is freed in frame
// 600.
constexpr uint64_t kMeshSweepFrames = 300;

// How far behind the shadowed ground, towards the sun, casters still cast: tall things and
// things beside the view throw shadows into it.
constexpr float kShadowCasterReach = 100.0f;
// Shadow acne: surfaces that would shadow themselves are pushed back this far in the map.
constexpr float kShadowSlopeBias = 2.0f;
// The slope bias grows with a surface's tilt to the sun; this one adds four of the depth buffer's
// smallest steps, so faces square to the sun are pushed back too.
constexpr float kShadowConstantBias = 4.0f;

// The default sun, when a scene has no light: from above, a little to the side and ahead.
const glm::vec3 kDefaultSunTowards = glm::normalize(glm::vec3(0.35f, 0.85f, -0.4f));
const glm::vec3 kDefaultSunColour(0.95f, 0.92f, 0.86f);
// Used whenever the scene has no sky, even if it has lights of its own.
const glm::vec3 kDefaultAmbient(0.42f, 0.44f, 0.48f);
// Under a night sky with no light of the scene's own: a dim moon.
const glm::vec3 kDefaultMoonColour(0.16f, 0.19f, 0.28f);

glm::vec4 toVec(Colour c) {
    return {c.r, c.g, c.b, c.a};
}

glm::vec3 rgb(Colour c) {
    return {c.r, c.g, c.b};
}

// A renderer without a material counts as lit.
bool isLit(const Material* m) {
    return m == nullptr || (m->shader() != "unlit" && m->shader() != "flat");
}

// Xors in a byte, then multiplies, with unsigned wrap-around. The result depends on the name's
// bytes alone, so a made texture looks the same on each run.
uint64_t hashName(const std::string& name) {
    uint64_t h = 1469598103934665603ULL;
    for (const char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return h;
}

// Adds the wall time of its scope to `ms`: around the GL calls that do the driver's work (draws,
// clears, resolves), which with a software renderer also wait for its rasteriser to finish the
// work before them (the shadow map, before the view that samples it).
class DriverTime {
public:
    explicit DriverTime(double& ms) : ms_(ms), start_(std::chrono::steady_clock::now()) {}
    DriverTime(const DriverTime&) = delete;
    DriverTime& operator=(const DriverTime&) = delete;
    ~DriverTime() {
        // Adds rather than assigns, so several scopes in a frame sum into one figure.
        ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                   .count();
    }

private:
    double& ms_;
    std::chrono::steady_clock::time_point start_;
};

// [SECTION] Named surfaces: textures the shipped levels name, made in code like the rest.

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Clamps each channel, so callers may add grain without minding the range; the pixel is made
    // opaque. x and y must lie inside the surface.
    void set(int x, int y, glm::ivec3 c) {
        uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
        for (int i = 0; i < 3; ++i) {
            p[i] = static_cast<uint8_t>(std::clamp(c[i], 0, 255));
        }
        p[3] = 255;
    }
};

// A repeatable offset around zero: with a spread of 24 the remainder 0..23 becomes -12..11. The
// comma keeps places such as (1, 23) and (12, 3) from hashing alike.
int grain(const std::string& name, int x, int y, int spread) {
    return static_cast<int>(hashName(name + std::to_string(x) + ',' + std::to_string(y)) %
                            static_cast<uint64_t>(spread)) -
           spread / 2;
}

// Grass: light, mottled by a few waves that tile, with no stripes (stripes band across hills).
Surface grassSurface() {
    constexpr int kSize = 128;
    Surface s{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
    // One texel's share of a full turn, so that the surface's width is one whole period.
    constexpr float kTurn = 6.2831853f / kSize;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x) * kTurn;
            const float fy = static_cast<float>(y) * kTurn;
            // The factors of fx and fy are whole numbers, so each wave ends where it began and the
            // texture repeats without a seam.
            const float wave = std::sin(3 * fx + fy) + std::sin(5 * fy - 2 * fx + 1.3f) +
                               0.5f * std::sin(7 * fx + 4 * fy + 0.7f);
            // The waves add up to at most 2.5 either way, or 22 levels after the cast, and the
            // grain to 12, so values stay between 176 and 243 and never clip.
            const int v = 210 + static_cast<int>(9.0f * wave) + grain("grass", x, y, 24);
            s.set(x, y, {v, v, v});
        }
    }
    return s;
}

// The road, across (u) as RoadRibbon lays it: gravel verges outside kRoadU0..kRoadU1, asphalt
// between with an edge line just inside each edge, and a centre line dashed for a third of each
// repeat along (v). In colour: the road's material is white.
Surface roadSurface() {
    constexpr int kWidth = 256;
    constexpr int kHeight = 96;
    Surface s{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 4)};
    const glm::ivec3 gravel(150, 136, 112);
    const glm::ivec3 asphalt(62, 64, 68);
    const glm::ivec3 paint(228, 228, 218);
    constexpr float kLineFrom = 0.012f;
    constexpr float kLineTo = 0.028f;
    constexpr float kCentreHalf = 0.008f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Taken at the texel's centre: x = 128 gives 128.5 / 256, just over a half.
            const float u = (static_cast<float>(x) + 0.5f) / kWidth;
            const bool onRoad = u >= RoadRibbon::kRoadU0 && u <= RoadRibbon::kRoadU1;
            // Distance to the nearer edge of the asphalt, negative on the verges.
            const float fromEdge = std::min(u - RoadRibbon::kRoadU0, RoadRibbon::kRoadU1 - u);
            const bool edgeLine = onRoad && fromEdge >= kLineFrom && fromEdge <= kLineTo;
            // The half width of 0.008 takes in texels 126 to 129, a line four texels wide, painted
            // in rows 0 to 31 of the 96.
            const bool centreLine = std::abs(u - 0.5f) <= kCentreHalf && y < kHeight / 3;
            glm::ivec3 c = !onRoad ? gravel : (edgeLine || centreLine) ? paint : asphalt;
            // One offset goes to all three channels, which changes the brightness and keeps the
            // hue; the gravel gets the coarser grain.
            c += glm::ivec3(grain("road", x, y, onRoad ? 10 : 36));
            s.set(x, y, c);
        }
    }
    return s;
}

// Describes an attribute read from the buffer bound to GL_ARRAY_BUFFER at this moment, for the
// vertex array bound now. The divisor of 1 moves it on once an instance instead of once a vertex.
void instanceAttribute(GLuint index, GLint size, size_t offset, GLsizei stride) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, 1);
}

} // namespace

std::unique_ptr<GlRender> GlRender::create(Runtime& runtime, const std::filesystem::path& shaderDir,
                                           std::string& error) {
    std::unique_ptr<GlRender> render(new GlRender(runtime, shaderDir));
    if (!render->buildPrograms(error)) {
        return nullptr;
    }
    render->makeBuffers();
    return render;
}

GlRender::GlRender(Runtime& runtime, std::filesystem::path shaderDir)
    : runtime_(runtime), shaderDir_(std::move(shaderDir)) {}

GlRender::~GlRender() {
    for (Target& t : targets_) {
        releaseTarget(t);
    }
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
    }
    for (auto& [name, texture] : textures_) {
        glDeleteTextures(1, &texture);
    }
    const GLuint arrays[] = {emptyVertexArray_, quadVertexArray_, colourVertexArray_};
    glDeleteVertexArrays(3, arrays);
    const GLuint buffers[] = {instanceBuffer_, quadBuffer_, particleBuffer_, colourBuffer_};
    glDeleteBuffers(4, buffers);
    glDeleteTextures(1, &whiteTexture_);
    allocateWorld(0, 0, 0);
    releaseTarget(resolved_);
    allocateShadowMap(0);
}

bool GlRender::buildPrograms(std::string& error) {
    const auto file = [this](const char* name) { return shaderDir_ / name; };
    // The chain stops at the first program that fails, so the error is about that one.
    return meshProgram_.build(file("mesh.vert"), file("mesh.frag"), error) &&
           skyProgram_.build(file("fullscreen.vert"), file("sky.frag"), error) &&
           copyProgram_.build(file("fullscreen.vert"), file("copy.frag"), error) &&
           particleProgram_.build(file("particle.vert"), file("particle.frag"), error) &&
           colourProgram_.build(file("ui.vert"), file("ui.frag"), error) &&
           shadowProgram_.build(file("shadow.vert"), file("shadow.frag"), error);
}

void GlRender::makeBuffers() {
    glGenVertexArrays(1, &emptyVertexArray_);
    // Gets its storage with each draw. The vertex arrays made in upload() refer to this buffer by
    // name, so it must exist before the first mesh is uploaded and stay the same one.
    glGenBuffers(1, &instanceBuffer_);

    // Particles: one quad, corners at +-0.5, and the instances.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glGenVertexArrays(1, &quadVertexArray_);
    glBindVertexArray(quadVertexArray_);
    glGenBuffers(1, &quadBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &particleBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(ParticleInstance));
    instanceAttribute(1, 4, offsetof(ParticleInstance, centreSize), stride);
    instanceAttribute(2, 4, offsetof(ParticleInstance, colour), stride);

    glGenVertexArrays(1, &colourVertexArray_);
    glBindVertexArray(colourVertexArray_);
    glGenBuffers(1, &colourBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, colourBuffer_);
    constexpr auto vstride = static_cast<GLsizei>(sizeof(ColourVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vstride,
                          reinterpret_cast<const void*>(offsetof(ColourVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, vstride,
                          reinterpret_cast<const void*>(offsetof(ColourVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, vstride,
                          reinterpret_cast<const void*>(offsetof(ColourVertex, colour)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; this texture has none and would count as
    // incomplete with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// [SECTION] Images

GlRender::Target& GlRender::targetOf(const Image& image) {
    // Image ids index the table directly, which grows to fit. A target is made at first use and
    // made anew when the image's size has changed, which loses the picture.
    const auto id = static_cast<size_t>(image.id());
    if (id >= targets_.size()) {
        targets_.resize(id + 1);
    }
    Target& t = targets_[id];
    if (t.framebuffer == 0 || t.width != image.width() || t.height != image.height()) {
        allocate(t, image.width(), image.height(), image.hasDepth());
    }
    return t;
}

void GlRender::allocate(Target& t, int width, int height, bool depth) {
    // Releasing first lets the same call serve a new target and a resized one.
    releaseTarget(t);
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.colour);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    // Fresh texture storage has undefined contents, so the target starts as opaque black.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
}

void GlRender::releaseTarget(Target& t) {
    if (t.framebuffer != 0) {
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.colour);
        if (t.depth != 0) {
            glDeleteRenderbuffers(1, &t.depth);
        }
    }
    // Back to zero names, so releasing a target twice does nothing the second time.
    t = Target{};
}

// The viewport goes with the framebuffer: targets differ in size, and GL keeps the viewport of the
// one bound before.
void GlRender::bindTarget(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(0, 0, t.width, t.height);
}

void GlRender::beginFrame(uint64_t frame, const Image& screen) {
    frame_ = frame;
    screenId_ = screen.id();
    screenSize_ = {screen.width(), screen.height()};
    // Makes the screen's target now, or resizes it, because resolveWorld() takes it from the table
    // without a check of its own.
    targetOf(screen);
    worldCurrent_ = false;
    building_ = RenderStats{};
}

void GlRender::endFrame() {
    // Readers of stats_ see the last whole frame while the next one is being counted in building_.
    stats_ = building_;
    if (frame_ % kMeshSweepFrames == 0) {
        sweepMeshes();
    }
}

void GlRender::createImage(const Image& image) {
    targetOf(image);
}

void GlRender::releaseImage(const Image& image) {
    const auto id = static_cast<size_t>(image.id());
    if (id < targets_.size()) {
        // The slot itself stays, since the other ids are places in the same table.
        releaseTarget(targets_[id]);
    }
}

GLuint GlRender::screenFramebuffer() const {
    const auto id = static_cast<size_t>(screenId_);
    // 0, GL's name for the window's own framebuffer, when the screen has no target yet.
    return id < targets_.size() ? targets_[id].framebuffer : 0;
}

// Stretches the screen's image to the window when their sizes differ, and leaves the window's
// framebuffer bound.
void GlRender::present(glm::ivec2 windowSize) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, screenSize_.x, screenSize_.y, 0, 0, windowSize.x, windowSize.y,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// [SECTION] Quality

bool GlRender::drawsViaWorld(const CameraDraw& draw) const {
    // Scaling and multisampling are for the screen alone; a camera that draws into another image
    // draws straight into it.
    return draw.target.id() == screenId_ &&
           (quality_.renderScale != 1.0f || quality_.msaaSamples > 0);
}

void GlRender::bindWorld(const CameraDraw& draw) {
    const auto scaled = [this](int size) {
        // Truncates, but never to zero: 720 at a scale of 0.75 gives 540, and 1 at 0.5 stays 1.
        return std::max(1, static_cast<int>(static_cast<float>(size) * quality_.renderScale));
    };
    const int width = scaled(screenSize_.x);
    const int height = scaled(screenSize_.y);
    if (world_.framebuffer == 0 || world_.width != width || world_.height != height ||
        world_.samples != quality_.msaaSamples) {
        allocateWorld(width, height, quality_.msaaSamples);
        // The new buffers hold nothing of the frame yet, so a camera that keeps the picture has to
        // copy it in first.
        worldCurrent_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, world_.framebuffer);
    glViewport(0, 0, world_.width, world_.height);
    // A camera that draws over what is there sees what the screen shows.
    if (draw.camera.clear != Camera::Clear::Colour && !worldCurrent_) {
        // Copies by drawing, since a plain blit cannot write into a multisampled buffer at another
        // size. With the depth test and blending off, each pixel is replaced.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        copyProgram_.use();
        copyProgram_.setInt("uSource", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, targetOf(draw.target).colour);
        // The core profile refuses to draw without a vertex array, even when the shader reads no
        // attributes.
        glBindVertexArray(emptyVertexArray_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // The copied picture brings no depth with it, so depth starts from the far end.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// With width 0: releases it.
void GlRender::allocateWorld(int width, int height, int samples) {
    if (world_.framebuffer != 0) {
        glDeleteFramebuffers(1, &world_.framebuffer);
        const GLuint buffers[] = {world_.colour, world_.depth};
        glDeleteRenderbuffers(2, buffers);
    }
    world_ = WorldTarget{};
    if (width == 0) {
        return;
    }
    world_.width = width;
    world_.height = height;
    world_.samples = samples;
    glGenFramebuffers(1, &world_.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, world_.framebuffer);
    glGenRenderbuffers(1, &world_.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, world_.colour);
    // With 0 samples this gives plain storage, so one path serves a scaled picture with and
    // without multisampling.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, world_.colour);
    glGenRenderbuffers(1, &world_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, world_.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, world_.depth);
}

// Multisampled pictures resolve only at their own size, so a scaled one goes through resolved_.
void GlRender::resolveWorld() {
    const Target& screen = targets_[static_cast<size_t>(screenId_)];
    GLuint from = world_.framebuffer;
    // For a 1280 by 720 screen at a scale of 0.5 with 4 samples, the 640 by 360 picture is first
    // resolved at its own size into resolved_, then stretched to the screen with linear filtering.
    if (world_.samples > 0 && (world_.width != screen.width || world_.height != screen.height)) {
        if (resolved_.width != world_.width || resolved_.height != world_.height) {
            allocate(resolved_, world_.width, world_.height, false);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, world_.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.framebuffer);
        glBlitFramebuffer(0, 0, world_.width, world_.height, 0, 0, world_.width, world_.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolved_.framebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen.framebuffer);
    const bool sameSize = world_.width == screen.width && world_.height == screen.height;
    glBlitFramebuffer(0, 0, world_.width, world_.height, 0, 0, screen.width, screen.height,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    worldCurrent_ = true;
}

// [SECTION] Meshes and textures

GlRender::GpuMesh& GlRender::upload(const Mesh& mesh) {
    // Entries are keyed by the mesh's address, and a first lookup makes an empty one. The data is
    // sent again when the revision or the vertex count differs; a mesh that has not changed costs
    // one lookup.
    GpuMesh& gpu = meshes_[&mesh];
    // Noted before the early return, so that a static mesh still counts as drawn and escapes the
    // sweep.
    gpu.lastFrame = frame_;
    if (gpu.vertexArray != 0 && gpu.revision == mesh.revision() &&
        gpu.vertexCount == mesh.vertices().size()) {
        return gpu;
    }
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertices);
        glGenBuffers(1, &gpu.indices);
    }
    const auto positions = mesh.vertices();
    const auto normals = mesh.normals();
    const auto uvs = mesh.uvs();
    const auto colours = mesh.colours();
    // Three for the position, three for the normal, two for the texture coordinate and four for
    // the colour: 48 bytes a vertex.
    constexpr size_t kFloats = 12;
    std::vector<float> interleaved;
    interleaved.reserve(positions.size() * kFloats);
    for (size_t i = 0; i < positions.size(); ++i) {
        // Arrays shorter than the positions are filled up: a normal pointing up, texture
        // coordinate zero, and white, which leaves a colour multiplied by it as it is.
        const glm::vec3 n = i < normals.size() ? normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < uvs.size() ? uvs[i] : glm::vec2(0.0f);
        const glm::vec4 c = i < colours.size() ? colours[i] : glm::vec4(1.0f);
        interleaved.insert(interleaved.end(), {positions[i].x, positions[i].y, positions[i].z, n.x,
                                               n.y, n.z, uv.x, uv.y, c.x, c.y, c.z, c.w});
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = kFloats * sizeof(float);
    // Position, normal, texture coordinate; the vertex colour after the instance's attributes.
    static constexpr GLuint locations[] = {0, 1, 2, 9};
    static constexpr GLint sizes[] = {3, 3, 2, 4};
    // Counted in floats: the colour follows 3 + 3 + 2 = 8 of them, at byte 32.
    static constexpr size_t offsets[] = {0, 3, 6, 8};
    for (size_t a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(locations[a]);
        glVertexAttribPointer(locations[a], sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsets[a] * sizeof(float)));
    }
    // The vertex array records this binding, so it must be made while that array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    const auto triangles = mesh.triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(triangles.size() * sizeof(uint32_t)), triangles.data(),
                 GL_STATIC_DRAW);
    // Each attribute pointer remembers the buffer bound when it is set. From here on the mesh's
    // vertex array reads its instances from instanceBuffer_, however often that is refilled.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    constexpr auto istride = static_cast<GLsizei>(sizeof(Instance));
    // A matrix attribute takes one location for each column: 3 to 6, 16 bytes apart.
    for (GLuint column = 0; column < 4; ++column) {
        instanceAttribute(3 + column, 4, offsetof(Instance, model) + column * sizeof(glm::vec4),
                          istride);
    }
    instanceAttribute(7, 4, offsetof(Instance, colour), istride);
    instanceAttribute(8, 4, offsetof(Instance, uvTransform), istride);
    instanceAttribute(10, 4, offsetof(Instance, heat), istride);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(triangles.size());
    gpu.revision = mesh.revision();
    gpu.vertexCount = positions.size();
    return gpu;
}

// Meshes not drawn for a while (a renderer's own mesh that went with its object) are freed.
void GlRender::sweepMeshes() {
    // Collects first and erases afterwards, because erasing the current entry would break the loop
    // over the map. The mesh pointers serve as keys and are not followed, as the mesh may be gone.
    staleMeshes_.clear();
    for (const auto& [mesh, gpu] : meshes_) {
        if (gpu.lastFrame + kMeshSweepFrames < frame_) {
            staleMeshes_.push_back(mesh);
        }
    }
    for (const Mesh* mesh : staleMeshes_) {
        GpuMesh& gpu = meshes_[mesh];
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
        meshes_.erase(mesh);
    }
}

// The named surfaces above, or a light surface with a pattern of its own for each other name,
// so a texture's offset shows (flowing water, a scrolling road) without art files.
GLuint GlRender::textureFor(const std::string& name) {
    // Looks in order at the cache, the models' images, the two named surfaces and the made
    // pattern. The first answer for a name is cached until the renderer goes, so a model loaded
    // later does not change it.
    if (name.empty()) {
        return whiteTexture_;
    }
    if (auto it = textures_.find(name); it != textures_.end()) {
        return it->second;
    }
    if (const ModelImage* image = modelImage(name)) {
        return uploadTexture(name, image->width, image->height, image->rgba.data());
    }
    if (name == "grass" || name == "road") {
        const Surface s = name == "grass" ? grassSurface() : roadSurface();
        return uploadTexture(name, s.width, s.height, s.rgba.data());
    }
    constexpr int kSize = 64;
    const uint64_t h = hashName(name);
    // Bands of 8, 12, 16 or 20 rows, picked by the name's hash.
    const int stripe = 8 + static_cast<int>(h % 4) * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // y is below 64, so x * 64 + y is a different number for each texel.
            const uint64_t n = hashName(name + std::to_string(x * kSize + y));
            const int grain = static_cast<int>(n % 24);
            const bool band = (y / stripe) % 2 == 0;
            // Light bands run from 212 to 235 and dark ones from 177 to 200, so the grain never
            // blurs one into the other.
            const auto value = static_cast<uint8_t>((band ? 235 : 200) - grain);
            uint8_t* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    }
    return uploadTexture(name, kSize, kSize, pixels.data());
}

// A model's texture is named "MODEL/IMAGE".
const ModelImage* GlRender::modelImage(const std::string& name) const {
    const size_t slash = name.find('/');
    if (slash == std::string::npos) {
        return nullptr;
    }
    const Model* model = runtime_.assets().find<Model>(std::string_view(name).substr(0, slash));
    // The part before the slash finds the model, which is then asked with the whole name. Null for
    // a name without a slash or an unknown model, and the caller goes on to its other sources.
    return model != nullptr ? model->findImage(name) : nullptr;
}

GLuint GlRender::uploadTexture(const std::string& name, int width, int height,
                               const uint8_t* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Material offsets and scales take coordinates outside 0..1, which must wrap round for a
    // scrolling texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures_.emplace(name, texture);
    return texture;
}

// [SECTION] Camera draws

void GlRender::drawCamera(const CameraDraw& draw) {
    const auto started = std::chrono::steady_clock::now();
    const double driverAtStart = building_.driverMs;
    const int drawCallsAtStart = building_.drawCalls;
    const int64_t trianglesAtStart = building_.triangles;
    // Comes before the target is bound, as the shadow pass binds a framebuffer and viewport of its
    // own; its matrix is what setLighting() then hands to the mesh shader.
    drawShadows(draw);
    // The shadow's share is the growth during that pass: with 10 calls before and 14 after, 4 are
    // added here, and they stay in the total as well.
    building_.shadowDrawCalls += building_.drawCalls - drawCallsAtStart;
    building_.shadowTriangles += building_.triangles - trianglesAtStart;
    const bool viaWorld = drawsViaWorld(draw);
    if (viaWorld) {
        bindWorld(draw);
    } else {
        bindTarget(targetOf(draw.target));
    }
    clearFor(draw);
    // Opaque meshes write the depth that particles and trails are then tested against, so those
    // two have to follow.
    drawMeshes(draw);
    drawParticles(draw);
    drawTrails(draw);
    if (drawColliders_) {
        drawColliderOutlines(draw);
    }
    glBindVertexArray(0);
    if (viaWorld) {
        const DriverTime time(building_.driverMs);
        resolveWorld();
    }
    building_.submitMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    // Leaves the time spent outside the driver's work: a camera that took 5 ms with 3 ms of it
    // inside DriverTime scopes adds 2 ms.
    building_.submitMs -= building_.driverMs - driverAtStart;
}

void GlRender::clearFor(const CameraDraw& draw) {
    const DriverTime time(building_.driverMs);
    const Camera& camera = draw.camera;
    switch (camera.clear) {
    case Camera::Clear::Colour:
        if (sceneSky(runtime_) != nullptr) {
            // The sky paints the whole picture, so the colour need not be cleared. Clearing depth
            // obeys the depth mask, which is why the passes leave depth writes on.
            glClear(GL_DEPTH_BUFFER_BIT);
            drawSky(draw);
        } else {
            const Colour c = camera.clearColour;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        break;
    case Camera::Clear::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::Clear::Nothing:
        break;
    }
}

void GlRender::drawSky(const CameraDraw& draw) {
    // Called when the scene has a sky; the pointer is not checked here.
    const Sky& sky = *sceneSky(runtime_);
    const SkyColours colours = sky.colours();
    // With the depth test off GL writes no depth either, so the sky stays behind whatever is drawn
    // next.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    skyProgram_.use();
    // The inverse leads from a place on the picture back to the world, from which the direction of
    // view at a pixel can be had.
    skyProgram_.set("uInverseViewProjection", glm::inverse(draw.projection * draw.view));
    skyProgram_.set("uZenith", rgb(colours.zenith));
    skyProgram_.set("uHorizon", rgb(colours.horizon));
    skyProgram_.set("uGround", rgb(colours.ground));
    skyProgram_.set("uStars", sky.mode == SkyMode::Night ? 1.0f : 0.0f);
    skyProgram_.set("uSunTowards", sunTowards());
    skyProgram_.set("uSunColour", sunColour());
    // The moon is smaller than the sun looks, and has no glow.
    skyProgram_.set("uSunSize", sky.mode == SkyMode::Night ? 0.9997f : 0.9993f);
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++building_.drawCalls;
    ++building_.triangles;
}

void GlRender::setLighting(const CameraDraw& draw) {
    // Must come first: the set calls below go to the program in use.
    meshProgram_.use();
    const Sky* sky = sceneSky(runtime_);
    meshProgram_.set("uLightDirection", sunTowards());
    meshProgram_.set("uLightColour", sunColour());
    meshProgram_.set("uAmbient", sky != nullptr ? rgb(sky->colours().ambient) : kDefaultAmbient);
    meshProgram_.set("uFogColour", sky != nullptr ? rgb(sky->fogColourDrawn()) : glm::vec3(0.0f));
    // A range of (0, 0) is what the shader gets when there is no fog.
    meshProgram_.set("uFog", sky != nullptr && sky->hasFog() ? glm::vec2(sky->fogStart, sky->fogEnd)
                                                             : glm::vec2(0.0f));
    meshProgram_.set("uViewProjection", draw.projection * draw.view);
    // The last column of the inverse view is the camera's place in the world.
    meshProgram_.set("uCameraPosition", glm::vec3(glm::inverse(draw.view)[3]));
    meshProgram_.setInt("uTexture", 0);
    meshProgram_.setInt("uShadowMap", 1);
    meshProgram_.set("uShadows", shadow_.drawn ? 1.0f : 0.0f);
    meshProgram_.set("uShadowMatrix", shadow_.matrix);
    meshProgram_.set("uShadowTexel", 1.0f / static_cast<float>(std::max(shadow_.size, 1)));
    if (shadow_.framebuffer == 0) {
        allocateShadowMap(1);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_.depth);
    // Leaves unit 0 active, so that binding a mesh's texture does not push the shadow map out of
    // unit 1.
    glActiveTexture(GL_TEXTURE0);
}

// The first light of the scene stands for the sun and further ones are not used; the sky takes its
// sun from here too. Without lights a night sky gives the moon's colour, and everything else the
// default sun.
glm::vec3 GlRender::sunColour() const {
    const auto& lights = sceneLights(runtime_);
    if (!lights.empty()) {
        return rgb(lights.front()->colour) * lights.front()->intensity;
    }
    const Sky* sky = sceneSky(runtime_);
    return sky != nullptr && sky->mode == SkyMode::Night ? kDefaultMoonColour : kDefaultSunColour;
}

glm::vec3 GlRender::sunTowards() const {
    const auto& lights = sceneLights(runtime_);
    return lights.empty() ? kDefaultSunTowards
                          : -glm::normalize(lights.front()->transform().forward());
}

void GlRender::drawMeshes(const CameraDraw& draw) {
    // Turns the visible renderers into sortable items, so that renderers which share mesh, texture
    // and kind go to GL as one draw.
    batch_.clear();
    for (const MeshRenderer* r : draw.renderers()) {
        const Material* m = r->drawnMaterial();
        batch_.push_back({r->drawnMesh(), textureFor(m != nullptr ? m->texture() : std::string()),
                          isLit(m), m != nullptr && m->colour().a < 1.0f,
                          m != nullptr && m->shader() == "terrain", r});
    }
    if (batch_.empty()) {
        return;
    }
    // Opaque first; then runs of one mesh, texture and lighting, each one instanced draw.
    std::sort(batch_.begin(), batch_.end(), [](const BatchItem& a, const BatchItem& b) {
        // false sorts before true, so the opaque items come first and fill the depth buffer before
        // blending starts. The order of meshes and textures has no meaning beyond bringing equal
        // ones together.
        return std::tie(a.transparent, a.mesh, a.texture, a.lit, a.terrain) <
               std::tie(b.transparent, b.mesh, b.texture, b.lit, b.terrain);
    });
    setLighting(draw);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    size_t start = 0;
    // Runs one step past the end so that the last run is flushed as well. For items A A B: i = 1
    // goes on, i = 2 draws two As, i = 3 draws the B.
    for (size_t i = 1; i <= batch_.size(); ++i) {
        const BatchItem& a = batch_[start];
        if (i < batch_.size()) {
            const BatchItem& b = batch_[i];
            // Terrain items are never merged, because their colours and height are uniforms taken
            // from a single renderer's material.
            if (b.mesh == a.mesh && b.texture == a.texture && b.lit == a.lit &&
                b.transparent == a.transparent && b.terrain == a.terrain && !a.terrain) {
                continue;
            }
        }
        flushBatch(a, i - start);
        start = i;
    }
    // Undoes what a transparent run has set; a colour mask left on would also hold back later
    // clears of alpha.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Draws count items that lie one after another from first in batch_. Blending is switched on here
// but not off, which works because no opaque run follows a transparent one.
void GlRender::flushBatch(const BatchItem& first, size_t count) {
    fillInstances(&first, count);
    if (first.transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against depth without writing it, so they do not hide
        // what is drawn after them. Their alpha is masked out, which keeps the heat stored in the
        // picture's alpha.
        glDepthMask(GL_FALSE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    meshProgram_.set("uLit", first.lit ? 1.0f : 0.0f);
    meshProgram_.set("uTransparent", first.transparent ? 1.0f : 0.0f);
    meshProgram_.set("uTerrain", first.terrain ? 1.0f : 0.0f);
    if (first.terrain) {
        // The material is there: the terrain flag is set from its shader's name.
        const Material& m = *first.renderer->drawnMaterial();
        meshProgram_.set("uTerrainHeight", m.getFloat("_HighHeight"));
        meshProgram_.set("uTerrainHigh", glm::vec3(m.getVector("_HighColour")));
        meshProgram_.set("uTerrainRock", glm::vec3(m.getVector("_RockColour")));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, first.texture);
    drawInstances(*first.mesh, count);
}

// Refills the one shared array, so drawInstances() must follow with the same count before the next
// fill. Without a material the texture coordinates stay as they are: offset 0, scale 1.
void GlRender::fillInstances(const BatchItem* items, size_t count) {
    instances_.clear();
    for (size_t i = 0; i < count; ++i) {
        const Material* m = items[i].renderer->drawnMaterial();
        const Colour c = m != nullptr ? m->colour() : Colour{};
        const glm::vec2 offset = m != nullptr ? m->textureOffset() : glm::vec2(0.0f);
        const glm::vec2 scale = m != nullptr ? m->textureScale() : glm::vec2(1.0f);
        const float heat = items[i].renderer->drawnHeat();
        instances_.push_back({items[i].renderer->transform().localToWorld(), toVec(c),
                              glm::vec4(offset, scale), glm::vec4(heat, 0.0f, 0.0f, 0.0f)});
    }
}

// Draws with the program and state that the caller has set, for the shadow map and the view alike.
void GlRender::drawInstances(const Mesh& mesh, size_t count) {
    // Stands before the timer, so the time of building and sending a changed mesh counts as
    // submission and not as the driver's.
    GpuMesh& gpu = upload(mesh);
    const DriverTime time(building_.driverMs);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Gives the buffer new storage for each draw, so GL need not wait for an earlier draw that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    glBindVertexArray(gpu.vertexArray);
    glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++building_.drawCalls;
    building_.instances += static_cast<int>(count);
    // Three indices make a triangle: 36 indices drawn 10 times count as 120.
    building_.triangles += static_cast<int64_t>(gpu.indexCount / 3) * static_cast<int64_t>(count);
}

// [SECTION] Shadows

// The opaque meshes the sun's box over the view holds, drawn into the shadow map from the
// sun; nothing when the quality level has no shadows.
void GlRender::drawShadows(const CameraDraw& draw) {
    // Reset before the early return, so that with shadows off the mesh shader is told there are
    // none, rather than using an old map.
    shadow_.drawn = false;
    if (quality_.shadowResolution <= 0 || quality_.shadowDistance <= 0.0f) {
        return;
    }
    const glm::mat4 sun = sunViewProjection(draw, sunTowards());
    // Culls against the sun's box and not the camera's view, so an object out of sight can still
    // throw its shadow into the picture.
    draw.model.cull(draw.camera.cullingMask, sun, casters_);
    casterBatch_.clear();
    for (const MeshRenderer* r : casters_) {
        const Material* m = r->drawnMaterial();
        // See-through materials cast nothing; a renderer without a material counts as opaque.
        if (r->castShadows && (m == nullptr || m->colour().a >= 1.0f)) {
            casterBatch_.push_back({r->drawnMesh(), 0, true, false, false, r});
        }
    }
    if (shadow_.size != quality_.shadowResolution) {
        allocateShadowMap(quality_.shadowResolution);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.framebuffer);
    glViewport(0, 0, shadow_.size, shadow_.size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    {
        const DriverTime time(building_.driverMs);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // The shadow pass uses no textures or colours to tell items apart, so grouping by mesh alone
    // gives the longest runs.
    std::sort(casterBatch_.begin(), casterBatch_.end(),
              [](const BatchItem& a, const BatchItem& b) { return a.mesh < b.mesh; });
    shadowProgram_.use();
    shadowProgram_.set("uLightViewProjection", sun);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowSlopeBias, kShadowConstantBias);
    size_t start = 0;
    for (size_t i = 1; i <= casterBatch_.size(); ++i) {
        if (i < casterBatch_.size() && casterBatch_[i].mesh == casterBatch_[start].mesh) {
            continue;
        }
        fillInstances(&casterBatch_[start], i - start);
        drawInstances(*casterBatch_[start].mesh, i - start);
        start = i;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // From clip space (-1..1) to the map's texture coordinates and depth (0..1).
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    // Halving and then adding a half takes -1 to 0, 0 to 0.5 and 1 to 1, so the mesh shader can
    // look up the map with the result directly.
    shadow_.matrix = bias * sun;
    // Also set when nothing casts: the map is then clear, which means lit all over.
    shadow_.drawn = true;
}

// A box along the sun's rays around the stretch of the view within the shadow distance, moved
// only by whole texels so that shadow edges hold still while the camera moves.
glm::mat4 GlRender::sunViewProjection(const CameraDraw& draw, glm::vec3 towards) const {
    const glm::mat4 cameraToWorld = glm::inverse(draw.view);
    const glm::vec3 eye(cameraToWorld[3]);
    // The camera's view is left-handed: it looks along its +Z.
    const glm::vec3 ahead = glm::normalize(glm::vec3(cameraToWorld[2]));
    // With a shadow distance of 100 the box is centred 50 ahead of the eye and reaches 60 each
    // way, from 10 behind the eye to 110 ahead when seen side-on.
    const float radius = 0.6f * quality_.shadowDistance;
    const glm::vec3 centre = eye + ahead * (0.5f * quality_.shadowDistance);
    // lookAt breaks down when up runs along the view, as it would with the sun nearly overhead.
    const glm::vec3 up = std::abs(towards.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // For that same distance the viewpoint sits 60 + 100 = 160 towards the sun, and the far plane
    // at 220 lies 60 beyond the centre.
    const float back = radius + kShadowCasterReach;
    const glm::mat4 view = glm::lookAt(centre + towards * back, centre, up);
    glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, back + radius);
    // Clip space is 2 wide, so one unit of it covers half the map's texels.
    const float half = 0.5f * static_cast<float>(quality_.shadowResolution);
    // Where the world's origin falls in the map, counted in texels. Fixing that point to a whole
    // texel fixes the grid for the rest of the world.
    const glm::vec4 origin = projection * view * glm::vec4(0, 0, 0, 1) * half;
    // Moves the box by the rounding error, turned back into clip units: at a resolution of 2048,
    // an origin at 100.3 texels is shifted by -0.3 / 1024. The projection is orthographic, so
    // adding to its last column is a plain shift.
    projection[3][0] += (std::round(origin.x) - origin.x) / half;
    projection[3][1] += (std::round(origin.y) - origin.y) / half;
    return projection * view;
}

// With size 0: releases it.
void GlRender::allocateShadowMap(int size) {
    if (shadow_.framebuffer != 0) {
        glDeleteFramebuffers(1, &shadow_.framebuffer);
        glDeleteTextures(1, &shadow_.depth);
    }
    shadow_ = ShadowMap{};
    if (size == 0) {
        return;
    }
    shadow_.size = size;
    glGenTextures(1, &shadow_.depth);
    glBindTexture(GL_TEXTURE_2D, shadow_.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Lookups return the result of comparing depths instead of the depth; linear filtering then
    // blends neighbouring results and softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_.depth, 0);
    // The framebuffer has no colour attachment, and desktop GL 3.3 calls it incomplete unless
    // colour drawing and reading are turned off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// [SECTION] Particles

GlRender::ParticleLook GlRender::lookOf(const ParticleSystem& system) {
    // A system without a material is drawn with no heat.
    return {system.additive, system.material ? system.material->getFloat("_Heat") : 0.0f};
}

// The systems hold their particles; here they become camera-facing spots, one draw for each
// blending and heat, whose heat goes into the picture's alpha as far as each spot covers it.
void GlRender::drawParticles(const CameraDraw& draw) {
    particleOrder_.clear();
    for (const ParticleSystem* system : draw.particles) {
        particleOrder_.push_back({lookOf(*system), system});
    }
    // Brings systems of equal look together; being stable, it keeps the given order among them.
    std::stable_sort(
        particleOrder_.begin(), particleOrder_.end(),
        [](const LookedParticles& a, const LookedParticles& b) { return a.look < b.look; });
    const double now = runtime_.clock().time();
    const glm::mat4 cameraToWorld = glm::inverse(draw.view);
    // GL state is set up with the first look that has something to draw, so a camera without live
    // particles changes nothing.
    bool bound = false;
    for (size_t first = 0; first < particleOrder_.size();) {
        const ParticleLook look = particleOrder_[first].look;
        particleInstances_.clear();
        size_t next = first;
        for (; next < particleOrder_.size() && particleOrder_[next].look == look; ++next) {
            addParticleInstances(*particleOrder_[next].system, now);
        }
        // Moves on before the empty check, or a look without live particles would repeat forever.
        first = next;
        if (particleInstances_.empty()) {
            continue;
        }
        if (!bound) {
            particleProgram_.use();
            particleProgram_.set("uViewProjection", draw.projection * draw.view);
            particleProgram_.set("uCameraRight", glm::vec3(cameraToWorld[0]));
            particleProgram_.set("uCameraUp", glm::vec3(cameraToWorld[1]));
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glBindVertexArray(quadVertexArray_);
            glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
            bound = true;
        }
        // The blend colour's alpha carries the heat. The picture's alpha becomes spot * heat + old
        // * (1 - spot): a spot alpha of 0.5 with heat 0.8 over 0.2 gives 0.4 + 0.1 = 0.5.
        glBlendColor(0.0f, 0.0f, 0.0f, look.heat);
        glBlendFuncSeparate(GL_SRC_ALPHA, look.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA,
                            GL_CONSTANT_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(particleInstances_.size() * sizeof(ParticleInstance)),
                     particleInstances_.data(), GL_STREAM_DRAW);
        // Six corners make the two triangles of a quad, once for each particle.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particleInstances_.size()));
        ++building_.drawCalls;
        building_.particles += static_cast<int>(particleInstances_.size());
        building_.triangles += 2 * static_cast<int64_t>(particleInstances_.size());
    }
    if (bound) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// Appends without clearing, so that several systems of one look gather into a single draw.
void GlRender::addParticleInstances(const ParticleSystem& system, double now) {
    system.forEachDrawn(now, [this](glm::vec3 place, float size, Colour c) {
        particleInstances_.push_back({glm::vec4(place, size), glm::vec4(c.r, c.g, c.b, c.a)});
    });
}

// [SECTION] Trails

void GlRender::drawTrails(const CameraDraw& draw) {
    colourVertices_.clear();
    const glm::vec3 eye(glm::inverse(draw.view)[3]);
    const double now = runtime_.clock().time();
    for (const TrailRenderer* trail : draw.trails) {
        const auto points = trail->points();
        glm::vec4 colour = toVec(trail->colour);
        if (trail->material) {
            colour *= toVec(trail->material->colour());
        }
        // Keeps the division by the lifetime below from dividing by zero.
        const float lifetime = std::max(trail->time, 1e-3f);
        for (size_t i = 1; i < points.size(); ++i) {
            const glm::vec3 a = points[i - 1].position;
            const glm::vec3 b = points[i].position;
            // At right angles to both the segment and the line to the eye, so the strip turns its
            // flat side to the camera.
            glm::vec3 side = glm::cross(b - a, eye - b);
            // The product vanishes when two points coincide or the segment points at the eye;
            // normalising it would give no valid direction.
            if (glm::length(side) < 1e-6f) {
                continue;
            }
            side = glm::normalize(side) * (trail->width * 0.5f);
            const auto fade = [&](const TrailRenderer::Point& p) {
                // The alpha falls evenly with age: a point 1 s old in a trail of 4 s keeps 0.75 of
                // it, and past the lifetime it stays at 0.
                const auto age = static_cast<float>(now - p.time);
                return glm::vec4(glm::vec3(colour),
                                 colour.w * std::clamp(1.0f - age / lifetime, 0.0f, 1.0f));
            };
            const glm::vec4 ca = fade(points[i - 1]);
            const glm::vec4 cb = fade(points[i]);
            const glm::vec2 uv(0.0f);
            // Two triangles for each segment, with every vertex carrying its own end's fade so
            // that the strip dims smoothly between points.
            colourVertices_.insert(colourVertices_.end(), {{a - side, uv, ca},
                                                           {a + side, uv, ca},
                                                           {b + side, uv, cb},
                                                           {a - side, uv, ca},
                                                           {b + side, uv, cb},
                                                           {b - side, uv, cb}});
        }
    }
    if (colourVertices_.empty()) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawColourVertices(draw, GL_TRIANGLES);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// [SECTION] Collider outlines

// Boxes as they are, spheres and capsules by their bounds; planes are left out.
void GlRender::drawColliderOutlines(const CameraDraw& draw) {
    colourVertices_.clear();
    for (const Collider* c : runtime_.findAll<Collider>()) {
        const Shape shape = c->worldShape();
        if (std::holds_alternative<Plane>(shape)) {
            continue;
        }
        glm::vec3 centre;
        glm::vec3 half;
        glm::mat3 axes(1.0f);
        if (const auto* box = std::get_if<Box>(&shape)) {
            centre = box->centre;
            half = box->halfExtents;
            axes = glm::mat3_cast(box->rotation);
        } else {
            // The bounds lie along the world's axes, so the axes stay the identity here.
            const Aabb b = bounds(shape);
            centre = (b.min + b.max) * 0.5f;
            half = (b.max - b.min) * 0.5f;
        }
        const glm::vec4 colour =
            c->isTrigger ? glm::vec4(1, 0.9f, 0.1f, 1) : glm::vec4(0.2f, 1, 0.3f, 1);
        const auto corner = [&](int i) {
            // The bits of i pick the side on x, y and z: corner 5, binary 101, is (+, -, +).
            const glm::vec3 sign((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f,
                                 (i & 4) != 0 ? 1.0f : -1.0f);
            return centre + axes * (sign * half);
        };
        // The twelve edges join corners that differ in one bit.
        for (int i = 0; i < 8; ++i) {
            for (const int bit : {1, 2, 4}) {
                // Emits an edge from the end whose bit is clear, so it comes once and not from
                // both ends: 12 edges and 24 vertices for a shape.
                if ((i & bit) == 0) {
                    colourVertices_.push_back({corner(i), glm::vec2(0.0f), colour});
                    colourVertices_.push_back({corner(i | bit), glm::vec2(0.0f), colour});
                }
            }
        }
    }
    if (colourVertices_.empty()) {
        return;
    }
    // Outlines show through whatever stands in front of them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    drawColourVertices(draw, GL_LINES);
}

// The colour vertices built last, in one draw through the flat colour program; the caller sets
// depth and blending.
void GlRender::drawColourVertices(const CameraDraw& draw, GLenum mode) {
    colourProgram_.use();
    colourProgram_.set("uMatrix", draw.projection * draw.view);
    colourProgram_.setInt("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    // The colour program samples a texture, so the white texel is bound to leave the vertex
    // colours unchanged.
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glBindVertexArray(colourVertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, colourBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(colourVertices_.size() * sizeof(ColourVertex)),
                 colourVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(colourVertices_.size()));
    ++building_.drawCalls;
    // Outlines are drawn as lines and add a draw call but no triangles.
    if (mode == GL_TRIANGLES) {
        building_.triangles += static_cast<int64_t>(colourVertices_.size() / 3);
    }
}

// [SECTION] Blits

GlProgram* GlRender::blitProgram(const Material& material, int pass) {
    // The program for one pass of a material's shader, or null when it cannot be built. Failures
    // are cached too, so a missing file is not looked for again on each blit.
    auto key = std::make_pair(material.shader(), pass);
    if (auto it = blitPrograms_.find(key); it != blitPrograms_.end()) {
        return it->second->valid() ? it->second.get() : nullptr;
    }
    auto program = std::make_unique<GlProgram>();
    const auto perPass =
        shaderDir_ / (material.shader() + ".pass" + std::to_string(pass) + ".frag");
    const auto single = shaderDir_ / (material.shader() + ".frag");
    std::error_code ec;
    // A shader named "blur" in pass 1 uses "blur.pass1.frag" if that exists, and otherwise
    // "blur.frag" for its passes.
    const auto file = std::filesystem::exists(perPass, ec) ? perPass : single;
    std::string error;
    if (!std::filesystem::exists(file, ec)) {
        error = "material '" + material.name() + "': shader '" + material.shader() +
                "' has no file " + perPass.filename().string() + " in " + shaderDir_.string() +
                "; its pass " + std::to_string(pass) + " draws a plain copy";
    } else {
        program->build(shaderDir_ / "fullscreen.vert", file, error);
    }
    // Reported once for a shader, however many of its passes fail.
    if (!program->valid() && reported_.insert(material.shader()).second) {
        runtime_.log().error(error);
    }
    // Taken before the move below; the map then owns the program on the heap, so the pointer stays
    // good as the map grows.
    GlProgram* found = program->valid() ? program.get() : nullptr;
    blitPrograms_.emplace(std::move(key), std::move(program));
    return found;
}

// Draws the source over the whole destination through the material's program for the pass, or as a
// plain copy when there is no material or its program did not build.
void GlRender::blit(const Image& source, const Image& destination, const Material* material,
                    int pass) {
    GlProgram* program = material != nullptr ? blitProgram(*material, pass) : nullptr;
    if (program == nullptr) {
        program = &copyProgram_;
    }
    const Target& from = targetOf(source);
    bindTarget(targetOf(destination));
    if (destination.id() == screenId_) {
        worldCurrent_ = false;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    program->use();
    program->setInt("uSource", 0);
    // The size of one source texel in texture coordinates, 1/1280 across for a source 1280 wide,
    // for shaders that read neighbouring texels.
    program->set("uTexel", glm::vec2(1.0f / static_cast<float>(from.width),
                                     1.0f / static_cast<float>(from.height)));
    if (material != nullptr) {
        program->set("uColour", toVec(material->colour()));
        // A material's value names are used as the uniform names. Those the program lacks are
        // ignored, so the plain copy can be given them all.
        for (const NamedFloat& f : material->values().floats) {
            program->set(f.name, f.value);
        }
        for (const NamedVector& v : material->values().vectors) {
            program->set(v.name, v.value);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.colour);
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++building_.drawCalls;
    ++building_.triangles;
}

} // namespace engine
