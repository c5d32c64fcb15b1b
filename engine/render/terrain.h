#pragma once
// A height-field ground: a grid of `size` world units (x by z) centred on its object, one vertex
// every `cellSize` units, filling the generated mesh of the mesh renderer on its own object, built
// when it starts (on the CPU, so headless runs build it the same). Its height is rolling hills
// up to `hillHeight`, about `hillSpacing` apart, from `seed`; along every path in `paths` the
// ground lies at the path's own height for `pathWidth` across (plus one cell's diagonal, so no
// triangle pokes through a road between two vertices), rising back to the hills over `shoulder`
// units, so roads run through the hills and meet the ground cleanly at their ends. A material
// with shader "terrain" colours it by height and slope (see the desktop backend). It has no
// collider: nothing in the game stands on the ground by physics.

#include "engine/path/path_container.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class KindRegistry;

class Terrain : public Component {
public:
    static constexpr int kMaxCellsPerSide = 1024;

    static void describe(KindRegistry& registry);

    glm::vec2 size{400.0f, 400.0f};
    float cellSize = 10.0f;
    float hillHeight = 20.0f;
    float hillSpacing = 160.0f;
    int seed = 1;
    std::vector<Ref<PathContainer>> paths;
    float pathWidth = 12.0f;
    float shoulder = 30.0f;

    // Builds the grid now from the fields as they stand.
    void rebuild();
    // The ground's height at world point (x, z), inside the grid or outside it, with the paths
    // as they were at the last build (the hills alone before the first).
    float heightAt(float x, float z) const;
    // Vertices a side of the grid built last (0 when it is empty).
    glm::ivec2 vertexCounts() const { return built_; }

    void onStart() override;

private:
    struct PathPoints {
        std::vector<glm::vec3> points;
        glm::vec2 min;
        glm::vec2 max;
    };

    // One line naming the field; empty when the fields can build a grid.
    std::string problem() const;
    void samplePaths();
    float hillsAt(float x, float z) const;

    std::vector<PathPoints> pathPoints_;
    glm::ivec2 built_{0};
    float flatRadius_ = 0.0f;
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec2> uvs_;
    std::vector<uint32_t> triangles_;
};

} // namespace engine
