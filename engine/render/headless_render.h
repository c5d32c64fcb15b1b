#pragma once
// The headless rendering backend: draws nothing and records what it was asked to draw, so tests
// and tools can check it. For the frame last begun it keeps each camera's draw (the renderers
// it drew, how many particle systems and trails) and each blit (source, destination, material,
// pass, and the material's values at the time of the blit). Each image holds a fingerprint of
// its contents instead of pixels: a camera's draw sets it (from the camera and what it drew of
// particles and trails), a copy carries it over unchanged, a material pass changes it, so a test
// can tell whether an image went through a pass.
//
// Culling is left until someone reads the draws: a run that never does (a headless game or
// server) spends nothing on it, nor on the world places of objects that are only drawn.

#include "engine/render/material.h"
#include "engine/render/render_backend.h"
#include "engine/scene/handle.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <vector>

namespace engine {

class HeadlessRender final : public RenderBackend {
public:
    struct CameraDrawRecord {
        Ref<Camera> camera;
        // The image id drawn into.
        int target = 0;
        // In view of the camera, worked out when draws() is first called for the draw.
        std::vector<Ref<MeshRenderer>> renderers;
        int particleSystems = 0;
        int trails = 0;
        // The target's fingerprint after the draw.
        uint64_t contents = 0;
    };
    struct BlitRecord {
        int source = 0;
        int destination = 0;
        // Empty for a plain copy.
        std::string material;
        int pass = 0;
        // The material's values when it was drawn with; all empty for a plain copy.
        MaterialValues properties;
    };

    // The frame last begun.
    uint64_t frame() const { return frame_; }
    // The draws and blits of the frame last begun, in order. The renderers of a draw are those in
    // its view as the scene stands at the first call after it: call this after the frame and
    // before moving anything, as a test does.
    std::span<const CameraDrawRecord> draws() const;
    std::span<const BlitRecord> blits() const { return {blits_.data(), blitCount_}; }
    uint64_t contents(const Image& image) const;
    uint64_t contents(int imageId) const;
    // Images in use other than the screen (working images and render textures).
    int liveImages() const { return liveImages_; }

    void beginFrame(uint64_t frame, const Image& screen) override;
    void endFrame() override {}
    void createImage(const Image& image) override;
    void releaseImage(const Image& image) override;
    void drawCamera(const CameraDraw& draw) override;
    void blit(const Image& source, const Image& destination, const Material* material,
              int pass) override;

private:
    // What culling a draw later takes.
    struct PendingCull {
        const RenderModel* model = nullptr;
        int cullingMask = -1;
        glm::mat4 viewProjection{1.0f};
        bool done = true;
    };

    uint64_t& contentsOf(int id);
    void cullPending() const;

    uint64_t frame_ = 0;
    // Records are overwritten in place from frame to frame, so their lists keep their room.
    mutable std::vector<CameraDrawRecord> draws_;
    mutable std::vector<PendingCull> pending_;
    mutable std::vector<const MeshRenderer*> inView_;
    size_t drawCount_ = 0;
    std::vector<BlitRecord> blits_;
    size_t blitCount_ = 0;
    std::vector<uint64_t> contents_;
    int liveImages_ = 0;
};

} // namespace engine
