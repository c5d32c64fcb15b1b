// Models: reading glTF binary files, refusing broken ones in one line, and binding a model's
// nodes to the scene objects the game turns.

#include "engine/data/scene_file_loader.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/platform/desktop/png_file.h"
#include "engine/render/model.h"
#include "engine/render/model_renderer.h"
#include "engine/render/road_ribbon.h"
#include "engine/render/terrain.h"
#include "game/kinds.h"
#include "tests/engine/render/render_fixture.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

using namespace engine;
using GltfJson = nlohmann::json;
using render_test::RenderFixture;

namespace {

// A car of two nodes, Body with Wheel below it one unit to the right, both drawing one
// triangle; a red material; the buffer inside the file.
struct Glb {
    // The file's JSON, kept as a value so that a test can edit it before write(). The two buffer
    // views match the layout write() makes: three positions of 12 bytes fill bytes 0 to 35, and
    // three 16-bit indices fill bytes 36 to 41. The declared length of 44 includes two bytes of
    // padding.
    GltfJson json = GltfJson::parse(R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Body", "mesh": 0, "children": [1]},
                {"name": "Wheel", "mesh": 0, "translation": [1, 0, 0]}],
      "meshes": [{"name": "Tri", "primitives": [
                   {"attributes": {"POSITION": 0}, "indices": 1, "material": 0, "mode": 4}]}],
      "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
         "min": [0, 0, 0], "max": [1, 2, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "buffers": [{"byteLength": 44}]})");
    // write() copies a fixed 36 bytes from here and 6 bytes from indices, so tests may change
    // values but must keep at least nine floats and three indices.
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 2, 0};
    std::vector<uint16_t> indices = {0, 1, 2};
    // When false, write() leaves out the binary chunk and does not touch the JSON's buffer entry.
    bool withBinary = true;
    // Bytes after the positions and indices, from offset 44.
    std::string extra;

    // Builds the GLB container in memory: a 12-byte header, the JSON chunk, then the binary chunk
    // if wanted. Each chunk starts with its length and type, and its data is padded to a multiple
    // of four bytes, as the format requires.
    void write(const std::filesystem::path& file) const {
        // The data takes 42 bytes; the two zero bytes after it make extra start at offset 44,
        // which is the offset a test gives its added buffer view.
        std::string bin(44, '\0');
        std::memcpy(bin.data(), positions.data(), 36);
        std::memcpy(bin.data() + 36, indices.data(), 6);
        bin += extra;
        // Rounds up to the next multiple of four: 56 bytes stay 56, while 57 would become 60.
        bin.resize((bin.size() + 3) / 4 * 4, '\0');
        // A copy, so that the length can be corrected without changing the caller's Glb.
        GltfJson written = json;
        if (withBinary) {
            // Keeps the declared length in step with the chunk once extra has made it longer, for
            // example 56 instead of 44.
            written["buffers"][0]["byteLength"] = bin.size();
        }
        std::string text = written.dump();
        // The JSON is padded with spaces, which a parser skips; zero bytes would not be valid
        // JSON.
        text.resize((text.size() + 3) / 4 * 4, ' ');
        std::string out;
        const auto u32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        // Counts the whole file: the 12-byte header, 8 bytes of length and type for each chunk,
        // and the padded data. It must be worked out after both resizes.
        const size_t total = 12 + 8 + text.size() + (withBinary ? 8 + bin.size() : 0);
        u32(0x46546C67);
        u32(2);
        u32(static_cast<uint32_t>(total));
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A);
        out += text;
        if (withBinary) {
            u32(static_cast<uint32_t>(bin.size()));
            u32(0x004E4942);
            out += bin;
        }
        // The scene tests write into a models folder that nothing else has made yet.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader opens the file.
        std::ofstream(file, std::ios::binary) << out;
    }
};

// Writes the file into a directory object that lives as long as this call, and reads it back under
// the name Car. A null result means the file was refused, with the reason in error. A file that
// needs others beside it, such as a texture that must be found, cannot go through here.
std::unique_ptr<Model> read(const Glb& glb, std::string& error) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "Car.glb";
    glb.write(file);
    return readModelFile(file, "Car", error);
}

TEST(Models, AGoodFileGivesItsNodesMeshesMaterialsAndBounds) {
    std::string error;
    const auto model = read(Glb{}, error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->nodes().size(), 2U);
    EXPECT_EQ(model->nodes()[0].name, "Body");
    EXPECT_EQ(model->nodes()[1].parent, 0);
    EXPECT_EQ(model->nodes()[1].position, glm::vec3(1, 0, 0));
    const ModelPrimitive& p = model->nodes()[1].primitives.at(0);
    EXPECT_EQ(p.mesh->triangles().size(), 3U);
    // The file has no normals of its own, so the reader has to supply one for each vertex.
    EXPECT_EQ(p.mesh->normals().size(), 3U);
    EXPECT_EQ(p.material->colour(), (Colour{1, 0, 0, 1}));
    // The wheel's triangle, one unit right, widens the model's box.
    EXPECT_EQ(model->bounds(), (Bounds{{0, 0, 0}, {2, 2, 0}}));
    // Node bounds are in the model's space, not the node's: the triangle spans x 0 to 1, and the
    // node's translation shifts that to 1 to 2.
    EXPECT_EQ(model->nodeBounds(1), (Bounds{{1, 0, 0}, {2, 2, 0}}));
    // Counts triangles as drawn: the one mesh holds a single triangle, but two nodes use it.
    EXPECT_EQ(model->triangleCount(), 2);
}

TEST(Models, VertexColoursAndABaseColourTextureAreRead) {
    testing_support::TempDir dir;
    Glb glb;
    // Red, green, blue corners as normalised bytes.
    glb.extra = std::string("\xff\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff", 12);
    // Becomes accessor 2, after the two Glb starts with, and reads buffer view 2 added next;
    // COLOR_0 refers to it by that index. Being normalised, a byte of 255 reads as 1.0, so the
    // second corner's bytes ff in green and alpha give (0, 1, 0, 1).
    glb.json["accessors"].push_back(GltfJson::parse(
        R"({"bufferView": 2, "componentType": 5121, "normalized": true, "count": 3,
            "type": "VEC4"})"));
    // Offset 44 is where write() puts extra; three colours of four bytes make the length of 12.
    glb.json["bufferViews"].push_back(
        GltfJson::parse(R"({"buffer": 0, "byteOffset": 44, "byteLength": 12})"));
    glb.json["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = 2;
    // The material reaches the picture in three steps: baseColorTexture names texture 0, its
    // source names image 0, and the uri names a file beside the model.
    glb.json["images"] = GltfJson::parse(R"([{"name": "Paint", "uri": "paint.png"}])");
    glb.json["textures"] = GltfJson::parse(R"([{"source": 0}])");
    glb.json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] =
        GltfJson::parse(R"({"index": 0})");
    // Two pixels in one row, four bytes each. The second has an alpha of 128, so the comparison at
    // the end would also show colours changed by their alpha.
    const std::vector<uint8_t> pixels = {10, 20, 30, 255, 40, 50, 60, 128};
    std::string error;
    // The picture must be on disk before the model is read, which is why this test keeps its own
    // directory instead of calling read().
    ASSERT_TRUE(writePng(dir.path() / "paint.png", 2, 1, pixels, error)) << error;
    glb.write(dir.path() / "Car.glb");

    const auto model = readModelFile(dir.path() / "Car.glb", "Car", error);
    ASSERT_NE(model, nullptr) << error;
    const ModelPrimitive& p = model->nodes()[0].primitives.at(0);
    ASSERT_EQ(p.mesh->colours().size(), 3U);
    EXPECT_EQ(p.mesh->colours()[1], glm::vec4(0, 1, 0, 1));
    // The material holds a key made of the model's name and the picture's, not the path paint.png;
    // findImage takes the same key.
    EXPECT_EQ(p.material->texture(), "Car/Paint");
    const ModelImage* image = model->findImage("Car/Paint");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->rgba, pixels);
}

// One way to spoil a sound Glb. breakIt edits it in place before it is written; it is a plain
// function pointer, so the lambdas in the table may not capture. The error has to contain the text
// in says.
struct BrokenCase {
    const char* name;
    void (*breakIt)(Glb&);
    const char* says;
};

class BrokenModel : public testing::TestWithParam<BrokenCase> {};

// Refusal means a null model and an error that names the file and stays on one line, so that it
// can be logged as a single entry.
TEST_P(BrokenModel, IsRefusedInOneLineNamingTheFile) {
    Glb glb;
    GetParam().breakIt(glb);
    std::string error;
    EXPECT_EQ(read(glb, error), nullptr);
    EXPECT_NE(error.find("Car.glb: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Models, BrokenModel,
    testing::Values(BrokenCase{"MissingBuffer",
                               [](Glb& g) {
                                   // Without the binary chunk the buffer's bytes have to come from
                                   // its uri, which names a file the test does not write.
                                   g.withBinary = false;
                                   g.json["buffers"][0]["uri"] = "gone.bin";
                               },
                               "gone.bin"},
                    BrokenCase{"IndexOutOfRange", [](Glb& g) { g.indices[1] = 7; },
                               "index 7 out of range (3 vertices)"},
                    BrokenCase{"UnsupportedMode",
                               [](Glb& g) { g.json["meshes"][0]["primitives"][0]["mode"] = 1; },
                               "primitive mode 1 is not supported"},
                    BrokenCase{
                        "MissingTexture",
                        [](Glb& g) {
                            // Image, texture and material are linked as in a working file, so the
                            // one thing wrong is that the picture is not on disk.
                            g.json["images"] = GltfJson::parse(R"([{"uri": "gone.png"}])");
                            g.json["textures"] = GltfJson::parse(R"([{"source": 0}])");
                            g.json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] =
                                GltfJson::parse(R"({"index": 0})");
                        },
                        "gone.png"},
                    BrokenCase{"AccessorPastItsBuffer",
                               [](Glb& g) { g.json["accessors"][0]["count"] = 30; }, "accessor 0"},
                    BrokenCase{"NotGltf",
                               [](Glb& g) {
                                   // write() would index the JSON as an object to set the buffer
                                   // length, which throws on a string, so the binary chunk must be
                                   // off here. The chunk is then valid JSON holding a quoted
                                   // string, inside a well-formed container.
                                   g.withBinary = false;
                                   g.json = "plain text";
                               },
                               ""}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// A scene of the car: Body is in the scene file with a renderer whose material overrides the
// file's, and Wheel below it carries an id the game reaches it by.
void writeCarScene(const testing_support::TempDir& dir, const Glb& glb) {
    // The file's name without its extension is what the scene's "@model/Car" refers to. Tests call
    // this before they build the RenderFixture on the directory, so the files are there when the
    // runtime starts.
    glb.write(dir.path() / "models" / "Car.glb");
    dir.write("build.json", R"({"scenes": ["Road"]})");
    dir.write("materials/Chrome.json", R"({"colour": "#c0c0c0"})");
    // The wheel's position of (5, 5, 5) differs from the model's (1, 0, 0), so a test can tell
    // which of the two the bound object ends up with.
    dir.write("scenes/Road.json", R"({"objects": [
        {"id": "car", "name": "Car", "transform": {"position": [0, 0, 10]},
         "components": [{"kind": "ModelRenderer", "model": "@model/Car"}],
         "children": [
           {"id": "body", "name": "Body",
            "components": [{"kind": "MeshRenderer", "material": "@material/Chrome"}],
            "children": [{"id": "wheel", "name": "Wheel", "transform": {"position": [5, 5, 5]}}]}
         ]}]})");
}

TEST(Models, NodesBindByNameToTheObjectsOfTheSceneFile) {
    testing_support::TempDir dir;
    Glb glb;
    // A node the scene file does not name gets an object of its own.
    glb.json["nodes"][0]["children"].push_back(2);
    // Added as node 2, the index just put among Body's children.
    glb.json["nodes"].push_back(
        GltfJson::parse(R"({"name": "Antenna", "translation": [0, 3, 0]})"));
    writeCarScene(dir, glb);
    RenderFixture r(dir.path());
    ASSERT_TRUE(r.rt().model<SceneFileLoader>().loadNow("Road"));
    r.f.frame();

    SceneObject* car = r.rt().findById("car");
    SceneObject* wheel = r.rt().findById("wheel");
    ASSERT_NE(wheel, nullptr);
    auto* renderer = car->get<ModelRenderer>();
    // The lookup must return the object from the scene file itself, not a new one of the same
    // name.
    EXPECT_EQ(renderer->nodeObject("Wheel"), wheel);
    EXPECT_EQ(renderer->nodeObject("Body"), r.rt().findById("body"));
    // The model places its node; the game's turn of the object is the wheel's turn.
    EXPECT_EQ(wheel->transform().localPosition(), glm::vec3(1, 0, 0));
    // The scene file gives Wheel no renderer, so this one was added by the binding. With no
    // material from the scene either, it draws with the file's red.
    const auto* wheelMesh = wheel->get<MeshRenderer>();
    ASSERT_NE(wheelMesh, nullptr);
    EXPECT_EQ(wheelMesh->drawnMesh(), renderer->model()->nodes()[1].primitives[0].mesh.get());
    EXPECT_EQ(wheelMesh->drawnMaterial()->colour(), (Colour{1, 0, 0, 1}));

    // The scene's renderer on Body took the mesh and kept its own material.
    const auto bodies = [&] {
        std::vector<MeshRenderer*> out;
        r.rt().findById("body")->getAll(out);
        return out;
    }();
    // Exactly one: a second would mean the binding had added its own renderer beside the scene's,
    // and Body would be drawn twice.
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(bodies[0]->drawnMesh(), renderer->model()->nodes()[0].primitives[0].mesh.get());
    EXPECT_EQ(bodies[0]->drawnMaterial()->name(), "Chrome");

    SceneObject* antenna = renderer->nodeObject("Antenna");
    ASSERT_NE(antenna, nullptr);
    EXPECT_EQ(antenna->name(), "Antenna");
    EXPECT_EQ(antenna->parent(), r.rt().findById("body"));
    // The world position adds up the parents: the car stands at z 10, Body is at its origin, and
    // the node is 3 up.
    EXPECT_EQ(antenna->transform().position(), glm::vec3(0, 3, 10));

    // Headless, the camera draws the car's parts.
    r.camera();
    r.f.frame();
    // The list of draws may already hold earlier ones, so the last entry is the one to look at.
    const auto drawn = r.drawn(r.headless().draws().size() - 1);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Wheel"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Body"), drawn.end());
}

TEST(Models, ACopyOfAModelledObjectDrawsEachPartOnceAndHidesThemWithItsRenderer) {
    testing_support::TempDir dir;
    writeCarScene(dir, Glb{});
    RenderFixture r(dir.path());
    ASSERT_TRUE(r.rt().model<SceneFileLoader>().loadNow("Road"));
    // The copy is taken from a car that has already loaded, so the renderers bound to its parts
    // may be copied along with it. The quaternion, w first, is no rotation.
    SceneObject& copy =
        r.rt().instantiate(*r.rt().findById("car"), {0, 0, 20}, glm::quat(1, 0, 0, 0));
    r.f.frame();
    std::vector<MeshRenderer*> renderers;
    copy.getAllInChildren(renderers);
    // One each for Body and Wheel. More would mean that the copy had bound its model afresh and
    // added renderers next to the copied ones.
    EXPECT_EQ(renderers.size(), 2U);
    // The copy's model renderer drives the renderers it found as its own.
    copy.get<ModelRenderer>()->setEnabled(false);
    for (const MeshRenderer* renderer : renderers) {
        EXPECT_FALSE(renderer->enabled()) << renderer->object().path();
    }
}

TEST(Models, ABrokenModelIsOneLineAndTheSceneNamingItDoesNotLoad) {
    testing_support::TempDir dir;
    Glb glb;
    // The file has three vertices, so the highest valid index is 2.
    glb.indices[2] = 9;
    writeCarScene(dir, glb);
    RenderFixture r(dir.path());
    EXPECT_FALSE(r.rt().model<SceneFileLoader>().loadNow("Road"));
    // Two entries are expected: the reader's, which places the fault by mesh number, mesh name and
    // primitive, and then one for the scene's reference to a model that was not loaded.
    EXPECT_TRUE(r.f.logs().contains("Car.glb: mesh 0 (Tri) primitive 0: index 9 out of range"));
    EXPECT_TRUE(r.f.logs().contains("no model asset \"Car\""));
}

TEST(Models, AModelsHeatGoesToItsPartsUnlessTheirMaterialSetsOne) {
    testing_support::TempDir dir;
    writeCarScene(dir, Glb{});
    // Replaces the material that writeCarScene has just written, as the next call replaces its
    // scene. Both must follow that call and come before the fixture is built.
    dir.write("materials/Chrome.json", R"({"colour": "#c0c0c0", "floats": {"_Heat": 0.3}})");
    // Two cars from one model: the first is given heat 0.9 and a Body whose material sets 0.3; the
    // second leaves heat out and lists no parts, so the binding has to make them.
    dir.write("scenes/Road.json", R"({"objects": [
        {"id": "car", "name": "Car",
         "components": [{"kind": "ModelRenderer", "model": "@model/Car", "heat": 0.9}],
         "children": [{"id": "body", "name": "Body",
                       "components": [{"kind": "MeshRenderer", "material": "@material/Chrome"}]}]},
        {"id": "cold", "name": "Cold", "components": [{"kind": "ModelRenderer", "model": "@model/Car"}]}
        ]})");
    RenderFixture r(dir.path());
    // No frame runs after the load, so the parts must be bound and their heat in place once
    // loadNow returns.
    ASSERT_TRUE(r.rt().model<SceneFileLoader>().loadNow("Road"));
    // Goes through the model renderer's node lookup, because the parts made by the binding have no
    // id in the scene file.
    const auto heatOf = [&](const char* object, std::string_view node) {
        const SceneObject* part = r.rt().findById(object)->get<ModelRenderer>()->nodeObject(node);
        return part->get<MeshRenderer>()->drawnHeat();
    };
    EXPECT_FLOAT_EQ(heatOf("car", "Body"), 0.3f) << "the scene's material sets its own";
    // Wheel draws with the file's own material, which sets no heat, so the model renderer's 0.9
    // reaches it.
    EXPECT_FLOAT_EQ(heatOf("car", "Wheel"), 0.9f);
    EXPECT_FLOAT_EQ(heatOf("cold", "Wheel"), 0.0f) << "a model is cold unless told otherwise";
}

} // namespace

namespace {

// The part of a shipped model its collider must hold: a car's Body, the helicopter's Cabin, or
// the whole model for anything else. Wheels, rotors and gunmen may reach past the collider.
Bounds bodyBounds(const Model& model) {
    // The names are tried in order, so a model with both would be measured by Body. findNode gives
    // a negative number when there is no such node, and node 0 is a valid find.
    for (const char* body : {"Body", "Cabin"}) {
        if (const int node = model.findNode(body); node >= 0) {
            return model.nodeBounds(node);
        }
    }
    return model.bounds();
}

// The box a model must stay inside: a box collider's, or a character controller's capsule with
// its skin all round (a standing character floats a skin's width above the ground).
std::optional<Bounds> colliderBox(const SceneObject& object) {
    // A box collider wins if an object has both kinds. The result is in the object's own space,
    // with no transform applied, and is compared directly with the model's bounds.
    if (const auto* box = object.get<BoxCollider>()) {
        return Bounds{box->center - box->size * 0.5f, box->center + box->size * 0.5f};
    }
    if (const auto* capsule = object.get<CharacterController>()) {
        // The height covers the whole capsule, round ends included, so half of it reaches from the
        // centre to the top. With radius 0.3, height 1.8 and skin 0.02, the box reaches 0.32
        // sideways and 0.92 up and down.
        const glm::vec3 half(capsule->radius, capsule->height * 0.5f, capsule->radius);
        const glm::vec3 skin(capsule->skinWidth);
        return Bounds{capsule->center - half - skin, capsule->center + half + skin};
    }
    // Tells the caller that there is no collider at all, which an empty box could not.
    return std::nullopt;
}

TEST(ShippedModels, EachBodyStaysInsideItsCollider) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    // The level uses the game's own component kinds, so they are registered before it is loaded.
    game::registerGameKinds(f.kinds);
    ASSERT_TRUE(f.rt().model<SceneFileLoader>().loadNow("1.Gameplay"));
    std::vector<ModelRenderer*> renderers;
    for (SceneObject* root : f.rt().activeScene().roots()) {
        // The same vector is passed for each root, which relies on the call adding to it rather
        // than starting over.
        root->getAllInChildren(renderers, true);
    }
    std::set<std::string> seen;
    for (const ModelRenderer* r : renderers) {
        const std::optional<Bounds> box = colliderBox(r->object());
        // Recorded before the collider check, so that models which rightly have none still count
        // for the list at the end.
        seen.insert(r->model()->name());
        if (!box) {
            // The player's gun is held, not solid; a destination's gate spans the road, where
            // nothing solid may stand.
            EXPECT_TRUE(r->model()->name() == "Gun" || r->model()->name() == "CheckpointGate")
                << r->object().path() << ": no collider";
            continue;
        }
        // A person stays inside whole; a vehicle's wheels, rotors and gunman may reach out.
        const Bounds body = r->object().get<CharacterController>() != nullptr
                                ? r->model()->bounds()
                                : bodyBounds(*r->model());
        // Lets a model that exactly fills its collider pass despite rounding in either set of
        // bounds.
        constexpr float kSlack = 1e-3f;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(body.min[axis], box->min[axis] - kSlack)
                << r->object().path() << " axis " << axis;
            EXPECT_LE(body.max[axis], box->max[axis] + kSlack)
                << r->object().path() << " axis " << axis;
        }
    }
    // The convoy's two kinds of car, the enemy vehicle, the helicopter, the bomb, the walking
    // levels' two characters, the player's gun, the yard's buildings and the destinations' gate.
    for (const char* name : {"EscortCar", "ArmouredCar", "Pickup", "Helicopter", "RoadBomb",
                             "Hiker", "Ranger", "Gun", "Barn", "House", "CheckpointGate"}) {
        // The loop above checks what it finds; without this list, a model dropped from the level
        // would go unnoticed.
        EXPECT_TRUE(seen.contains(name)) << name;
    }
}

// The heat each renderer writes for the thermal view, in the shipped level: every part of the
// convoy's cars, an enemy car and a helicopter hot, the ground and the road cold.
TEST(ShippedModels, VehiclesAreHotAndTheGroundAndRoadCold) {
    testing_support::RuntimeFixture f(CONVOY_ASSETS);
    game::registerGameKinds(f.kinds);
    ASSERT_TRUE(f.rt().model<SceneFileLoader>().loadNow("1.Gameplay"));
    // These objects are switched on and a frame is run before any heat is read, so that components
    // which set themselves up on activation or in a frame have done so.
    f.rt().findById("environment")->setActive(true);
    f.rt().findById("level0")->setActive(true);
    f.rt().findById("level1")->setActive(true);
    f.frame();
    const auto renderersOf = [&](const char* id) {
        std::vector<MeshRenderer*> out;
        f.rt().findById(id)->getAllInChildren(out);
        return out;
    };
    for (const char* hot : {"leadCar", "vipCar", "lastCar", "l0Enemy1", "l1Heli1"}) {
        const auto renderers = renderersOf(hot);
        // A car without renderers would otherwise pass, since the loop below would have nothing to
        // check.
        ASSERT_FALSE(renderers.empty()) << hot;
        for (const MeshRenderer* r : renderers) {
            // See-through parts, with an alpha below 1, are let off. A part without a material is
            // still checked, and the null test has to come first because the colour is read
            // through the same pointer.
            if (r->drawnMaterial() == nullptr || r->drawnMaterial()->colour().a >= 1.0f) {
                EXPECT_GE(r->drawnHeat(), 0.5f) << r->object().path();
            }
        }
    }
    std::vector<Terrain*> grounds = f.rt().findAll<Terrain>();
    std::vector<RoadRibbon*> roads = f.rt().findAll<RoadRibbon>();
    // As with the cars, an empty list would make the loops below prove nothing.
    ASSERT_FALSE(grounds.empty());
    ASSERT_FALSE(roads.empty());
    for (const Terrain* g : grounds) {
        // The limit of 0.1 here against at least 0.5 for the vehicles leaves a clear gap between
        // cold and hot.
        EXPECT_LE(g->object().get<MeshRenderer>()->drawnHeat(), 0.1f) << g->object().path();
    }
    for (const RoadRibbon* road : roads) {
        EXPECT_LE(road->object().get<MeshRenderer>()->drawnHeat(), 0.1f) << road->object().path();
    }
}

} // namespace
