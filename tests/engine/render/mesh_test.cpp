// Meshes: the built-in shapes, meshes that code fills, and renderers that draw them.

#include "tests/engine/render/render_fixture.h"

#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;

namespace {

// Tests mesh data at three levels: the built-in shapes, meshes filled from code, and the renderer
// that chooses between the two. A table of names and bounds drives one parameterised test, which
// finds each mesh through the runtime's assets and walks its triangles. The other tests look up an
// unknown name, switch a renderer from a generated mesh back to an asset between two frames, and
// refill a mesh with fewer vertices.
struct BuiltinCase {
    const char* name;
    Bounds bounds;
};

class BuiltinMesh : public testing::TestWithParam<BuiltinCase> {};

TEST_P(BuiltinMesh, FitsTheUnitCubeWithNormalsOutOfEveryTriangle) {
    RenderFixture r;
    const Mesh* mesh = r.rt().assets().find<Mesh>(GetParam().name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name(), GetParam().name);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh->bounds().min[axis], GetParam().bounds.min[axis], 1e-5) << axis;
        EXPECT_NEAR(mesh->bounds().max[axis], GetParam().bounds.max[axis], 1e-5) << axis;
    }
    // An empty list would let the triangle loop below pass without checking anything.
    ASSERT_FALSE(mesh->triangles().empty());
    EXPECT_EQ(mesh->triangles().size() % 3, 0U);
    EXPECT_EQ(mesh->normals().size(), mesh->vertices().size());
    EXPECT_EQ(mesh->uvs().size(), mesh->vertices().size());

    const auto v = mesh->vertices();
    const auto t = mesh->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        // The cross product of two edges points along the side the winding faces, and its length
        // is twice the triangle's area. A triangle with two corners in one place gives a length
        // near zero and no direction to compare.
        const glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        if (glm::length(face) < 1e-6f) {
            continue; // the sphere's poles
        }
        // The winding agrees with the normals: the front faces out of the shape.
        EXPECT_GT(glm::dot(face, mesh->normals()[t[i]]), 0.0f) << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, BuiltinMesh,
    testing::Values(BuiltinCase{"box", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
                    BuiltinCase{"cylinder", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
                    BuiltinCase{"sphere", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
                    BuiltinCase{"plane", {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}}}),
    [](const testing::TestParamInfo<BuiltinCase>& info) { return std::string(info.param.name); });

TEST(Meshes, AnUnknownNameIsNoMeshAndASceneNamingItDoesNotLoad) {
    testing_support::TempDir dir;
    dir.write("build.json", R"({"scenes": ["Odd"]})");
    dir.write("scenes/Odd.json", R"({"objects": [{"id": "o", "name": "Odd", "components": [
        {"kind": "MeshRenderer", "mesh": "@mesh/teapot"}]}]})");
    RenderFixture r(dir.path());

    EXPECT_EQ(r.rt().assets().find<Mesh>("teapot"), nullptr);
    EXPECT_FALSE(r.rt().model<engine::SceneFileLoader>().loadNow("Odd"));
    EXPECT_TRUE(r.f.logs().contains("no mesh asset \"teapot\""));
}

TEST(Meshes, AGeneratedMeshIsDrawnInsteadOfTheAssetUntilAnAssetIsSetAgain) {
    RenderFixture r;
    r.camera();
    MeshRenderer& road = r.box("Road", 0.0f);
    // A strip far ahead, where the box at the camera is not.
    const std::vector<glm::vec3> strip = {{-1, 0, 20}, {-1, 0, 30}, {1, 0, 30}, {1, 0, 20}};
    // Wound so that the strip faces up: the edges (0, 0, 10) and (2, 0, 10) from corner 0 have the
    // cross product (0, 20, 0).
    const std::vector<uint32_t> triangles = {0, 1, 2, 0, 2, 3};
    Mesh& mesh = road.generatedMesh();
    mesh.setVertices(strip);
    mesh.setTriangles(triangles);
    mesh.recalculateNormals();

    EXPECT_EQ(road.drawnMesh(), &mesh);
    EXPECT_EQ(mesh.bounds(), (Bounds{{-1, 0, 20}, {1, 0, 30}}));
    EXPECT_EQ(mesh.normals()[0], glm::vec3(0, 1, 0));
    // Moves the strip's z range from 20..30 to -5..5, so part of it stays ahead of the camera,
    // while a box around the object's origin would lie near z -25.
    road.transform().setPosition({0, 0, -25});
    r.f.frame();
    EXPECT_EQ(r.headless().draws()[0].renderers.size(), 1U) << "the strip's own bounds are seen";

    road.setMesh(AssetRef<Mesh>(r.rt().assets().find<Mesh>("box")));
    EXPECT_FALSE(road.hasGeneratedMesh());
    r.f.frame();
    EXPECT_TRUE(r.headless().draws()[0].renderers.empty()) << "the box is behind the camera";
}

TEST(Meshes, RefillingAMeshCountsARevisionAndDropsWhatNoLongerFits) {
    Mesh mesh;
    const std::vector<glm::vec3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Vertices go in before triangles, because setTriangles checks its indices against the
    // vertices already there.
    mesh.setVertices(quad);
    mesh.setTriangles(std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
    mesh.recalculateNormals();
    const uint64_t revision = mesh.revision();

    const std::vector<glm::vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    mesh.setVertices(triangle);

    EXPECT_GT(mesh.revision(), revision);
    EXPECT_TRUE(mesh.triangles().empty()) << "index 3 is gone";
    EXPECT_TRUE(mesh.normals().empty());
    // The three refusals, with three vertices left: a list that is no multiple of 3, an index
    // equal to the vertex count, and four normals for three vertices.
    EXPECT_THROW(mesh.setTriangles(std::vector<uint32_t>{0, 1}), std::invalid_argument);
    EXPECT_THROW(mesh.setTriangles(std::vector<uint32_t>{0, 1, 3}), std::invalid_argument);
    EXPECT_THROW(mesh.setNormals(quad), std::invalid_argument);
}

} // namespace
