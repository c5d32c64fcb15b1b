#pragma once
// Which object shows where in an image, for the screenshot's trace line: the meshes' triangles
// are rasterised on the CPU, with depth, into a grid of cells a few pixels wide, and rectangles
// drawn over the world (the UI) hide what is under them. Each object then has the number of
// pixels it shows and one pixel well inside what shows of it, where a tool or a test can read its
// colour without landing on an edge or on whatever stands in front of it.
//
// Images are measured in pixels from their top-left corner; `viewProjection` matrices map to
// OpenGL's clip space, so what lies nearer than the near plane or beyond the far plane is cut off
// as the GPU does.

#include "engine/render/mesh.h"

#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace engine {

// The box, on an image of `size` pixels, of the local-space `bounds` seen through `toClip`; the
// part nearer than the near plane is cut off. Nothing when no part is in front of the camera or
// on the image. x, y, width, height.
std::optional<glm::vec4> projectedBox(const Bounds& bounds, const glm::mat4& toClip,
                                      glm::ivec2 size);

class ScreenCoverage {
public:
    struct Seen {
        int pixels = 0;
        glm::ivec2 sample{0};
    };

    // `cellPixels` trades precision for time; 4 keeps a 1280 x 720 image under 60,000 cells.
    ScreenCoverage(glm::ivec2 imageSize, int cellPixels);

    // Object `id` (0 or more) drawn with `toClip` (projection x view x model).
    void drawMesh(int id, const Mesh& mesh, const glm::mat4& toClip);
    // Nothing of the world shows in this box (x, y, width, height in pixels).
    void cover(const glm::vec4& box);
    // What shows of each of the objects 0 .. count - 1; nothing for one hidden or off the image.
    std::vector<std::optional<Seen>> seen(int count) const;

private:
    struct Corner {
        glm::dvec2 at;
        double depth;
    };
    void drawTriangle(int id, const glm::vec4* clip);
    void fill(int id, const Corner& a, const Corner& b, const Corner& c);
    int idAt(int x, int y) const;
    int interior(int x, int y, int id) const;

    glm::ivec2 image_;
    int cell_;
    glm::ivec2 grid_;
    std::vector<int> ids_;
    std::vector<float> depth_;
};

} // namespace engine
