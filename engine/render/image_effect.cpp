/*
 * Sends a camera's image through the passes of a material, using up to two render textures as
 * stepping stones. They are made when a pass first needs them, kept between frames, and released
 * in onDestroy.
 */
#include "engine/render/image_effect.h"

#include "engine/render/image.h"
#include "engine/render/render_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace engine {

void ImageEffect::describe(KindRegistry& registry) {
    registry.add<ImageEffect>("ImageEffect").field("material", &ImageEffect::material);
}

RenderTexture& ImageEffect::texture(int index, const Image& like) {
    RenderModel& render = runtime().model<RenderModel>();
    // A reference to the slot, so that the assignments below update textures_ itself.
    RenderTexture*& t = textures_[index];
    // A texture of another size, as after a resize of the image, is released and made anew.
    if (t != nullptr && (t->width() != like.width() || t->height() != like.height())) {
        render.release(*t);
        t = nullptr;
    }
    if (t == nullptr) {
        t = &render.createTexture(like.width(), like.height(), false);
    }
    return *t;
}

void ImageEffect::onImagePass(const Image& source, Image& destination) {
    RenderModel& render = runtime().model<RenderModel>();
    if (!material) {
        render.blit(source, destination);
        return;
    }
    const Material& m = *material;
    const Image* from = &source;
    for (int pass = 0; pass < m.passes(); ++pass) {
        // The two textures alternate so that no pass reads the one it writes. Three passes go
        // source, texture 0, texture 1, destination; a single pass needs no texture.
        Image& to = pass + 1 == m.passes() ? destination : texture(pass % 2, source);
        render.blit(*from, to, m, pass);
        from = &to;
    }
}

void ImageEffect::onDestroy() {
    RenderModel* render = runtime().findModel<RenderModel>();
    for (RenderTexture*& t : textures_) {
        // The render model may be gone by now; the pointers are then just cleared.
        if (t != nullptr && render != nullptr) {
            render->release(*t);
        }
        t = nullptr;
    }
}

} // namespace engine
