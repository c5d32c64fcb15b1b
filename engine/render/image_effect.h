#pragma once
// An image effect that a scene places on a camera's object: the camera's image goes through each
// pass of `material` in turn (pass 0 first, the last pass into the destination), through render
// textures of the image's size made on first use, so a designer can try a full-screen material
// without code. With no material, or while disabled, the image goes through unchanged.

#include "engine/render/image_pass.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

class KindRegistry;
class RenderTexture;

class ImageEffect : public Component, public ImagePass {
public:
    AssetRef<Material> material;

    static void describe(KindRegistry& registry);

    void onImagePass(const Image& source, Image& destination) override;
    void onDestroy() override;

private:
    RenderTexture& texture(int index, const Image& like);

    RenderTexture* textures_[2] = {nullptr, nullptr};
};

} // namespace engine
