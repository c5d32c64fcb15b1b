/*
 * Runs a two-pass image effect around one intermediate texture. onStart makes the texture and
 * decides once whether the material can be used; onUpdate then loads the material with this
 * frame's values, which onImagePass uses when it draws. Without a usable material both leave it
 * alone, and the image is copied as it came. The texture is held from onStart until onDestroy
 * releases it.
 */
#include "game/combat/CameraEffect.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

engine::RenderModel& CameraEffect::render() const {
    return runtime().model<engine::RenderModel>();
}

void CameraEffect::onStart() {
    m_RT = &render().createTexture(render().screenWidth(), render().screenHeight(), false);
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
    // m_Enable is not looked at here: with a usable material the values are sent, and two random
    // numbers drawn, even while m_Enable is false.
    if (!usable_) {
        return;
    }
    engine::Material& material = engine::editShared(m_Mat);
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
        // The copy is still needed with the effect off, or this pass would write nothing to the
        // destination.
        render().blit(source, destination);
        return;
    }
    const engine::Material& material = *m_Mat;
    // Pass 1 reads what pass 0 wrote, so the two blits cannot change places.
    render().blit(source, *m_RT, material, 0);
    render().blit(*m_RT, destination, material, 1);
}

void CameraEffect::onDestroy() {
    if (m_RT != nullptr) {
        render().release(*m_RT);
        // Cleared so that the m_RT property reports null afterwards and does not read a released
        // texture.
        m_RT = nullptr;
    }
}

void CameraEffect::describe(engine::KindRegistry& registry) {
    registry.add<CameraEffect>("CameraEffect")
        .field("m_Mat", &CameraEffect::m_Mat)
        .field("m_Enable", &CameraEffect::m_Enable)
        .field("m_ThermalHigh", &CameraEffect::m_ThermalHigh)
        .field("m_BlurAmount", &CameraEffect::m_BlurAmount)
        .field("m_DimensionsX", &CameraEffect::m_DimensionsX)
        .field("m_DimensionsY", &CameraEffect::m_DimensionsY)
        .property("m_RT", [](const CameraEffect& e) {
            return e.m_RT == nullptr ? engine::Json()
                                     : engine::Json::array({e.m_RT->width(), e.m_RT->height()});
        });
}

} // namespace game
