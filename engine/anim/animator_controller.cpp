/*
 * Reads animator controllers from JSON files and looks up their parameters by name. The asset
 * library calls the installed provider with a name; the provider finds the file, and each entry
 * becomes one parameter description. Format problems travel as exceptions carrying the place in
 * the JSON, and readControllerFile turns them into a message and a null result, which the provider
 * logs.
 */
#include "engine/anim/animator_controller.h"

#include "engine/data/asset_file.h"
#include "engine/scene/runtime.h"

namespace engine {

// Compares names in order from the start, so the first of two equal names would win.
int AnimatorController::indexOf(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

ParameterDesc readParameter(const std::string& name, const AssetJson& v, const std::string& at) {
    if (name.empty()) {
        throw AssetFileError(at, "a parameter needs a name");
    }
    const AssetJson& entry = assetObject(v, at, {"type", "default"});
    const std::string typeAt = assetPointer(at, "type");
    const std::string& type = assetString(assetMember(entry, "type", at), typeAt);
    ParameterDesc p{name, ParameterType::Bool, false};
    if (type == "trigger") {
        p.type = ParameterType::Trigger;
        // The mere presence of a default is refused, even false.
        if (entry.contains("default")) {
            throw AssetFileError(assetPointer(at, "default"),
                                 "a trigger has no default: it always starts reset");
        }
    } else if (type != "bool") {
        throw AssetFileError(typeAt, "expected \"bool\" or \"trigger\", found \"" + type + "\"");
    } else if (entry.contains("default")) {
        p.defaultValue = assetBool(entry["default"], assetPointer(at, "default"));
    }
    return p;
}

} // namespace

std::unique_ptr<AnimatorController> readControllerFile(const std::filesystem::path& file,
                                                       std::string& error) {
    auto asset = AssetFile::read(file, error);
    if (!asset) {
        return nullptr;
    }
    try {
        const AssetJson& root = assetObject(asset->root(), "", {"parameters"});
        const AssetJson& list = assetMember(root, "parameters", "");
        // The keys are parameter names chosen by the file, so there is no fixed list of members to
        // give assetObject; just the shape is checked here.
        if (!list.is_object()) {
            throw AssetFileError("/parameters",
                                 "expected {\"name\": {\"type\": \"bool\"}, ...}, found " +
                                     describeType(list));
        }
        std::vector<ParameterDesc> parameters;
        // The order met here becomes each parameter's position, which animators use for their
        // value slots and backends receive as the parameter index.
        for (const auto& [name, value] : list.items()) {
            parameters.push_back(readParameter(name, value, assetPointer("/parameters", name)));
        }
        return std::make_unique<AnimatorController>(std::move(parameters));
    } catch (const AssetFileError& e) {
        // The asset is declared outside the try block because it is still needed here to describe
        // where the error lies.
        error = asset->describe(e);
        return nullptr;
    }
}

void installControllerProvider(Runtime& runtime) {
    // The provider keeps this pointer and uses it at each load, so the runtime must outlive the
    // registered kind.
    Runtime* rt = &runtime;
    runtime.assets().addKind("controller", [rt](std::string_view name) -> std::unique_ptr<Asset> {
        const auto file = findAssetFile(rt->config().assetsDir, "controllers", name);
        // A name with no file gives null without a log line here; just a file that fails to read
        // is logged.
        if (file.empty()) {
            return nullptr;
        }
        std::string error;
        auto controller = readControllerFile(file, error);
        if (!controller) {
            rt->log().error(error);
        }
        return controller;
    });
}

} // namespace engine
