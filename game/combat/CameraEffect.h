#pragma once
// The thermal-vision image effect on the gameplay camera. Every frame it sends its settings to
// its material ("_Rnd" fresh random numbers, "_Dimensions", "_HotLight", "_BlurAmount"); after
// the camera has drawn, it draws the image through the material's pass 0 into a screen-sized
// texture made at start, and that texture through pass 1 onto the camera's destination. With
// `m_Enable` false the image goes through unchanged. The gameplay controller switches it on and
// off by enabling the component, and fades `m_BlurAmount`.
//
// A material that is missing or has fewer than two passes is reported once, at start, and the
// effect then passes the image through unchanged.

#include "engine/render/image_pass.h"
#include "engine/render/material.h"
#include "engine/render/render_model.h"
#include "engine/scene/component.h"

namespace game {

class CameraEffect : public engine::Component, public engine::ImagePass {
public:
    // The thermal-vision material: two passes reading the properties below.
    engine::AssetRef<engine::Material> m_Mat;
    bool m_Enable = true;
    // Sent as "_HotLight".
    float m_ThermalHigh = 0.3f;
    // Sent as "_BlurAmount".
    float m_BlurAmount = 0.5f;
    // Sent as "_Dimensions" (x, y, 0, 0).
    float m_DimensionsX = 0.5f;
    float m_DimensionsY = 0.5f;
    // The intermediate image, made at start at the screen's size then, without depth.
    engine::RenderTexture* m_RT = nullptr;

    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;
    void onImagePass(const engine::Image& source, engine::Image& destination) override;

    static void describe(engine::KindRegistry& registry);

private:
    engine::RenderModel& render() const;
    bool materialUsable();

    // Set at start: the material can run both passes.
    bool usable_ = false;
};

} // namespace game
