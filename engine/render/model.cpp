/*
 * Turns a glTF binary file into a Model and answers questions about its node tree. readModelFile
 * loads the file with tinygltf and hands the result to GltfReader, which reads images, then
 * materials, then nodes with their meshes, because each step looks up what the one before it made.
 * Nodes end up in one flat list, parents before children, each with its parent's index; matrices
 * and bounds are worked out by walking up those indices. A BadModel thrown anywhere in the reader
 * abandons the model and becomes the error text.
 */
#include "engine/render/model.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <stdexcept>
#include <tiny_gltf.h>

namespace engine {

// [SECTION] The model

int Model::findNode(std::string_view name) const {
    // Names need not be unique; the first match in list order wins. Check for -1 before passing
    // the result on: nodeMatrix takes it as the identity and nodeBounds as the whole model.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Images go by the full name readImages gives them: an unnamed first image of model "crate" is
// found as "crate/0". The pointer leads into the model's own list, so it lasts no longer than that
// list stays unchanged.
const ModelImage* Model::findImage(std::string_view name) const {
    for (const ModelImage& image : images_) {
        if (image.name == name) {
            return &image;
        }
    }
    return nullptr;
}

// Takes a point from the node's space to the model's by multiplying each parent on the left on the
// way up to the root. With a child at x = 3 under a parent at x = 10 with scale 2, the child's
// origin lands at 2 * 3 + 10 = 16.
glm::mat4 Model::nodeMatrix(int node) const {
    glm::mat4 m(1.0f);
    for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].parent) {
        const ModelNode& d = nodes_[static_cast<size_t>(n)];
        // Scale applies first, then rotation, then translation, as glTF defines a node's
        // transform.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), d.position) *
                                glm::mat4_cast(d.rotation) * glm::scale(glm::mat4(1.0f), d.scale);
        m = local * m;
    }
    return m;
}

namespace {

// Adds a mesh's box, placed by m, to bounds. All eight corners are moved, because after a rotation
// the old min and max corners alone no longer span the box. The result encloses the mesh but can
// be larger than a box taken from its moved vertices.
void grow(Bounds& bounds, bool& empty, const Bounds& local, const glm::mat4& m) {
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks max or min on one axis: corner 5 (binary 101) is max x, min y,
        // max z.
        const glm::vec3 p((corner & 1) ? local.max.x : local.min.x,
                          (corner & 2) ? local.max.y : local.min.y,
                          (corner & 4) ? local.max.z : local.min.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(p, 1.0f));
        // The first corner starts the box; merging it with the zero box would always take in the
        // origin.
        bounds = empty ? Bounds{w, w} : Bounds{glm::min(bounds.min, w), glm::max(bounds.max, w)};
        empty = false;
    }
}

// A node counts as below itself, so nodeBounds includes the node's own primitives along with those
// of its descendants.
bool isBelow(const std::vector<ModelNode>& nodes, int node, int ancestor) {
    for (int n = node; n >= 0; n = nodes[static_cast<size_t>(n)].parent) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

// The box is in the model's space, not the node's, since nodeMatrix goes all the way to the root.
// A negative node takes in the whole model; a node with no vertices in or below it gives the zero
// box.
Bounds Model::nodeBounds(int node) const {
    Bounds out;
    bool empty = true;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (node >= 0 && !isBelow(nodes_, static_cast<int>(i), node)) {
            continue;
        }
        const glm::mat4 m = nodeMatrix(static_cast<int>(i));
        for (const ModelPrimitive& p : nodes_[i].primitives) {
            // An empty mesh has a zero box, which would wrongly pull the node's origin into the
            // result.
            if (!p.mesh->vertices().empty()) {
                grow(out, empty, p.mesh->bounds(), m);
            }
        }
    }
    return out;
}

// Stores the result, so it has to run again after a change to the nodes or their meshes.
void Model::computeBounds() {
    bounds_ = nodeBounds(-1);
}

int Model::triangleCount() const {
    size_t count = 0;
    for (const ModelNode& n : nodes_) {
        for (const ModelPrimitive& p : n.primitives) {
            count += p.mesh->triangles().size() / 3;
        }
    }
    return static_cast<int>(count);
}

// [SECTION] Reading glTF

namespace {

// Thrown inside the reader with what is wrong; readModelFile turns it into the one line.
struct BadModel : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads one glTF document into one Model. It keeps references to the document, the name and the
// model, so all three must outlive it, and it expects a model with no images yet, because it uses
// glTF image indices directly on the model's list.
class GltfReader {
public:
    GltfReader(const tinygltf::Model& gltf, const std::string& name, Model& out)
        : gltf_(gltf), name_(name), out_(out) {}

    void read() {
        readImages();
        readMaterials();
        for (int root : roots()) {
            readNode(root, -1, 0);
        }
        // Comes last because it walks the finished node list.
        out_.computeBounds();
    }

private:
    // Takes the default scene's nodes, or scene 0's when no default is given; other scenes are not
    // read. Without such a scene, the roots are the nodes that are no node's child. Nodes that
    // form a closed loop have no root there, so they are left out.
    std::vector<int> roots() const {
        const int scene = gltf_.defaultScene >= 0 ? gltf_.defaultScene : 0;
        if (scene < static_cast<int>(gltf_.scenes.size())) {
            return gltf_.scenes[static_cast<size_t>(scene)].nodes;
        }
        std::vector<bool> isChild(gltf_.nodes.size(), false);
        for (const tinygltf::Node& n : gltf_.nodes) {
            for (int c : n.children) {
                isChild.at(checkedIndex(c, gltf_.nodes.size(), "node child")) = true;
            }
        }
        std::vector<int> out;
        for (size_t i = 0; i < isChild.size(); ++i) {
            if (!isChild[i]) {
                out.push_back(static_cast<int>(i));
            }
        }
        return out;
    }

    // Turns a glTF index into a usable one or throws. tinygltf marks an unset index with -1, so a
    // required reference that is missing fails here too. Index 7 into 3 meshes gives "mesh 7 out
    // of range (3)".
    static size_t checkedIndex(int index, size_t count, const char* what) {
        if (index < 0 || static_cast<size_t>(index) >= count) {
            throw BadModel(std::string(what) + " " + std::to_string(index) + " out of range (" +
                           std::to_string(count) + ")");
        }
        return static_cast<size_t>(index);
    }

    // Node trees deeper than this are a loop, which glTF forbids.
    static constexpr int kMaxDepth = 64;

    // Adds the node, then its children, depth first. Each node gets its own entry for each time it
    // is reached, so a node listed under two parents appears twice.
    void readNode(int index, int parent, int depth) {
        // Roots are at depth 0, so depth 64 still passes and 65 throws. Without this, a node that
        // is its own descendant would recurse until the stack ran out.
        if (depth > kMaxDepth) {
            throw BadModel("node hierarchy deeper than " + std::to_string(kMaxDepth) +
                           " (a loop?)");
        }
        const tinygltf::Node& n = gltf_.nodes[checkedIndex(index, gltf_.nodes.size(), "node")];
        ModelNode node;
        // The number is the node's index in the glTF file, which can differ from its index in the
        // model's list.
        node.name = n.name.empty() ? "node" + std::to_string(index) : n.name;
        node.parent = parent;
        place(n, node);
        if (n.mesh >= 0) {
            readMesh(checkedIndex(n.mesh, gltf_.meshes.size(), "mesh"), node);
        }
        out_.nodes().push_back(std::move(node));
        // Children get the parent's index, not a reference, because adding them can move the
        // list's storage.
        const int self = static_cast<int>(out_.nodes().size()) - 1;
        for (int child : n.children) {
            readNode(child, self, depth + 1);
        }
    }

    // A full matrix wins over separate translation, rotation and scale. An array of any other
    // length than expected counts as not given, and the ModelNode's own default stays.
    static void place(const tinygltf::Node& n, ModelNode& node) {
        if (n.matrix.size() == 16) {
            glm::dmat4 m = glm::make_mat4(n.matrix.data());
            glm::dvec3 skew(0.0);
            glm::dvec4 perspective(0.0);
            glm::dquat rotation(1.0, 0.0, 0.0, 0.0);
            glm::dvec3 scale(1.0);
            glm::dvec3 position(0.0);
            // ModelNode has room for position, rotation and scale, so skew and perspective are
            // dropped. The values above start as the identity because glm::decompose returns
            // without setting them when the matrix can't be taken apart.
            glm::decompose(m, scale, rotation, position, skew, perspective);
            node.position = glm::vec3(position);
            node.rotation = glm::quat(rotation);
            node.scale = glm::vec3(scale);
            return;
        }
        if (n.translation.size() == 3) {
            node.position = glm::vec3(glm::make_vec3(n.translation.data()));
        }
        // glm::quat takes w first, so element 3 leads.
        if (n.rotation.size() == 4) {
            // glTF stores x, y, z, w.
            node.rotation =
                glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                          static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
        }
        if (n.scale.size() == 3) {
            node.scale = glm::vec3(glm::make_vec3(n.scale.data()));
        }
    }

    // Brings each image to four 8-bit channels, so users of ModelImage handle one layout. One
    // unusable image fails the whole model, even if no material uses it.
    void readImages() {
        for (size_t i = 0; i < gltf_.images.size(); ++i) {
            const tinygltf::Image& image = gltf_.images[i];
            if (image.image.empty() || image.width <= 0 || image.height <= 0 ||
                image.component < 1 || image.component > 4 || image.bits != 8) {
                const std::string& what = image.uri.empty() ? image.name : image.uri;
                throw BadModel("image " + std::to_string(i) + " (" + what +
                               "): missing, or not 8-bit pixels");
            }
            ModelImage out;
            out.name = name_ + "/" + (image.name.empty() ? std::to_string(i) : image.name);
            out.width = image.width;
            out.height = image.height;
            // The cast makes the product a size_t; as int, 40000 x 60000 pixels would overflow.
            const size_t pixels = static_cast<size_t>(image.width) * image.height;
            const auto c = static_cast<size_t>(image.component);
            out.rgba.resize(pixels * 4);
            for (size_t p = 0; p < pixels; ++p) {
                const uint8_t* src = &image.image[p * c];
                uint8_t* dst = &out.rgba[p * 4];
                // One or two channels are grey, so the first fills red, green and blue; the
                // second, if present, is alpha. The two-channel pixel 90, 128 becomes 90, 90, 90,
                // 128, and the three-channel pixel 10, 20, 30 gets alpha 255.
                dst[0] = src[0];
                dst[1] = c >= 3 ? src[1] : src[0];
                dst[2] = c >= 3 ? src[2] : src[0];
                dst[3] = c == 4 ? src[3] : (c == 2 ? src[1] : 255);
            }
            out_.images().push_back(std::move(out));
        }
    }

    // Takes over the name, base colour and base colour texture. One entry is added per glTF
    // material, in order, so a primitive's material index works on materials_ unchanged.
    void readMaterials() {
        for (size_t i = 0; i < gltf_.materials.size(); ++i) {
            const tinygltf::Material& m = gltf_.materials[i];
            auto material = std::make_unique<Material>(
                name_ + "/" + (m.name.empty() ? std::to_string(i) : m.name));
            const auto& f = m.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) {
                material->setColour({static_cast<float>(f[0]), static_cast<float>(f[1]),
                                     static_cast<float>(f[2]), static_cast<float>(f[3])});
            }
            const int texture = m.pbrMetallicRoughness.baseColorTexture.index;
            if (texture >= 0) {
                const tinygltf::Texture& t =
                    gltf_.textures[checkedIndex(texture, gltf_.textures.size(), "texture")];
                // A texture points to its image through source. readImages added one entry per
                // glTF image or threw, so the same index fits the model's list. The material keeps
                // the image's full name, which findImage accepts.
                const size_t image = checkedIndex(t.source, out_.images().size(), "image");
                material->setTexture(out_.images()[image].name);
            }
            materials_.push_back(std::move(material));
        }
    }

    // Each node that uses a glTF mesh gets freshly read meshes of its own, so changing one node's
    // mesh leaves the others alone.
    void readMesh(size_t index, ModelNode& node) {
        const tinygltf::Mesh& mesh = gltf_.meshes[index];
        for (size_t p = 0; p < mesh.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = mesh.primitives[p];
            const std::string where = "mesh " + std::to_string(index) + " (" + mesh.name +
                                      ") primitive " + std::to_string(p) + ": ";
            try {
                node.primitives.push_back(readPrimitive(prim, node.name, p));
            } catch (const BadModel& e) {
                // Puts the place in front of the message, as in "mesh 2 (wheel) primitive 0: no
                // POSITION attribute".
                throw BadModel(where + e.what());
            }
        }
    }

    // Fills the Mesh in the order its setters demand: vertices, then attributes and triangles,
    // which are checked against them. Input the setters would refuse is caught beforehand and
    // thrown as BadModel.
    ModelPrimitive readPrimitive(const tinygltf::Primitive& prim, const std::string& nodeName,
                                 size_t index) {
        if (prim.mode != TINYGLTF_MODE_TRIANGLES) {
            throw BadModel("primitive mode " + std::to_string(prim.mode) +
                           " is not supported; only triangles (mode 4) are");
        }
        auto mesh = std::make_unique<Mesh>();
        mesh->setName(name_ + "/" + nodeName + "/" + std::to_string(index));
        const auto position = prim.attributes.find("POSITION");
        if (position == prim.attributes.end()) {
            throw BadModel("no POSITION attribute");
        }
        const std::vector<glm::vec3> vertices = readVec<3>(position->second, "POSITION");
        mesh->setVertices(vertices);
        readOptional(prim, "NORMAL", vertices.size(),
                     [&](int a) { mesh->setNormals(readVec<3>(a, "NORMAL")); });
        readOptional(prim, "TEXCOORD_0", vertices.size(),
                     [&](int a) { mesh->setUvs(readVec<2>(a, "TEXCOORD_0")); });
        readOptional(prim, "COLOR_0", vertices.size(),
                     [&](int a) { mesh->setColours(readColours(a)); });
        mesh->setTriangles(readIndices(prim, vertices.size()));
        // Must follow setTriangles, since the normals are computed from the triangles. Normals
        // given in the file are kept.
        if (mesh->normals().empty()) {
            mesh->recalculateNormals();
        }
        ModelPrimitive out;
        out.mesh = std::move(mesh);
        // Each primitive gets its own copy, so a change to one primitive's material doesn't show
        // on others that name the same glTF material.
        out.material =
            prim.material >= 0
                ? std::make_unique<Material>(
                      *materials_[checkedIndex(prim.material, materials_.size(), "material")])
                : std::make_unique<Material>(name_ + "/default");
        return out;
    }

    // Calls read with the accessor index if the primitive has the attribute; otherwise the mesh
    // goes without it.
    template <class F>
    void readOptional(const tinygltf::Primitive& prim, const char* attribute, size_t vertices,
                      F&& read) {
        const auto it = prim.attributes.find(attribute);
        if (it == prim.attributes.end()) {
            return;
        }
        const tinygltf::Accessor& a =
            gltf_.accessors[checkedIndex(it->second, gltf_.accessors.size(), "accessor")];
        // Mesh would also refuse a wrong count, but with std::invalid_argument, which
        // readModelFile doesn't catch; BadModel becomes an error line.
        if (a.count != vertices) {
            throw BadModel(std::string(attribute) + " has " + std::to_string(a.count) +
                           " values for " + std::to_string(vertices) + " vertices");
        }
        read(it->second);
    }

    // The bytes of accessor `index`, checked to lie inside its buffer: element i starts at
    // data + i * stride.
    struct View {
        // Points into the tinygltf buffer, so a View is usable only while the glTF document lives.
        const uint8_t* data;
        size_t stride;
        size_t count;
        int componentType;
        int components;
        bool normalized;
    };

    // Resolves accessor, buffer view and buffer, each index checked, into a View. An accessor
    // without a buffer view is refused, as its index is then -1.
    View view(int index, const char* what) const {
        const tinygltf::Accessor& a =
            gltf_.accessors[checkedIndex(index, gltf_.accessors.size(), "accessor")];
        if (a.sparse.isSparse) {
            throw BadModel(std::string(what) + ": sparse accessors are not supported");
        }
        const tinygltf::BufferView& bv =
            gltf_.bufferViews[checkedIndex(a.bufferView, gltf_.bufferViews.size(), "buffer view")];
        const tinygltf::Buffer& buffer =
            gltf_.buffers[checkedIndex(bv.buffer, gltf_.buffers.size(), "buffer")];
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (components <= 0 || size <= 0) {
            throw BadModel(std::string(what) + ": unknown accessor type");
        }
        const size_t element = static_cast<size_t>(components) * static_cast<size_t>(size);
        // A stride of 0 means the elements are packed one after another.
        const size_t stride = bv.byteStride != 0 ? bv.byteStride : element;
        const size_t start = bv.byteOffset + a.byteOffset;
        // The last element needs only its own bytes, not a whole stride: 3 elements of 12 bytes at
        // stride 16 end at 2 * 16 + 12 = 44. An empty accessor is handled apart, as count - 1
        // would wrap round.
        const size_t end = a.count == 0 ? start : start + (a.count - 1) * stride + element;
        // The view has to fit its buffer and the accessor has to fit its view.
        if (bv.byteOffset + bv.byteLength > buffer.data.size() ||
            end > bv.byteOffset + bv.byteLength) {
            throw BadModel(std::string(what) + ": accessor " + std::to_string(index) +
                           " reads past its buffer (" + std::to_string(buffer.data.size()) +
                           " bytes)");
        }
        return {
            buffer.data.data() + start, stride, a.count, a.componentType, components, a.normalized};
    }

    // Gives number c of element i as a float. Unsigned bytes and shorts are scaled to 0 .. 1, so
    // byte 51 gives 0.2; floats pass unscaled.
    static float component(const View& v, size_t i, int c) {
        const uint8_t* p = v.data + i * v.stride;
        switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // memcpy, because the address may not be aligned for a float.
            std::memcpy(&f, p + c * 4, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return p[c] / 255.0f;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p + c * 2, 2);
            return s / 65535.0f;
        }
        default:
            throw BadModel("component type " + std::to_string(v.componentType) +
                           " is not supported here");
        }
    }

    // Accepts exactly N floats a value, with no conversion, so texture coordinates stored as bytes
    // or shorts are refused.
    template <int N> std::vector<glm::vec<N, float>> readVec(int index, const char* what) const {
        const View v = view(index, what);
        if (v.components != N || v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
            throw BadModel(std::string(what) + ": expected " + std::to_string(N) +
                           " floats a value");
        }
        std::vector<glm::vec<N, float>> out(v.count);
        for (size_t i = 0; i < v.count; ++i) {
            // Copies element by element because the stride may leave other attributes' data in
            // between.
            std::memcpy(&out[i], v.data + i * v.stride, sizeof(float) * N);
        }
        return out;
    }

    std::vector<glm::vec4> readColours(int index) const {
        const View v = view(index, "COLOR_0");
        if (v.components != 3 && v.components != 4) {
            throw BadModel("COLOR_0: expected 3 or 4 components a value");
        }
        // Starting from 1 leaves alpha opaque when the file gives three components: bytes 255, 0,
        // 51 become 1, 0, 0.2, 1.
        std::vector<glm::vec4> out(v.count, glm::vec4(1.0f));
        for (size_t i = 0; i < v.count; ++i) {
            for (int c = 0; c < v.components; ++c) {
                out[i][c] = component(v, i, c);
            }
        }
        return out;
    }

    std::vector<uint32_t> readIndices(const tinygltf::Primitive& prim, size_t vertices) const {
        std::vector<uint32_t> out;
        if (prim.indices < 0) {
            // Without indices the vertices are taken in order, three a triangle, and a remainder
            // is dropped: 8 vertices give the indices 0 to 5.
            out.resize(vertices - vertices % 3);
            for (size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<uint32_t>(i);
            }
            return out;
        }
        const View v = view(prim.indices, "indices");
        if (v.components != 1) {
            throw BadModel("indices: expected scalars");
        }
        // This and the range check below keep setTriangles from throwing an exception that
        // readModelFile doesn't catch.
        if (v.count % 3 != 0) {
            throw BadModel("indices: " + std::to_string(v.count) +
                           " is not a whole number of "
                           "triangles");
        }
        out.resize(v.count);
        for (size_t i = 0; i < v.count; ++i) {
            const uint8_t* p = v.data + i * v.stride;
            uint32_t index = 0;
            // The three unsigned sizes all widen to 32 bits, the type Mesh stores.
            switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                index = *p;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                index = s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                std::memcpy(&index, p, 4);
                break;
            default:
                throw BadModel("indices: component type " + std::to_string(v.componentType) +
                               " is not an unsigned integer");
            }
            if (index >= vertices) {
                throw BadModel("index " + std::to_string(index) + " out of range (" +
                               std::to_string(vertices) + " vertices)");
            }
            out[i] = index;
        }
        return out;
    }

    const tinygltf::Model& gltf_;
    const std::string& name_;
    Model& out_;
    // Templates at their glTF indices; primitives copy from them, and they go away with the
    // reader.
    std::vector<std::unique_ptr<Material>> materials_;
};

// tinygltf's messages run over several lines; the first says what is wrong.
std::string firstLine(const std::string& text) {
    // Without a line break, find gives npos and substr takes the whole text.
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

} // namespace

// Returns the model, or null with one line in error; on success error is left untouched. The name
// goes on the model and in front of the names of its images, meshes and materials.
std::unique_ptr<Model> readModelFile(const std::filesystem::path& file, const std::string& name,
                                     std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string err;
    std::string warn;
    if (!loader.LoadBinaryFromFile(&gltf, &err, &warn, file.string())) {
        error = file.string() + ": " + (err.empty() ? "not a glTF binary file" : firstLine(err));
        return nullptr;
    }
    auto model = std::make_unique<Model>();
    model->setName(name);
    try {
        GltfReader(gltf, name, *model).read();
    } catch (const BadModel& e) {
        error = file.string() + ": " + e.what();
        return nullptr;
    }
    return model;
}

} // namespace engine
