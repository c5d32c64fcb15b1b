// How many objects one scene or template file may expand to: counted as it is read, before any
// template is copied, and a file past the limit is one line naming its chain of templates.

#include "engine/data/object_template.h"
#include "engine/data/scene_reader.h"
#include "tests/support/runtime_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing::ElementsAre;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

constexpr int kFanDepth = 30;

class Spawner : public Component {
public:
    AssetRef<ObjectTemplate> spawn;
};

// Templates Fan0 ... Fan30, each but the last placing the next twice: Fan0 expands to 2^31 - 1
// objects, FanK to 2^(31 - K) - 1.
class SceneExpansion : public testing::Test {
protected:
    SceneExpansion() : fixture(dir.path()) {
        fixture.kinds.add<Spawner>("Spawner").field("spawn", &Spawner::spawn);
        dir.write("build.json", R"({ "scenes": [] })");
        for (int k = 0; k < kFanDepth; ++k) {
            const std::string next = "@template/Fan" + std::to_string(k + 1);
            dir.write("templates/Fan" + std::to_string(k) + ".json",
                      R"({ "name": "Fan", "children": [ { "template": ")" + next +
                          R"(" }, { "template": ")" + next + R"(" } ] })");
        }
        dir.write("templates/Fan" + std::to_string(kFanDepth) + ".json", R"({ "name": "Leaf" })");
    }

    static size_t fanObjects(int k) { return (size_t{1} << (kFanDepth + 1 - k)) - 1; }

    // "@template/Fan0 > ... > @template/FanN": from the top of the fan down to the template
    // whose second copy takes the first template past the limit.
    static std::string fanChain(int from) {
        int past = kFanDepth;
        while (fanObjects(past) <= kMaxSceneObjects) {
            --past;
        }
        std::string chain;
        for (int k = from; k <= past + 1; ++k) {
            chain +=
                (chain.empty() ? "" : " > ") + std::string("@template/Fan") + std::to_string(k);
        }
        return chain;
    }

    std::unique_ptr<SceneDesc> read(const std::string& name, const std::string& text,
                                    std::vector<std::string>& errors) {
        return readSceneFile(dir.write("scenes/" + name + ".json", text), name,
                             fixture.rt().kinds(), fixture.rt().assets(), errors);
    }

    std::string file(const std::string& relative) const { return (dir.path() / relative).string(); }

    TempDir dir;
    RuntimeFixture fixture;
};

const std::string kLimit = std::to_string(kMaxSceneObjects);

TEST_F(SceneExpansion, AFanOfTemplatesIsOneLineNamingItsChainAndHoldsNoMoreThanTheLimit) {
    std::vector<std::string> errors;
    EXPECT_EQ(read("Fan", R"({ "objects": [ { "template": "@template/Fan0" } ] })", errors),
              nullptr);
    EXPECT_THAT(errors, ElementsAre(file("scenes/Fan.json") + ": scene Fan: expands past " +
                                    kLimit + " objects through " + fanChain(0)));
    // The templates past the limit were kept as such, not logged one by one.
    EXPECT_FALSE(fixture.logs().contains("Fan"));
}

TEST_F(SceneExpansion, EachWayPastTheLimitIsNamed) {
    struct Case {
        const char* name;
        std::string objects;
        std::string line;
    };
    std::string plain;
    for (size_t i = 0; i <= kMaxSceneObjects; ++i) {
        plain += i == 0 ? "{}" : ",{}";
    }
    // The largest template of the fan that fits, placed twice: its second copy goes past.
    int fits = 0;
    while (fanObjects(fits) > kMaxSceneObjects) {
        ++fits;
    }
    const std::string big = "@template/Fan" + std::to_string(fits);
    const Case cases[] = {
        {"Plain", plain, ": scene Plain: expands past " + kLimit + " objects"},
        {"Twice", R"({ "template": ")" + big + R"(" }, { "template": ")" + big + R"(" })",
         ": scene Twice: expands past " + kLimit + " objects through " + big},
        {"Nested", R"({ "name": "Outer", "children": [ { "template": "@template/Fan1" } ] })",
         ": scene Nested: expands past " + kLimit + " objects through " + fanChain(1)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_EQ(read(c.name, "{ \"objects\": [" + c.objects + "] }", errors), nullptr);
        EXPECT_THAT(errors, ElementsAre(file("scenes/" + std::string(c.name) + ".json") + c.line));
    }
}

TEST_F(SceneExpansion, AFanWithinTheLimitLoadsWithEveryObject) {
    std::vector<std::string> errors;
    const auto desc =
        read("Small", R"({ "objects": [ { "template": "@template/Fan20" } ] })", errors);
    ASSERT_NE(desc, nullptr) << errors.front();
    EXPECT_EQ(desc->objectCount, fanObjects(20));
}

TEST_F(SceneExpansion, ATemplatePastTheLimitIsReportedInItsOwnFileAndWhereAFieldNamesIt) {
    std::vector<std::string> errors;
    EXPECT_EQ(readTemplateFile(dir.path() / "templates/Fan0.json", fixture.rt().kinds(),
                               fixture.rt().assets(), errors),
              nullptr);
    EXPECT_EQ(read("Field", R"({ "objects": [
  { "name": "S", "components": [ { "kind": "Spawner", "spawn": "@template/Fan0" } ] } ] })",
                   errors),
              nullptr);
    EXPECT_THAT(errors, ElementsAre(file("templates/Fan0.json") + ": template Fan0: expands past " +
                                        kLimit + " objects through " + fanChain(1),
                                    file("scenes/Field.json") +
                                        ":2: S: Spawner.spawn: template \"Fan0\" expands past " +
                                        kLimit + " objects through " + fanChain(1)));
    // Nothing can be copied from it at run time either.
    EXPECT_EQ(fixture.rt().assets().find<ObjectTemplate>("Fan0"), nullptr);
}

TEST_F(SceneExpansion, TheRuntimeRefusesTheSceneAndStaysWhereItWas) {
    const auto scene =
        dir.write("scenes/Fan.json", R"({ "objects": [ { "template": "@template/Fan0" } ] })");
    EXPECT_FALSE(fixture.rt().model<engine::SceneFileLoader>().loadFileNow(scene));
    EXPECT_TRUE(fixture.logs().contains(scene.string() + ": scene Fan: expands past " + kLimit +
                                        " objects through " + fanChain(0)));
    EXPECT_EQ(fixture.rt().activeScene().roots().size(), 0U);
}

} // namespace
