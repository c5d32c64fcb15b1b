/*
 * Builds scene objects from template descriptions and supplies the asset library with templates
 * read from disk. The provider turns a name into a file path, reads the file and returns an
 * ObjectTemplate, an OversizedTemplate or null; buildHeld later runs a SceneBuilder over the
 * stored description. Its calls share one set of names being read.
 */
#include "engine/data/object_template.h"

#include "engine/core/file_name.h"
#include "engine/data/scene_builder.h"
#include "engine/data/scene_reader.h"
#include "engine/scene/runtime.h"

#include <memory>
#include <optional>
#include <set>

namespace engine {

SceneObject& ObjectTemplate::buildHeld(Runtime& runtime, Scene& scene, SceneObject* parent) const {
    SceneBuilder builder(runtime, scene, *desc_, /*registerIds=*/false);
    builder.buildAll(parent);
    return *builder.roots().front();
}

void installTemplateProvider(Runtime& runtime) {
    Runtime* rt = &runtime;
    // Templates being read; one that places itself (or a template that places it) is an error,
    // not an endless descent.
    auto reading = std::make_shared<std::set<std::string, std::less<>>>();
    runtime.assets().addKind(
        "template", [rt, reading](std::string_view name) -> std::unique_ptr<Asset> {
            // The name becomes part of a path below, so it must be a plain file name.
            if (!isPlainFileName(name) || rt->config().assetsDir.empty()) {
                return nullptr;
            }
            if (reading->contains(name)) {
                rt->log().error("template \"" + std::string(name) + "\" places itself");
                return nullptr;
            }
            const auto file = rt->config().assetsDir / "templates" / (std::string(name) + ".json");
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) {
                return nullptr;
            }
            std::vector<std::string> errors;
            std::optional<std::vector<std::string>> pastLimit;
            // Held only while the file is being read, so placing the same template twice side by
            // side is not taken for a loop.
            reading->emplace(name);
            auto desc = readTemplateFile(file, rt->kinds(), rt->assets(), errors, &pastLimit);
            reading->erase(reading->find(name));
            for (const std::string& e : errors) {
                rt->log().error(e);
            }
            // Tested before desc, so a template past the limit becomes an asset that carries its
            // chain instead of null.
            if (pastLimit) {
                return std::make_unique<OversizedTemplate>(std::move(*pastLimit));
            }
            if (!desc) {
                return nullptr;
            }
            return std::make_unique<ObjectTemplate>(std::move(desc), file);
        });
}

} // namespace engine
