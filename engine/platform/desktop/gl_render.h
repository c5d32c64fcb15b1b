#pragma once
// The OpenGL rendering backend. Every image, the screen included, is a framebuffer of its own
// (colour texture, and a depth buffer when the image has one); the platform shows the screen's
// at the end of a frame and reads it for screenshots.
//
// A camera's draw: its clear (the scene's sky when it clears to colour and the scene has one),
// then the mesh renderers batched by mesh, lighting and texture and drawn instanced (each
// instance carries its matrix, colour and texture offset and scale), then particles as
// camera-facing spots and trails as camera-facing ribbons. Lit materials (every shader but
// "unlit") take the first enabled light (or a default sun, a dim moon under a night sky) and the
// sky's ambient light; fog comes from the sky, which draws a disc where the light comes from.
// The alpha channel of a camera's picture holds heat: each opaque mesh writes its renderer's heat
// there (its material's "_Heat", or its model renderer's heat), the sky 0, and transparent meshes
// leave it; particles blend their material's "_Heat" in as far as each spot covers the picture;
// the thermal view reads it. Textures are made in code from their names, since no art ships.
// Objects without a mesh renderer, trigger volumes among them, are not drawn, unless F4 outlines
// the colliders.
//
// Blits through a material draw the source with assets/shaders/SHADER.passN.frag (or
// SHADER.frag), whose uniforms named like the material's float and vector properties take their
// values; a shader without a file draws a plain copy, reported once.
//
// The sun casts shadows through a shadow map drawn for each camera's view, over the quality
// level's shadow distance ahead of the camera: opaque meshes cast them, lit materials take
// them. The quality level also sets the share of the screen's resolution the cameras that draw
// into the screen draw at, and their multisampling; their picture is then scaled into the screen,
// where the UI is drawn at the screen's own resolution.
//
// [SECTION]s in the source: named surfaces, images, quality, meshes, textures, camera draws,
// shadows, particles, trails, blits.

#include "engine/platform/desktop/gl.h"
#include "engine/platform/desktop/gl_program.h"
#include "engine/render/render_backend.h"
#include "engine/services/device_services.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Log;
class Mesh;
class Runtime;
struct ModelImage;

// Counts of the frame last drawn, for the overlay and the benchmark.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int particles = 0;
    // Triangles submitted: each draw's triangles times its instances, full-screen passes
    // included. The shadow map's share of the draws and triangles is counted apart as well.
    int64_t triangles = 0;
    int shadowDrawCalls = 0;
    int64_t shadowTriangles = 0;
    // Wall time of the cameras' draws, in milliseconds: submitMs in this backend's own work
    // (batching, instance data, state), driverMs inside the GL calls that take the data and
    // draw (with a software renderer that includes its vertex work).
    double submitMs = 0.0;
    double driverMs = 0.0;
};

class GlRender final : public RenderBackend {
public:
    // Shaders come from `shaderDir`; null when a shader the backend needs does not build, with
    // `error` saying which and why.
    static std::unique_ptr<GlRender>
    create(Runtime& runtime, const std::filesystem::path& shaderDir, std::string& error);
    ~GlRender() override;

    void beginFrame(uint64_t frame, const Image& screen) override;
    void endFrame() override;
    void createImage(const Image& image) override;
    void releaseImage(const Image& image) override;
    void drawCamera(const CameraDraw& draw) override;
    void blit(const Image& source, const Image& destination, const Material* material,
              int pass) override;

    // The screen's framebuffer and size, as drawn this frame (0 before the first frame).
    GLuint screenFramebuffer() const;
    glm::ivec2 screenSize() const { return screenSize_; }
    const RenderStats& stats() const { return stats_; }
    // Outlines every collider over the scene (solid ones green, trigger volumes yellow); a
    // debugging aid of the F4 key.
    void setDrawColliders(bool draw) { drawColliders_ = draw; }
    // Render scale, multisampling and shadows from now on.
    void setQuality(const QualityPreset& quality) { quality_ = quality; }
    const QualityPreset& quality() const { return quality_; }
    // Draw the screen into the window's framebuffer (0) at `windowSize`.
    void present(glm::ivec2 windowSize) const;

private:
    struct Target {
        GLuint framebuffer = 0;
        GLuint colour = 0;
        GLuint depth = 0;
        int width = 0;
        int height = 0;
    };
    // Where the cameras that draw into the screen draw, when the quality level scales or
    // multisamples them: renderbuffers, resolved into the screen after each such camera.
    struct WorldTarget {
        GLuint framebuffer = 0;
        GLuint colour = 0;
        GLuint depth = 0;
        int width = 0;
        int height = 0;
        int samples = 0;
    };
    struct ShadowMap {
        GLuint framebuffer = 0;
        GLuint depth = 0;
        int size = 0;
        // World to the map's texture coordinates and depth.
        glm::mat4 matrix{1.0f};
        bool drawn = false;
    };
    struct GpuMesh {
        GLuint vertexArray = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
        uint64_t revision = 0;
        size_t vertexCount = 0;
        uint64_t lastFrame = 0;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec4 colour;
        glm::vec4 uvTransform;
        // The renderer's heat (0 cold .. 1 hot, MeshRenderer::drawnHeat), which opaque meshes write
        // into the alpha channel for the thermal view; the rest of the vector is unused.
        glm::vec4 heat;
    };
    struct BatchItem {
        const Mesh* mesh;
        GLuint texture;
        bool lit;
        bool transparent;
        // A "terrain" material, coloured by height and slope.
        bool terrain;
        const MeshRenderer* renderer;
    };
    // Systems drawn with the same blending and heat share one draw.
    struct ParticleLook {
        bool additive;
        float heat;
        friend bool operator<(const ParticleLook& a, const ParticleLook& b) {
            // Smoke and dust are laid first, so that flames shine through them.
            return a.additive != b.additive ? b.additive : a.heat < b.heat;
        }
        friend bool operator==(const ParticleLook&, const ParticleLook&) = default;
    };
    struct LookedParticles {
        ParticleLook look;
        const ParticleSystem* system;
    };
    struct ParticleInstance {
        glm::vec4 centreSize;
        glm::vec4 colour;
    };
    struct ColourVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 colour;
    };

    GlRender(Runtime& runtime, std::filesystem::path shaderDir);
    bool buildPrograms(std::string& error);
    void makeBuffers();

    // [SECTION] Images
    Target& targetOf(const Image& image);
    void allocate(Target& target, int width, int height, bool depth);
    static void releaseTarget(Target& target);
    void bindTarget(const Target& target);

    // [SECTION] Quality
    bool drawsViaWorld(const CameraDraw& draw) const;
    void bindWorld(const CameraDraw& draw);
    void allocateWorld(int width, int height, int samples);
    void resolveWorld();

    // [SECTION] Meshes and textures
    GpuMesh& upload(const Mesh& mesh);
    void sweepMeshes();
    GLuint textureFor(const std::string& name);
    const ModelImage* modelImage(const std::string& name) const;
    GLuint uploadTexture(const std::string& name, int width, int height, const uint8_t* rgba);

    // [SECTION] Camera draws
    void clearFor(const CameraDraw& draw);
    void drawSky(const CameraDraw& draw);
    void setLighting(const CameraDraw& draw);
    void drawMeshes(const CameraDraw& draw);
    void flushBatch(const BatchItem& first, size_t count);
    void fillInstances(const BatchItem* items, size_t count);
    void drawInstances(const Mesh& mesh, size_t count);

    // [SECTION] Shadows
    void drawShadows(const CameraDraw& draw);
    void allocateShadowMap(int size);
    glm::mat4 sunViewProjection(const CameraDraw& draw, glm::vec3 towards) const;
    glm::vec3 sunTowards() const;
    glm::vec3 sunColour() const;
    void drawParticles(const CameraDraw& draw);
    static ParticleLook lookOf(const ParticleSystem& system);
    void addParticleInstances(const ParticleSystem& system, double now);
    void drawTrails(const CameraDraw& draw);
    void drawColliderOutlines(const CameraDraw& draw);
    void drawColourVertices(const CameraDraw& draw, GLenum mode);

    // [SECTION] Blits
    GlProgram* blitProgram(const Material& material, int pass);

    Runtime& runtime_;
    std::filesystem::path shaderDir_;
    uint64_t frame_ = 0;
    glm::ivec2 screenSize_{0};
    int screenId_ = 0;
    std::vector<Target> targets_;

    GlProgram meshProgram_;
    GlProgram skyProgram_;
    GlProgram copyProgram_;
    GlProgram particleProgram_;
    GlProgram colourProgram_;
    GlProgram shadowProgram_;
    // By shader name and pass; an empty program where the shader has no file.
    std::map<std::pair<std::string, int>, std::unique_ptr<GlProgram>> blitPrograms_;
    std::set<std::string> reported_;

    GLuint emptyVertexArray_ = 0;
    GLuint instanceBuffer_ = 0;
    GLuint quadVertexArray_ = 0;
    GLuint quadBuffer_ = 0;
    GLuint particleBuffer_ = 0;
    GLuint colourVertexArray_ = 0;
    GLuint colourBuffer_ = 0;
    GLuint whiteTexture_ = 0;

    QualityPreset quality_ = DeviceServices::qualityPreset(2);
    WorldTarget world_;
    // The multisampled world picture, resolved here at its own size before it is scaled.
    Target resolved_;
    // Whether the world target holds what the screen shows, for a camera that draws over it.
    bool worldCurrent_ = false;
    ShadowMap shadow_;

    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::string, GLuint> textures_;

    // Reused every frame.
    std::vector<BatchItem> batch_;
    std::vector<BatchItem> casterBatch_;
    std::vector<const MeshRenderer*> casters_;
    std::vector<Instance> instances_;
    std::vector<ParticleInstance> particleInstances_;
    std::vector<ColourVertex> colourVertices_;
    std::vector<const Mesh*> staleMeshes_;
    std::vector<LookedParticles> particleOrder_;
    RenderStats stats_;
    RenderStats building_;
    bool drawColliders_ = false;
};

} // namespace engine
