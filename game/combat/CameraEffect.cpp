/*
 * Runs a two-pass image effect whose stages depend on what onStart leaves behind. It makes the
 * texture m_RT and settles usable_, onUpdate then feeds the material, and onImagePass draws
 * through both. Until onStart has run, usable_ is false, so the image is copied and m_RT is not
 * touched.
 */
#include "game/combat/CameraEffect.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

engine::RenderModel& CameraEffect::render() const {
    return runtime().model<engine::RenderModel>();
}

void CameraEffect::onStart() {
    m_RT = &render().createTexture(render().screenWidth(), render().screenHeight(), false);
    // Decided once: a material assigned later is not checked again.
    usable_ = materialUsable();
}

bool CameraEffect::materialUsable() {
    if (!m_Mat) {
        log().warning(runtime().describe(*this) +
                      ": m_Mat: no material is set; the image goes through unchanged");
        return false;
    }
    if (m_Mat->passes() < 2) {
        log().warning(runtime().describe(*this) + ": m_Mat: material \"" + m_Mat->name() +
                      "\" has " + std::to_string(m_Mat->passes()) +
                      " pass, two are needed; the image goes through unchanged");
        return false;
    }
    return true;
}

void CameraEffect::onUpdate() {
    if (!usable_) {
        return;
    }
    engine::Material& material = engine::editShared(m_Mat);
    // These draws come from the runtime's shared generator and go on while m_Enable is false, so
    // skipping them would shift the numbers that other users of it get.
    engine::Random& random = runtime().random();
    const float r1 = random.value();
    const float r2 = random.value();
    material.setVector("_Rnd", {r1, r2, 0.0f, 0.0f});
    material.setVector("_Dimensions", {m_DimensionsX, m_DimensionsY, 0.0f, 0.0f});
    material.setFloat("_HotLight", m_ThermalHigh);
    material.setFloat("_BlurAmount", m_BlurAmount);
}

void CameraEffect::onImagePass(const engine::Image& source, engine::Image& destination) {
    if (!m_Enable || !usable_) {
        render().blit(source, destination);
        return;
    }
    const engine::Material& material = *m_Mat;
    render().blit(source, *m_RT, material, 0);
    render().blit(*m_RT, destination, material, 1);
}

void CameraEffect::onDestroy() {
    if (m_RT != nullptr) {
        render().release(*m_RT);
        m_RT = nullptr;
    }
}

} // namespace game
