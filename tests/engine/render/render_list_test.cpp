// The render model's list of mesh renderers: a renderer is listed once while it is enabled on an
// active object; one that leaves gives its place to the last, so the order stays the one the
// model has always drawn in.

#include "tests/engine/render/render_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;
using testing::ElementsAre;

namespace {

TEST(RenderList, ARendererThatLeavesGivesItsPlaceToTheLastAndComesBackAtTheEnd) {
    RenderFixture r;
    r.camera();
    std::vector<MeshRenderer*> boxes;
    for (const char* name : {"0", "1", "2", "3", "4"}) {
        boxes.push_back(&r.box(name));
    }
    r.f.frame();
    EXPECT_THAT(r.drawn(), ElementsAre("0", "1", "2", "3", "4"));

    boxes[1]->setEnabled(false);
    boxes[3]->object().setActive(false);
    boxes[1]->setEnabled(true);
    // Turned off twice and on once: listed once.
    boxes[2]->setEnabled(false);
    boxes[2]->setEnabled(false);
    boxes[2]->setEnabled(true);
    r.f.frame();
    EXPECT_THAT(r.drawn(), ElementsAre("0", "4", "1", "2"));

    r.rt().destroy(boxes[0]->object());
    r.f.frame();
    r.f.frame();
    EXPECT_THAT(r.drawn(), ElementsAre("2", "4", "1"));
}

} // namespace
