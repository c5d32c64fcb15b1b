/*
 * Ties a model's nodes to scene objects when the component is created, then switches the mesh
 * renderers that draw them. onCreate walks the nodes in model order: bindNode finds or makes the
 * object, and bindPrimitives finds or adds a renderer for each primitive. The walk leaves two
 * lists of handles: nodes_, which nodeObject reads by model index, and drawn_, through which
 * enabling and disabling reach the renderers.
 */
#include "engine/render/model_renderer.h"

#include "engine/render/mesh_renderer.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

void ModelRenderer::describe(KindRegistry& registry) {
    registry.add<ModelRenderer>("ModelRenderer")
        .field("model", &ModelRenderer::model_)
        .field("material", &ModelRenderer::material_)
        .field("heat", &ModelRenderer::heat_);
}

SceneObject* ModelRenderer::nodeObject(std::string_view name) const {
    if (!model_) {
        return nullptr;
    }
    const int index = model_->findNode(name);
    // nodes_ is empty until onCreate has run, so the size test gives null then instead of reading
    // past the end.
    return index >= 0 && static_cast<size_t>(index) < nodes_.size()
               ? nodes_[static_cast<size_t>(index)].get()
               : nullptr;
}

void ModelRenderer::onCreate() {
    if (!model_) {
        return;
    }
    const std::vector<ModelNode>& nodes = model_->nodes();
    nodes_.clear();
    nodes_.reserve(nodes.size());
    for (const ModelNode& node : nodes) {
        // Parents come before children, so the parent's entry is already there: a node with parent
        // 0 reads nodes_[0], pushed in an earlier round. This holds only while each node pushes
        // one entry.
        SceneObject* parent =
            node.parent >= 0 ? nodes_[static_cast<size_t>(node.parent)].get() : &object();
        SceneObject& bound = bindNode(node, parent != nullptr ? *parent : object());
        nodes_.push_back(bound.ref());
        bindPrimitives(node, bound);
    }
}

SceneObject& ModelRenderer::bindNode(const ModelNode& node, SceneObject& parent) {
    SceneObject* bound = nullptr;
    for (SceneObject* child : parent.children()) {
        if (child->name() == node.name) {
            bound = child;
            break;
        }
    }
    if (bound == nullptr) {
        bound = &runtime().createObject(node.name, &parent);
        // Only a new object takes the parent's layer; one found by name keeps its own.
        bound->setLayer(parent.layer());
    }
    bound->transform().setLocal(node.position, node.rotation);
    bound->transform().setLocalScale(node.scale);
    return *bound;
}

void ModelRenderer::bindPrimitives(const ModelNode& node, SceneObject& object) {
    std::vector<MeshRenderer*> existing;
    object.getAll(existing);
    for (size_t p = 0; p < node.primitives.size(); ++p) {
        const ModelPrimitive& primitive = node.primitives[p];
        const AssetRef<Mesh> mesh(primitive.mesh.get());
        MeshRenderer* renderer = nullptr;
        // A copy of an object made from this model already carries the node's renderers.
        for (MeshRenderer* r : existing) {
            if (r->mesh() == mesh) {
                renderer = r;
            }
        }
        // Only the first primitive may take over an empty renderer: with three primitives and one
        // such renderer, the other two get new ones. A renderer with a generated mesh already has
        // something to draw and is passed over.
        if (renderer == nullptr && p == 0) {
            for (MeshRenderer* r : existing) {
                if (!r->mesh() && !r->hasGeneratedMesh()) {
                    renderer = r;
                    break;
                }
            }
            if (renderer != nullptr) {
                const AssetRef<Material> own = renderer->sharedMaterial();
                renderer->setMesh(mesh);
                if (!own) {
                    renderer->setSharedMaterial(AssetRef<Material>(primitive.material.get()));
                }
            }
        }
        if (renderer == nullptr) {
            renderer = &object.add<MeshRenderer>();
            renderer->setMesh(mesh);
            renderer->setSharedMaterial(material_ ? material_
                                                  : AssetRef<Material>(primitive.material.get()));
        }
        renderer->setHeat(heat_);
        drawn_.push_back(refTo(*renderer));
    }
}

void ModelRenderer::onEnable() {
    setRenderersEnabled(true);
}

void ModelRenderer::onDisable() {
    setRenderersEnabled(false);
}

void ModelRenderer::setRenderersEnabled(bool enabled) {
    for (const Ref<MeshRenderer>& r : drawn_) {
        // A handle that gives null is skipped, and the rest are still switched.
        if (MeshRenderer* renderer = r.get()) {
            renderer->setEnabled(enabled);
        }
    }
}

} // namespace engine
