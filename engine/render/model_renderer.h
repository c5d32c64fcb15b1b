#pragma once
// A model renderer: draws a model ("@model/Name") at its object's place by giving each of the
// model's nodes a scene object below this one and each of a node's primitives a mesh renderer
// there. A node is bound by name: a child of the node's parent object (this object for the
// model's roots) with the node's name is the node's object, so components placed on it in the
// scene file (a wheel's spin, a rotor's rotation, a gunman's aim) turn the model's part; a node
// with no such child gets a new one. The node's object takes the node's place when the renderer
// is created, and keeps its own components and children.
//
// Materials: by default each primitive draws with its material from the file. A mesh renderer
// already on a node's object with no mesh set takes the node's first primitive, with its own
// material when it has one, so the scene file overrides one part's material (and components can
// reach that renderer by id). The renderer's "material", when set, overrides every primitive.
// Disabling the model renderer disables the mesh renderers that draw the model.
//
// Heat, for the thermal view: "heat" (0 cold .. 1 hot, default 0) is given to every renderer that
// draws the model; a primitive drawn with a material that sets "_Heat" shows the material's.

#include "engine/render/material.h"
#include "engine/render/model.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <vector>

namespace engine {

class KindRegistry;
class MeshRenderer;
class SceneObject;

class ModelRenderer : public Component {
public:
    static void describe(KindRegistry& registry);

    const AssetRef<Model>& model() const { return model_; }
    const AssetRef<Material>& materialOverride() const { return material_; }
    float heat() const { return heat_; }
    // The object bound to the model's node `name`, or null.
    SceneObject* nodeObject(std::string_view name) const;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

private:
    SceneObject& bindNode(const ModelNode& node, SceneObject& parent);
    void bindPrimitives(const ModelNode& node, SceneObject& object);
    void setRenderersEnabled(bool enabled);

    AssetRef<Model> model_;
    AssetRef<Material> material_;
    float heat_ = 0.0f;
    // One a model node, in the model's order.
    std::vector<Ref<SceneObject>> nodes_;
    // The renderers that draw the model's primitives, made or found.
    std::vector<Ref<MeshRenderer>> drawn_;
};

} // namespace engine
