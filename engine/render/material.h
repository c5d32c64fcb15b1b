#pragma once
// Materials: how a renderer, particle system, trail or image pass colours what it draws. A
// material names a shader and how many passes it has, and carries a colour, a main texture with
// its offset and scale, and named float and vector properties that the shader reads.
//
// Shared materials are kind "material" assets, read from assets/materials/NAME.json or made in
// code (RenderModel::addMaterial). A shared material is one object for everything that uses it;
// a change made to it (editShared) shows on every renderer that shares it, which is what a
// per-frame effect on one material wants. A renderer that needs values of its own takes a private
// copy (MeshRenderer::material()).
//
// A material file, every key optional:
//   {
//     "shader": "thermal",             shader name (default "standard")
//     "passes": 2,                     number of passes, 1 or more (default 1)
//     "colour": [1, 1, 1, 1],          or "#rrggbb" / "#rrggbbaa" (default white)
//     "texture": "water",              main texture name (default none)
//     "textureOffset": [0, 0],
//     "textureScale": [1, 1],
//     "floats": { "_HotLight": 0.3 },
//     "vectors": { "_Dimensions": [0.5, 0.5, 0, 0] }   2 to 4 numbers, the rest 0
//   }

#include "engine/core/types.h"
#include "engine/scene/field_types.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct NamedFloat {
    std::string name;
    float value = 0.0f;
    friend bool operator==(const NamedFloat&, const NamedFloat&) = default;
};

struct NamedVector {
    std::string name;
    glm::vec4 value{0.0f};
    friend bool operator==(const NamedVector&, const NamedVector&) = default;
};

// Everything a material holds but its name; what a backend draws with and what the headless
// backend records.
struct MaterialValues {
    std::string shader = "standard";
    int passes = 1;
    Colour colour;
    std::string texture;
    glm::vec2 textureOffset{0.0f};
    glm::vec2 textureScale{1.0f};
    // In the order first set; few enough that a linear search beats a map.
    std::vector<NamedFloat> floats;
    std::vector<NamedVector> vectors;

    // A float or vector property not set reads as 0.
    float getFloat(std::string_view name) const;
    glm::vec4 getVector(std::string_view name) const;
    friend bool operator==(const MaterialValues&, const MaterialValues&) = default;
};

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string name) { setName(std::move(name)); }

    const MaterialValues& values() const { return values_; }

    const std::string& shader() const { return values_.shader; }
    void setShader(std::string shader) { values_.shader = std::move(shader); }
    int passes() const { return values_.passes; }
    // At least 1.
    void setPasses(int passes);
    Colour colour() const { return values_.colour; }
    void setColour(Colour colour) { values_.colour = colour; }
    const std::string& texture() const { return values_.texture; }
    void setTexture(std::string texture) { values_.texture = std::move(texture); }
    glm::vec2 textureOffset() const { return values_.textureOffset; }
    void setTextureOffset(glm::vec2 offset) { values_.textureOffset = offset; }
    glm::vec2 textureScale() const { return values_.textureScale; }
    void setTextureScale(glm::vec2 scale) { values_.textureScale = scale; }

    // Setting a property that exists reuses its place, so a per-frame change allocates nothing.
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const { return values_.getFloat(name); }
    bool hasFloat(std::string_view name) const;
    void setVector(std::string_view name, glm::vec4 value);
    glm::vec4 getVector(std::string_view name) const { return values_.getVector(name); }
    bool hasVector(std::string_view name) const;

private:
    MaterialValues values_;
};

template <> struct AssetKindOf<Material> { static constexpr const char* name = "material"; };

// The shared material itself, for changing it. Materials are the one kind of asset that code
// changes while the game runs; the library owns them as changeable objects, so this is sound.
// Throws MissingReference when the reference is empty.
Material& editShared(const AssetRef<Material>& material);

// Reads a material file; null, with one line per problem in `errors`
// ("FILE:LINE: field: what was expected"), when the file has problems.
std::unique_ptr<Material> readMaterialFile(const std::filesystem::path& file,
                                           std::vector<std::string>& errors);

} // namespace engine
