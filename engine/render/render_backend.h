#pragma once
// What a rendering backend does for the render model: keep the images, draw a camera's view, and
// blit one image into another through a material pass. The headless backend (headless_render.h)
// records what it is asked to do; a desktop backend draws with the GPU. Game code never sees a
// backend, only the model and the components.

#include <cstdint>
#include <glm/glm.hpp>
#include <span>

namespace engine {

class Camera;
class Image;
class Material;
class MeshRenderer;
class ParticleSystem;
class RenderModel;
class TrailRenderer;

// One camera's view: what it sees, from where, into which image.
struct CameraDraw {
    const Camera& camera;
    const Image& target;
    glm::mat4 view;
    glm::mat4 projection;
    // Culls for the camera, which the model does only when asked.
    const RenderModel& model;
    std::span<const ParticleSystem* const> particles;
    std::span<const TrailRenderer* const> trails;

    // The mesh renderers in view, worked out on the first call of the draw: a backend that
    // draws nothing need not pay for culling, nor for the world places of what is only drawn.
    std::span<const MeshRenderer* const> renderers() const;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Before anything else is drawn in frame `frame`; `screen` has the screen's current size.
    virtual void beginFrame(uint64_t frame, const Image& screen) = 0;
    virtual void endFrame() = 0;
    // An image other than the screen comes into use, or goes out of it.
    virtual void createImage(const Image& image) = 0;
    virtual void releaseImage(const Image& image) = 0;
    virtual void drawCamera(const CameraDraw& draw) = 0;
    // With no material: a plain copy.
    virtual void blit(const Image& source, const Image& destination, const Material* material,
                      int pass) = 0;
};

} // namespace engine
