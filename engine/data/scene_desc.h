#pragma once
// A scene or template file as read and checked, before anything is built: objects with their
// components and field values, each value with the file and line it came from. Template
// instances are already expanded, with ids "instance/local".

#include "engine/scene/field_types.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class KindDesc;

struct SourcePlace {
    // Shared by every place in one file: a scene names thousands of them, and templates copy theirs
    // into every instance.
    std::shared_ptr<const std::string> file;
    int line = 0;

    std::string text() const { return (file ? *file : std::string()) + ":" + std::to_string(line); }
};

struct FieldValue {
    std::string name;
    Json value;
    SourcePlace place;
};

struct ComponentDesc {
    const KindDesc* kind = nullptr;
    bool enabled = true;
    std::vector<FieldValue> fields;
    SourcePlace place;
};

struct ObjectDesc {
    std::string id;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f}; // Euler degrees
    glm::vec3 scale{1.0f};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    SourcePlace place;
    // Names from the root, for messages.
    std::string path;
};

struct SceneDesc {
    std::string name;
    std::vector<ObjectDesc> roots;
    size_t objectCount = 0;
};

} // namespace engine
