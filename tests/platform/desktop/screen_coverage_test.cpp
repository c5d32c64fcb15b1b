// What a screenshot shows where: meshes in front hide those behind, a mesh that runs under the
// camera is still seen, and the UI hides the world under it.

#include "engine/platform/desktop/screen_coverage.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

using engine::ScreenCoverage;

constexpr glm::ivec2 kImage{320, 180};

// A camera 1 unit above the ground at z = -10, looking down +z.
glm::mat4 viewProjection() {
    const glm::mat4 projection =
        glm::perspective(glm::radians(60.0f), 320.0f / 180.0f, 0.3f, 1000.0f);
    return projection * glm::lookAt(glm::vec3(0, 1, -10), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
}

glm::mat4 placed(glm::vec3 position, glm::vec3 scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
}

bool inside(glm::ivec2 p, const glm::vec4& box) {
    return p.x >= box.x && p.x <= box.x + box.z && p.y >= box.y && p.y <= box.y + box.w;
}

struct Scene {
    std::unique_ptr<engine::Mesh> box = engine::makeBuiltinMesh("box");
    // A small box in front of a wide wall: the wall shows round it.
    glm::mat4 nearBox = viewProjection() * placed({0, 1, -5}, {1, 1, 1});
    glm::mat4 wall = viewProjection() * placed({0, 1, 0}, {6, 3, 1});
};

TEST(ScreenCoverage, ANearerMeshHidesWhatIsBehindItAndEachSampleIsOnWhatShows) {
    Scene s;
    ScreenCoverage alone(kImage, 4);
    alone.drawMesh(0, *s.box, s.wall);
    const auto wallAlone = alone.seen(1)[0];
    ASSERT_TRUE(wallAlone);

    // Drawn in either order, the same object wins each cell.
    for (const bool wallFirst : {true, false}) {
        SCOPED_TRACE(wallFirst ? "wall first" : "box first");
        ScreenCoverage c(kImage, 4);
        if (wallFirst) {
            c.drawMesh(1, *s.box, s.wall);
        }
        c.drawMesh(0, *s.box, s.nearBox);
        if (!wallFirst) {
            c.drawMesh(1, *s.box, s.wall);
        }
        const auto seen = c.seen(2);
        ASSERT_TRUE(seen[0] && seen[1]);
        const auto nearBox = engine::projectedBox(s.box->bounds(), s.nearBox, kImage);
        ASSERT_TRUE(nearBox);
        EXPECT_TRUE(inside(seen[0]->sample, *nearBox));
        EXPECT_FALSE(inside(seen[1]->sample, *nearBox))
            << "the wall's sample is not behind the box";
        EXPECT_NEAR(seen[1]->pixels, wallAlone->pixels - seen[0]->pixels, 16 * 8);
    }
}

TEST(ScreenCoverage, AMeshRunningUnderTheCameraIsSeenAndOneBehindItIsNot) {
    const auto plane = engine::makeBuiltinMesh("plane");
    const glm::mat4 road = viewProjection() * placed({0, 0, 0}, {4, 1, 100});
    const auto box = engine::projectedBox(plane->bounds(), road, kImage);
    ASSERT_TRUE(box) << "half of the road is behind the camera";
    EXPECT_FLOAT_EQ(box->y + box->w, 180.0f) << "it reaches the bottom of the image";
    EXPECT_LT(box->y, 95.0f) << "and, 60 units ahead, nearly the horizon";

    const auto cube = engine::makeBuiltinMesh("box");
    const glm::mat4 behind = viewProjection() * placed({0, 1, -20}, {1, 1, 1});
    EXPECT_FALSE(engine::projectedBox(cube->bounds(), behind, kImage));

    ScreenCoverage c(kImage, 4);
    c.drawMesh(0, *plane, road);
    c.drawMesh(1, *cube, behind);
    const auto seen = c.seen(2);
    ASSERT_TRUE(seen[0]);
    EXPECT_GT(seen[0]->sample.y, 90) << "below the horizon";
    EXPECT_FALSE(seen[1]);
}

TEST(ScreenCoverage, TheUiHidesTheWorldUnderIt) {
    Scene s;
    const auto nearBox = engine::projectedBox(s.box->bounds(), s.nearBox, kImage);
    ASSERT_TRUE(nearBox);
    ScreenCoverage c(kImage, 4);
    c.drawMesh(0, *s.box, s.nearBox);
    c.drawMesh(1, *s.box, s.wall);
    c.cover(*nearBox + glm::vec4(-2, -2, 4, 4));
    // A button over the wall's left half.
    c.cover({0, 0, 160, 180});
    const auto seen = c.seen(2);
    EXPECT_FALSE(seen[0]);
    ASSERT_TRUE(seen[1]);
    EXPECT_GE(seen[1]->sample.x, 160);
}

} // namespace
