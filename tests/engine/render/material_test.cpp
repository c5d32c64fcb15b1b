// Materials: files, shared materials and the private copy a renderer takes of its material.

#include "tests/engine/render/render_fixture.h"

#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;
using testing_support::TempDir;

namespace {

// Loads materials from JSON files in a temporary directory and checks how renderers share them.
// Three renderers in the Harbour scene refer to one Water asset, and a renderer draws with that
// asset until its material() is called, which gives it a private copy to draw with from then on.
// Tests compare addresses to tell shared from copied, and values to see which edits reach whom.
// Those that use the scene must load it before looking up a renderer. The later tests break
// material files on purpose and check the log and the refused load.
class MaterialTest : public testing::Test {
protected:
    MaterialTest() : r(dir.path()) {
        dir.write("build.json", R"({"scenes": ["Harbour"]})");
        dir.write("materials/Water.json", R"({
            "shader": "water", "passes": 2, "texture": "waves", "textureScale": [2, 2],
            "colour": "#336699", "floats": {"_Speed": 0.5}, "vectors": {"_Flow": [1, 0]}
        })");
        dir.write("materials/Sand.json", R"({"colour": [0.9, 0.8, 0.5]})");
        dir.write("scenes/Harbour.json", R"({"objects": [
            {"id": "lake", "name": "Lake", "components": [
                {"kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Water"}]},
            {"id": "river", "name": "River", "components": [
                {"kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Water"}]},
            {"id": "sea", "name": "Sea", "components": [
                {"kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Water"}]}
        ]})");
    }
    // Dereferences both lookups, so the id must be one from the Harbour scene and the scene must
    // already be loaded.
    MeshRenderer& renderer(const char* id) { return *r.rt().findById(id)->get<MeshRenderer>(); }
    // The shared asset itself, returned by reference so that tests can compare its address with
    // what a renderer draws.
    const Material& water() { return *r.rt().assets().find<Material>("Water"); }

    // Declared before the fixture below because members are built in this order and the fixture is
    // given its path. It is also destroyed after it.
    TempDir dir;
    RenderFixture r;
};

TEST_F(MaterialTest, AMaterialFileGivesEveryValueItSets) {
    const Material* m = r.rt().assets().find<Material>("Water");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "Water");
    EXPECT_EQ(m->shader(), "water");
    EXPECT_EQ(m->passes(), 2);
    EXPECT_EQ(m->texture(), "waves");
    // The file gives a scale but no offset, so the offset stays at zero.
    EXPECT_EQ(m->textureOffset(), glm::vec2(0.0f));
    EXPECT_EQ(m->textureScale(), glm::vec2(2.0f));
    // The middle pair of #336699 is 0x66, which is 102 of 255 or 0.4.
    EXPECT_NEAR(m->colour().g, 0x66 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(m->getFloat("_Speed"), 0.5f);
    // The file gives two numbers, and the missing ones are filled with zero.
    EXPECT_EQ(m->getVector("_Flow"), glm::vec4(1, 0, 0, 0));
    // An unset float reads as 0, so only hasFloat can tell it from one that was set to 0.
    EXPECT_FALSE(m->hasFloat("_Missing"));
    EXPECT_EQ(m->getFloat("_Missing"), 0.0f);

    const Material* sand = r.rt().assets().find<Material>("Sand");
    ASSERT_NE(sand, nullptr);
    // The Sand file sets a colour alone. The shader and pass count fall back to their defaults,
    // and a colour of three numbers gets an alpha of 1.
    EXPECT_EQ(sand->shader(), "standard");
    EXPECT_EQ(sand->passes(), 1);
    EXPECT_EQ(sand->colour(), (Colour{0.9f, 0.8f, 0.5f, 1.0f}));
    EXPECT_EQ(r.rt().assets().find<Material>("Nowhere"), nullptr);
}

TEST_F(MaterialTest, APrivateCopyLeavesTheSharedMaterialAndItsOtherUsersAsTheyWere) {
    ASSERT_TRUE(r.rt().model<engine::SceneFileLoader>().loadNow("Harbour"));
    MeshRenderer& lake = renderer("lake");
    MeshRenderer& river = renderer("river");
    // Checked before material() is called, since that call is what makes the copy.
    ASSERT_EQ(lake.drawnMaterial(), &water());

    Material& own = lake.material();
    own.setTextureOffset({0.0f, 0.75f});
    own.setFloat("_Speed", 3.0f);

    EXPECT_EQ(&lake.material(), &own) << "the copy is made once";
    EXPECT_EQ(lake.drawnMaterial(), &own);
    // The renderer still remembers the shared asset while it draws with its own copy.
    EXPECT_EQ(lake.sharedMaterial().get(), &water());
    EXPECT_EQ(own.texture(), "waves") << "the copy starts from the shared values";
    EXPECT_EQ(own.passes(), 2);

    // The writes went to the copy: the asset keeps the file's values, and the river, which has no
    // copy, still draws with the asset.
    EXPECT_EQ(water().textureOffset(), glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(water().getFloat("_Speed"), 0.5f);
    EXPECT_FALSE(river.hasOwnMaterial());
    EXPECT_EQ(river.drawnMaterial(), &water());
    EXPECT_EQ(river.drawnMaterial()->textureOffset(), glm::vec2(0.0f));
}

TEST_F(MaterialTest, AChangeToTheSharedMaterialShowsOnEveryRendererWithoutACopy) {
    ASSERT_TRUE(r.rt().model<engine::SceneFileLoader>().loadNow("Harbour"));
    // The sea takes its copy before the shared edit. That edit must then pass it by, leaving its
    // own offset of 0.25.
    renderer("sea").material().setTextureOffset({0.0f, 0.25f});

    // Reached through the lake's reference, but it changes the one asset, so the river shows the
    // new offset too.
    editShared(renderer("lake").sharedMaterial()).setTextureOffset({0.0f, 0.5f});

    EXPECT_EQ(renderer("lake").drawnMaterial()->textureOffset(), glm::vec2(0.0f, 0.5f));
    EXPECT_EQ(renderer("river").drawnMaterial()->textureOffset(), glm::vec2(0.0f, 0.5f));
    EXPECT_EQ(renderer("sea").drawnMaterial()->textureOffset(), glm::vec2(0.0f, 0.25f));
}

TEST_F(MaterialTest, ANewSharedMaterialReplacesThePrivateCopy) {
    ASSERT_TRUE(r.rt().model<engine::SceneFileLoader>().loadNow("Harbour"));
    MeshRenderer& lake = renderer("lake");
    lake.material().setColour({1, 0, 0, 1});

    // The lake has a red private copy at this point. Setting a shared material drops it, or the
    // lake would go on drawing the old one.
    lake.setSharedMaterial(AssetRef<Material>(r.rt().assets().find<Material>("Sand")));

    // Has to be asked before material() is called below, as that makes a fresh copy, this time
    // from Sand.
    EXPECT_FALSE(lake.hasOwnMaterial());
    EXPECT_EQ(lake.drawnMaterial()->name(), "Sand");
    EXPECT_EQ(lake.material().name(), "Sand (copy)");
}

TEST_F(MaterialTest, ACopiedObjectSharesTheAssetNotThePrivateCopy) {
    ASSERT_TRUE(r.rt().model<engine::SceneFileLoader>().loadNow("Harbour"));
    MeshRenderer& lake = renderer("lake");
    lake.material().setTextureOffset({0.0f, 0.5f});

    // Copied while the lake has a private material. The new object takes the reference to the
    // asset, so it shows Water as the file has it and not the lake's offset.
    SceneObject& copy = r.rt().instantiate(lake.object(), {}, glm::quat(1, 0, 0, 0));

    const MeshRenderer& copied = *copy.get<MeshRenderer>();
    EXPECT_FALSE(copied.hasOwnMaterial());
    EXPECT_EQ(copied.drawnMaterial(), &water());
    EXPECT_EQ(copied.drawnMesh(), lake.drawnMesh());
}

TEST_F(MaterialTest, AMaterialMadeInCodeIsSharedAndANewOneOfTheSameNameKeepsItsReferences) {
    Material road("Road");
    road.setTexture("asphalt");
    const AssetRef<Material> first = r.render().addMaterial(road);
    EXPECT_EQ(r.rt().assets().find<Material>("Road"), first.get());

    road.setTexture("gravel");
    // Adding a material under a name already in use updates the existing asset. The earlier
    // reference stays equal to the new one and shows the new texture.
    const AssetRef<Material> second = r.render().addMaterial(road);

    EXPECT_EQ(second, first);
    EXPECT_EQ(first->texture(), "gravel");
}

// A material file with a problem, the line it is on, and what the error says.
struct BadMaterial {
    const char* text;
    // Counted from 1, and matched together with the file name.
    int line;
    const char* says;
};

class BadMaterialTest : public testing::TestWithParam<BadMaterial> {};

// The file is broken before the fixture is built on the directory. The lookup must then give null,
// and the whole log must hold a single line, so one problem may not be reported twice.
TEST_P(BadMaterialTest, IsOneLineNamingTheFileTheLineAndTheFieldAndNoAsset) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": []})");
    dir.write("materials/Bad.json", GetParam().text);
    RenderFixture r(dir.path());

    EXPECT_EQ(r.rt().assets().find<Material>("Bad"), nullptr);

    const auto& lines = r.f.logs().lines();
    ASSERT_EQ(lines.size(), 1U);
    const std::string where = "Bad.json:" + std::to_string(GetParam().line) + ": ";
    EXPECT_NE(lines[0].text.find(where), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(GetParam().says), std::string::npos) << lines[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    MaterialFiles, BadMaterialTest,
    testing::Values(
        BadMaterial{"{\n\"passes\": 0}", 2, "passes: expected a whole number of passes"},
        BadMaterial{"{\n\"passes\": 1.5}", 2, "passes: expected a whole number of passes"},
        BadMaterial{"{\"shader\": \"x\",\n\"colour\": \"red\"}", 2, "colour: expected a colour"},
        BadMaterial{"{\n\"textureOffset\": [1]}", 2, "textureOffset: expected a vector [x, y]"},
        BadMaterial{"{\"floats\": {\n\"_A\": \"x\"}}", 2,
                    "floats._A: expected a number, found a string"},
        BadMaterial{"{\"vectors\": {\n\"_V\": [1]}}", 2, "vectors._V: expected a vector of 2 to 4"},
        BadMaterial{"{\n\"shinyness\": 1}", 2, "shinyness: unknown key"},
        BadMaterial{"[1]", 1, "expected an object"}, BadMaterial{"{\n\"passes\": 2,,}", 2, ""}));

TEST(MaterialReferences, ASceneNamingABadMaterialDoesNotLoadAndTheMaterialsLineSaysWhy) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": ["Pond"]})");
    dir.write("materials/Mud.json", "{\"passes\": -1}");
    dir.write("scenes/Pond.json", R"({"objects": [{"id": "pond", "name": "Pond", "components": [
        {"kind": "MeshRenderer", "mesh": "@mesh/plane", "material": "@material/Mud"}]}]})");
    RenderFixture r(dir.path());

    // A reference to a material that did not load stops the whole scene, instead of leaving the
    // pond without one.
    EXPECT_FALSE(r.rt().model<engine::SceneFileLoader>().loadNow("Pond"));

    // Two messages are expected: the cause, in the material's own file, and the reference that
    // could not be met because of it.
    EXPECT_TRUE(r.f.logs().contains("Mud.json:1: passes: expected a whole number"));
    EXPECT_TRUE(r.f.logs().contains("no material asset \"Mud\""));
}

} // namespace
