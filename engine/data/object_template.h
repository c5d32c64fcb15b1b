#pragma once
// An object template: an object description, with children, that can be copied into a scene
// at run time or placed by scene files ("template": "@template/Name").

#include "engine/data/scene_desc.h"
#include "engine/scene/template_asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;

class ObjectTemplate : public TemplateAsset {
public:
    ObjectTemplate(std::unique_ptr<SceneDesc> desc, std::filesystem::path file)
        : desc_(std::move(desc)), file_(std::move(file)) {}
    SceneObject& buildHeld(Runtime& runtime, Scene& scene, SceneObject* parent) const override;
    bool rootActive() const override { return root().active; }
    const SceneDesc& desc() const { return *desc_; }
    const ObjectDesc& root() const { return desc_->roots.front(); }
    const std::filesystem::path& file() const { return file_; }

private:
    std::unique_ptr<SceneDesc> desc_;
    std::filesystem::path file_;
};

template <> struct AssetKindOf<ObjectTemplate> { static constexpr const char* name = "template"; };

// Stands in the library for a template that expands past kMaxSceneObjects, so that each file
// placing it names the chain instead of copying it; nothing is ever built from it, and
// find<ObjectTemplate> does not see it.
class OversizedTemplate : public Asset {
public:
    explicit OversizedTemplate(std::vector<std::string> through) : through_(std::move(through)) {}
    // The templates it expands past the limit through ("@template/Name"), outermost first.
    const std::vector<std::string>& through() const { return through_; }

private:
    std::vector<std::string> through_;
};

// Makes "@template/Name" read assets/templates/Name.json on first use; a template with problems
// logs its lines and is missing.
void installTemplateProvider(Runtime& runtime);

} // namespace engine
