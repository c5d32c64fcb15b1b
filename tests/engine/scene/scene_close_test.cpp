// Closing a scene: its roots go one by one in their order, each with its children, and the
// callbacks of each see the roots still to go, as a scene's list of roots shows them.

#include "tests/support/runtime_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

namespace {

std::string rootNames(const Scene& scene) {
    std::string names;
    for (const SceneObject* root : scene.roots()) {
        names += (names.empty() ? "" : " ") + root->name();
    }
    return names;
}

// Notes, as it is destroyed, its object's name and the roots its scene still lists.
class RootWatcher : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void onDestroy() override {
        journal->push_back(object().name() + ": " + rootNames(*object().scene()));
    }
};

class SceneClose : public testing::Test {
protected:
    SceneClose() { f.kinds.add<RootWatcher>("RootWatcher"); }

    SceneObject& root(const std::string& name) {
        SceneObject& o = f.rt().createObject(name);
        o.add<RootWatcher>().journal = &journal;
        return o;
    }

    std::vector<std::string> journal;
    TempDir dir;
    RuntimeFixture f;
};

TEST_F(SceneClose, RootsGoInOrderAndEachSeesTheRootsStillToGo) {
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'j'; ++c) {
        names.emplace_back(1, c);
        root(names.back());
    }
    f.frame();
    // Taken at run time from the front and from the middle, then one more made.
    f.rt().destroy(*f.rt().activeScene().roots()[0]);
    f.rt().destroy(*f.rt().activeScene().roots()[3]);
    f.frame();
    root("k");
    EXPECT_EQ(rootNames(f.rt().activeScene()), "b c e f g h i j k");
    journal.clear();

    ASSERT_TRUE(f.rt().model<engine::SceneFileLoader>().loadFileNow(
        dir.write("Next.json", R"({ "objects": [] })")));

    std::vector<std::string> expected;
    const std::vector<std::string> left = {"b", "c", "e", "f", "g", "h", "i", "j", "k"};
    for (size_t i = 0; i < left.size(); ++i) {
        std::string rest;
        for (size_t j = i; j < left.size(); ++j) {
            rest += (j == i ? "" : " ") + left[j];
        }
        expected.push_back(left[i] + ": " + rest);
    }
    EXPECT_THAT(journal, ElementsAreArray(expected));
    EXPECT_TRUE(f.rt().activeScene().roots().empty());
}

TEST_F(SceneClose, ARootThatBecomesAChildAndBackKeepsTheOrderOfTheRest) {
    SceneObject& a = root("a");
    root("b");
    SceneObject& c = root("c");
    c.setParent(&a);
    EXPECT_EQ(rootNames(f.rt().activeScene()), "a b");
    c.setParent(nullptr);
    EXPECT_EQ(rootNames(f.rt().activeScene()), "a b c");
    f.rt().destroy(a);
    f.frame();
    EXPECT_THAT(journal, ElementsAre("a: a b c"));
    EXPECT_EQ(rootNames(f.rt().activeScene()), "b c");
}

} // namespace
