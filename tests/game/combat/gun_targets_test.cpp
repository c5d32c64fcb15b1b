// The runtime's list of gun targets, kept by the targets themselves: it must name exactly the
// targets that a search of the scene would find (created and not yet destroyed), whatever comes
// and goes.

#include "game/combat/Shootable.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class Dummy : public game::ShootableComponent {
public:
    bool targetAlive() const override { return true; }
    float& targetHealth() override { return health; }
    void Die() override {}
    float health = 100.0f;
};

class GunTargetsTest : public testing::Test {
protected:
    GunTargetsTest() { f.kinds.add<Dummy>("Dummy"); }

    engine::Runtime& rt() { return f.rt(); }
    std::vector<game::ShootableComponent*> listed() { return game::gunTargets(rt()).targets; }
    uint64_t version() { return game::gunTargets(rt()).version; }

    // A target on an object made inactive, with a child carrying another.
    Dummy& targetWithChild(const char* name, Dummy*& child) {
        engine::SceneObject& o = rt().createObject(name);
        o.setActive(false);
        engine::SceneObject& below = rt().createObject("Below", &o);
        child = &below.add<Dummy>();
        return o.add<Dummy>();
    }

    testing_support::RuntimeFixture f;
};

TEST_F(GunTargetsTest, ListsTargetsFromTheirCreationToTheirDestruction) {
    Dummy* firstChild = nullptr;
    Dummy* secondChild = nullptr;
    Dummy& first = targetWithChild("First", firstChild);
    Dummy& second = targetWithChild("Second", secondChild);
    EXPECT_TRUE(listed().empty()) << "never active, so not created";

    const uint64_t before = version();
    second.object().setActive(true);
    first.object().setActive(true);
    using List = std::vector<game::ShootableComponent*>;
    EXPECT_EQ(listed(), (List{&second, secondChild, &first, firstChild})) << "in creation order";
    EXPECT_NE(version(), before);

    // Switched off, a target stays listed: whoever aims looks at its object's state.
    const uint64_t listedVersion = version();
    first.object().setActive(false);
    first.object().setActive(true);
    EXPECT_EQ(version(), listedVersion);

    rt().destroy(*secondChild);
    rt().destroy(first.object());
    f.frame();
    EXPECT_EQ(listed(), (List{&second}));
    EXPECT_NE(version(), listedVersion);

    engine::SceneObject& copy = rt().instantiate(second.object(), {}, {});
    EXPECT_EQ(listed(), (List{&second, copy.get<Dummy>()}));
}

TEST_F(GunTargetsTest, AnUnloadedSceneTakesItsTargetsWithIt) {
    Dummy* child = nullptr;
    targetWithChild("Target", child).object().setActive(true);
    ASSERT_EQ(listed().size(), 2U);
    const testing_support::TempDir dir;
    ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(
        dir.write("Empty.json", R"({"objects": []})")));
    EXPECT_TRUE(listed().empty());
}

} // namespace
