#pragma once
// A mesh renderer: draws a mesh with a material at its object's place, for every camera that
// sees its object's layer and has it in view, while the renderer is enabled on an active object.
//
// The material is shared (a "material" asset, the same object for every renderer that uses it)
// until the first call of material(): that gives this renderer a private copy, which it then
// draws with, so a change made through one renderer leaves the others, and the asset, as they
// were. The mesh is an asset too, or a generated mesh that this renderer owns and code fills.
// A copy of the object shares the mesh and material assets; a private material or a generated
// mesh stays with the original.

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {

class KindRegistry;

class MeshRenderer : public Component {
public:
    static void describe(KindRegistry& registry);

    // Whether it casts the sun's shadow (when opaque); it takes shadows either way. The ground
    // and the road clear it: nothing stands below them, and ground that shadows itself bands.
    bool castShadows = true;

    const AssetRef<Mesh>& mesh() const { return mesh_; }
    // Also drops a generated mesh, so the asset is what is drawn.
    void setMesh(AssetRef<Mesh> mesh);
    // This renderer's own mesh, made empty on first use; drawn instead of the mesh asset.
    Mesh& generatedMesh();
    bool hasGeneratedMesh() const { return generated_ != nullptr; }
    // The generated mesh, or the mesh asset, or null.
    const Mesh* drawnMesh() const;

    const AssetRef<Material>& sharedMaterial() const { return shared_; }
    // Also drops a private copy, so the new material is what is drawn.
    void setSharedMaterial(AssetRef<Material> material);
    // This renderer's private material: made on first use as a copy of the shared material (or a
    // default material when none is set). Assign a Material to it to give the renderer a material
    // made in code.
    Material& material();
    bool hasOwnMaterial() const { return own_ != nullptr; }
    // The private material, or the shared one, or null.
    const Material* drawnMaterial() const;
    // The heat the thermal view shows (0 cold .. 1 hot): the drawn material's "_Heat" when the
    // material sets one, else the renderer's own, which a model renderer gives the renderers of
    // its model (glTF materials carry no heat).
    float drawnHeat() const;
    void setHeat(float heat) { heat_ = heat; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderModel;

    AssetRef<Mesh> mesh_;
    AssetRef<Material> shared_;
    std::unique_ptr<Mesh> generated_;
    std::unique_ptr<Material> own_;
    float heat_ = 0.0f;
    // Its place in the render model's list while enabled, so that leaving the list is no search.
    int modelIndex_ = -1;
};

} // namespace engine
