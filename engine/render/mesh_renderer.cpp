/*
 * Chooses what a renderer draws: its own generated mesh or private material if it has one, else
 * the shared asset. Setting an asset destroys the private object, so references from
 * generatedMesh() or material() end there. Enabling and disabling move the renderer in and out of
 * the RenderModel.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/render_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace engine {

void MeshRenderer::describe(KindRegistry& registry) {
    registry.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh_)
        .field("material", &MeshRenderer::shared_)
        .field("castShadows", &MeshRenderer::castShadows)
        .property("ownMaterial", [](const MeshRenderer& r) { return r.hasOwnMaterial(); });
}

void MeshRenderer::setMesh(AssetRef<Mesh> mesh) {
    mesh_ = mesh;
    generated_.reset();
}

Mesh& MeshRenderer::generatedMesh() {
    if (!generated_) {
        generated_ = std::make_unique<Mesh>();
        generated_->setName(object().name() + " (generated)");
    }
    return *generated_;
}

const Mesh* MeshRenderer::drawnMesh() const {
    return generated_ ? generated_.get() : mesh_.get();
}

void MeshRenderer::setSharedMaterial(AssetRef<Material> material) {
    shared_ = material;
    own_.reset();
}

Material& MeshRenderer::material() {
    if (!own_) {
        // Copies the shared values as they are now; later changes to the shared material don't
        // reach this copy.
        own_ = shared_ ? std::make_unique<Material>(*shared_) : std::make_unique<Material>();
        own_->setName((shared_ ? shared_->name() : std::string("default")) + " (copy)");
    }
    return *own_;
}

const Material* MeshRenderer::drawnMaterial() const {
    return own_ ? own_.get() : shared_.get();
}

float MeshRenderer::drawnHeat() const {
    const Material* m = drawnMaterial();
    // hasFloat is asked first because getFloat also gives 0 for an unset name: a material that
    // sets "_Heat" to 0 must win over a heat_ of 0.8.
    return m != nullptr && m->hasFloat("_Heat") ? m->getFloat("_Heat") : heat_;
}

void MeshRenderer::onEnable() {
    // Without a RenderModel in the runtime, enabling does nothing.
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->add(*this);
    }
}

void MeshRenderer::onDisable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->remove(*this);
    }
}

} // namespace engine
