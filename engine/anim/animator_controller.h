#pragma once
// An animator controller: the parameters an animator offers (bools and triggers) with their
// values at the start. Controllers are assets ("@controller/Gun"), read from
// assets/controllers/NAME.json:
//
//   {"parameters": {"fire": {"type": "bool", "default": false}, "reload": {"type": "trigger"}}}
//
// A bool's default is false unless given; a trigger always starts reset.

#include "engine/scene/field_types.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

enum class ParameterType { Bool, Trigger };

struct ParameterDesc {
    std::string name;
    ParameterType type = ParameterType::Bool;
    bool defaultValue = false;
};

class AnimatorController : public Asset {
public:
    explicit AnimatorController(std::vector<ParameterDesc> parameters)
        : parameters_(std::move(parameters)) {}

    std::span<const ParameterDesc> parameters() const { return parameters_; }
    // The parameter's position in parameters(), or -1.
    int indexOf(std::string_view name) const;

private:
    std::vector<ParameterDesc> parameters_;
};

template <> struct AssetKindOf<AnimatorController> {
    static constexpr const char* name = "controller";
};

// Null, with `error` set to one line naming the file and line, when the file has a problem.
std::unique_ptr<AnimatorController> readControllerFile(const std::filesystem::path& file,
                                                       std::string& error);

// Makes "@controller/Name" read assets/controllers/Name.json on first use; a file with a problem
// logs its line and the controller is missing.
void installControllerProvider(Runtime& runtime);

} // namespace engine
