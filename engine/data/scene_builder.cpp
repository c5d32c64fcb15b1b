/*
 * Turns a description into live objects in two passes. The constructor flattens the object tree
 * into pending_, buildOne creates the objects in that order, and bindAll then reads the field
 * values, when references to objects further down the list can be resolved. Work can be cut into
 * slices or done in one call; both share next_ and bound_, so fields are bound once. The builder
 * keeps pointers into the description, which must outlive it unchanged.
 */
#include "engine/data/scene_builder.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime_internal.h"

namespace engine {

namespace {

class BuildContext : public BindContext {
public:
    BuildContext(Runtime& runtime, const std::unordered_map<std::string, SceneObject*>& ids)
        : runtime_(runtime), ids_(ids) {}

    // The ids of this build come first, so a reference inside a template copy finds that copy's
    // own object even though its id was never registered with the scene.
    SceneObject* object(std::string_view id) override {
        auto it = ids_.find(std::string(id));
        return it != ids_.end() ? it->second : runtime_.findById(id);
    }
    Component* component(std::string_view id, std::string_view kind) override {
        SceneObject* o = object(id);
        if (o == nullptr) {
            return nullptr;
        }
        // Kinds are compared by name and the first match wins; components without a kind are
        // passed over.
        for (const auto& c : o->components()) {
            if (c->kind() != nullptr && kind == c->kind()->name) {
                return c.get();
            }
        }
        return nullptr;
    }
    const Asset* asset(std::string_view kind, std::string_view name) override {
        return runtime_.assets().find(kind, name);
    }
    Runtime& runtime() override { return runtime_; }

private:
    Runtime& runtime_;
    const std::unordered_map<std::string, SceneObject*>& ids_;
};

} // namespace

SceneBuilder::SceneBuilder(Runtime& runtime, Scene& scene, const SceneDesc& desc, bool registerIds)
    : runtime_(runtime), scene_(scene), registerIds_(registerIds), holdRoots_(!registerIds) {
    pending_.reserve(desc.objectCount);
    for (const ObjectDesc& root : desc.roots) {
        flatten(root, -1);
    }
    built_.reserve(pending_.size());
}

// Lists a parent before its children, which buildOne relies on to find the parent in built_. Root
// A with children B and C, where B has child D, gives A, B, D, C with parents -1, 0, 1, 0.
void SceneBuilder::flatten(const ObjectDesc& o, int parent) {
    const int index = static_cast<int>(pending_.size());
    pending_.push_back({&o, parent});
    for (const ObjectDesc& child : o.children) {
        flatten(child, index);
    }
}

// With 5 objects and slices of 2, the calls build 2, 2 and 1, and the third also binds. An empty
// description binds on the first call.
void SceneBuilder::buildSlice(size_t maxObjects) {
    for (size_t n = 0; n < maxObjects && next_ < pending_.size(); ++n) {
        buildOne(next_++, nullptr);
    }
    if (next_ == pending_.size() && !bound_) {
        bindAll();
    }
}

void SceneBuilder::buildAll(SceneObject* parent) {
    while (next_ < pending_.size()) {
        buildOne(next_++, parent);
    }
    if (!bound_) {
        bindAll();
    }
}

float SceneBuilder::progress() const {
    if (bound_) {
        return 1.0f;
    }
    // The binding pass counts as the last unit of work, so building alone never shows 1.
    return static_cast<float>(next_) / static_cast<float>(pending_.size() + 1);
}

void SceneBuilder::buildOne(size_t index, SceneObject* rootParent) {
    const Pending& p = pending_[index];
    const ObjectDesc& d = *p.desc;
    SceneObject* parent = p.parent >= 0 ? built_[static_cast<size_t>(p.parent)] : rootParent;
    // A parent decides the scene, so a template copy placed under an object joins that object's
    // scene and not scene_.
    SceneObject& o =
        runtime_.internal().createObjectIn(parent != nullptr ? *parent->scene() : scene_, d.name,
                                           parent, registerIds_ ? d.id : std::string());
    // Kept even when ids are not registered, because bindAll resolves references through this map.
    if (!d.id.empty()) {
        ids_[d.id] = &o;
    }
    o.setTag(d.tag);
    o.setLayer(d.layer);
    o.transform().setLocalPosition(d.position);
    o.transform().setLocalEulerAngles(d.rotation);
    o.transform().setLocalScale(d.scale);
    const bool isRoot = p.parent < 0;
    // A template copy's root waits inactive until every field is bound.
    o.setActive(isRoot && holdRoots_ ? false : d.active);
    // Added in the description's order, because bindAll pairs components with their descriptions
    // by position.
    for (const ComponentDesc& c : d.components) {
        Component& made = o.add(*c.kind);
        made.setEnabled(c.enabled);
    }
    built_.push_back(&o);
    if (isRoot) {
        roots_.push_back(&o);
    }
}

void SceneBuilder::bindAll() {
    BuildContext ctx(runtime_, ids_);
    for (size_t i = 0; i < pending_.size(); ++i) {
        const ObjectDesc& d = *pending_[i].desc;
        SceneObject& o = *built_[i];
        for (size_t k = 0; k < d.components.size(); ++k) {
            const ComponentDesc& c = d.components[k];
            Component& component = *o.components()[k];
            for (const FieldValue& f : c.fields) {
                // Caught for each field, so one bad value is logged with its place and the
                // remaining fields are still bound.
                try {
                    c.kind->field(f.name)->read(component, f.value, ctx);
                } catch (const std::exception& e) {
                    runtime_.log().error(f.place.text() + ": " + d.path + ": " + c.kind->name +
                                         "." + f.name + ": " + e.what());
                }
            }
        }
    }
    bound_ = true;
}

} // namespace engine
