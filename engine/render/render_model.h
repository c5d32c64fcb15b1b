#pragma once
// The render model: the enabled cameras, mesh renderers, particle systems and trails of the
// active objects, the screen and the render textures, and the frame's drawing. Once a frame,
// after the late-frame updates, it steps the particle systems and trails on scaled time, then
// draws every enabled camera in depth order through its backend and runs each camera's image
// passes (image_pass.h). Components reach it with runtime().model<RenderModel>().
//
// A camera draws the mesh renderers whose object's layer it sees and whose bounds are in its view,
// and the particle systems and trails of the layers it sees. When the trace is on, a "render" line
// tells which cameras drew and which blits they made, each time that changes.

#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/render_backend.h"
#include "engine/scene/runtime_internal.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Component;
class ImagePass;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;

class RenderModel : public RuntimeSystem {
public:
    // Adds the asset kinds "material" (files in assets/materials), "mesh" (the built-in
    // shapes) and "model" (files in assets/models) to the runtime's library.
    RenderModel(Runtime& runtime, std::unique_ptr<RenderBackend> backend, int screenWidth,
                int screenHeight);
    RenderModel(const RenderModel&) = delete;
    RenderModel& operator=(const RenderModel&) = delete;
    ~RenderModel() override;

    RenderBackend& backend() const { return *backend_; }

    // [SECTION] Screen and cameras
    const Image& screen() const { return *screen_; }
    int screenWidth() const { return screen_->width(); }
    int screenHeight() const { return screen_->height(); }
    // A window that changes size; the working images follow, render textures keep their size.
    void setScreenSize(int width, int height);
    // The enabled camera on an active object tagged "MainCamera" that draws first, or null.
    Camera* mainCamera() const;
    // Enabled cameras on active objects, in the order they were enabled.
    std::span<Camera* const> cameras() const { return cameras_; }

    // [SECTION] Render textures
    RenderTexture& createTexture(int width, int height, bool depth);
    // Frees the texture: references to it must go.
    void release(RenderTexture& texture);
    size_t textureCount() const { return textures_.size(); }

    // [SECTION] Drawing
    // A plain copy of `source` into `destination`.
    void blit(const Image& source, Image& destination);
    // Draws `source` into `destination` through pass `pass` of `material`. A pass the material
    // does not have is a SceneDataError (the material's file sets the passes).
    void blit(const Image& source, Image& destination, const Material& material, int pass);

    // A material made in code, shared through the library like those read from files. A material
    // of the same name takes the new values in place, so references to it stay good.
    AssetRef<Material> addMaterial(Material material);

    // [SECTION] The components' places (their enable and disable hooks call these)
    void add(Camera& camera);
    void remove(Camera& camera);
    void add(MeshRenderer& renderer);
    void remove(MeshRenderer& renderer);
    void add(ParticleSystem& particles);
    void remove(ParticleSystem& particles);
    // A system that starts playing: stepped each frame from now until it is idle again.
    void wake(ParticleSystem& particles);
    void add(TrailRenderer& trail);
    void remove(TrailRenderer& trail);

    void render() override;

    // [SECTION] Culling
    // Into `out`, the drawn mesh renderers on the layers of `cullingMask` whose bounds are in
    // the view of `viewProjection`, in the model's order.
    void cull(int cullingMask, const glm::mat4& viewProjection,
              std::vector<const MeshRenderer*>& out) const;

private:
    friend struct CameraDraw;

    struct ImagePassEntry {
        Component* component;
        ImagePass* pass;
    };
    struct WorkingImage {
        std::unique_ptr<Image> image;
        bool inUse = false;
    };
    // What the trace reports of a frame: cameras drawn and blits made.
    struct TracedCamera {
        const Camera* camera;
        int renderers;
        int particles;
        int trails;
    };
    struct TracedBlit {
        const Camera* camera;
        // Copied, since a texture or a material may go before the frame is traced; the strings
        // keep their room from frame to frame.
        std::string source;
        std::string destination;
        std::string material;
        int pass;
    };

    void openFrame();
    void draw(const Image& source, const Image& destination, const Material* material, int pass);
    void drawCamera(Camera& camera);
    void stepParticles();
    void collectParticlesAndTrails(const Camera& camera);
    std::span<const MeshRenderer* const> visibleRenderers() const;
    void collectImagePasses(const Camera& camera);
    void runImagePasses(const Image& drawn, Image& final);
    Image& acquireWorkingImage(int width, int height, bool depth);
    void releaseWorkingImages();
    void dropWorkingImages();
    void sortCameras();
    void traceFrame();
    uint64_t frameSignature() const;

    Runtime& runtime_;
    std::unique_ptr<RenderBackend> backend_;
    int nextImageId_ = 0;
    std::unique_ptr<Image> screen_;
    std::vector<std::unique_ptr<RenderTexture>> textures_;
    std::vector<WorkingImage> working_;

    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    // The enabled particle systems that emit or have particles alive: the rest, most of them,
    // neither change in a step nor draw anything.
    std::vector<ParticleSystem*> busyParticles_;
    std::vector<TrailRenderer*> trails_;
    // Seeds the particle systems' generators as they are first added.
    uint64_t particleSeed_ = 0;

    // Reused every frame, so a steady frame allocates nothing.
    std::vector<Camera*> drawOrder_;
    // The drawing camera's mesh renderers in view, once a backend or the trace asked for them.
    mutable std::vector<const MeshRenderer*> visibleRenderers_;
    mutable bool rendererCulled_ = false;
    glm::mat4 drawingViewProjection_{1.0f};
    std::vector<const ParticleSystem*> visibleParticles_;
    std::vector<const TrailRenderer*> visibleTrails_;
    std::vector<ImagePassEntry> passes_;
    std::vector<TracedCamera> tracedCameras_;
    std::vector<TracedBlit> tracedBlits_;
    size_t tracedBlitCount_ = 0;

    uint64_t openFrame_ = UINT64_MAX;
    const Camera* drawing_ = nullptr;
    uint64_t lastSignature_;
};

} // namespace engine
