#pragma once
// Models: glTF 2.0 binary files (assets/models/NAME.glb), the kind "model". A model is a tree of
// named nodes, each with its place relative to its parent and the meshes it draws, one for each
// of its primitives, with that primitive's material: the base colour, the base-colour texture and
// the vertex colours of the file. Headless runs read the same structure and bounds; only the
// desktop backend uploads the meshes and textures.
//
// Triangles only (mode 4): a file with points, lines, strips or fans is refused, as is anything
// that would read outside its buffers. A model that cannot be read is one line
// "FILE: what is wrong".

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/field_types.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A decoded base-colour texture, RGBA with 8 bits a channel, rows from the top.
struct ModelImage {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct ModelPrimitive {
    std::unique_ptr<Mesh> mesh;
    // Owned by the model, so renderers share it as they share a material asset.
    std::unique_ptr<Material> material;
};

struct ModelNode {
    std::string name;
    // Index of the parent node, -1 for a root. Parents come before their children.
    int parent = -1;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ModelPrimitive> primitives;
};

class Model : public Asset {
public:
    std::vector<ModelNode>& nodes() { return nodes_; }
    const std::vector<ModelNode>& nodes() const { return nodes_; }
    // -1 when no node has that name.
    int findNode(std::string_view name) const;
    // The box around every node's meshes, in the model's space (nodes placed by their parents).
    const Bounds& bounds() const { return bounds_; }
    // The box around one node's meshes and those of the nodes below it, in the model's space.
    Bounds nodeBounds(int node) const;
    std::vector<ModelImage>& images() { return images_; }
    const std::vector<ModelImage>& images() const { return images_; }
    // Null when the model has no image of that name.
    const ModelImage* findImage(std::string_view name) const;
    // The node's place in the model's space.
    glm::mat4 nodeMatrix(int node) const;
    int triangleCount() const;
    // After the nodes are filled.
    void computeBounds();

private:
    std::vector<ModelNode> nodes_;
    std::vector<ModelImage> images_;
    Bounds bounds_;
};

template <> struct AssetKindOf<Model> { static constexpr const char* name = "model"; };

// Reads a .glb file; null, with the reason in `error` ("FILE: what is wrong"), when it cannot.
// The model's name, its meshes' and its materials' names start with `name`; texture names are
// "NAME/IMAGE".
std::unique_ptr<Model> readModelFile(const std::filesystem::path& file, const std::string& name,
                                     std::string& error);

} // namespace engine
