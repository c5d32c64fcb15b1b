/*
 * Finds which object shows in each cell of a coarse grid over an image, and measures projected
 * boxes. drawMesh() takes triangles to clip space, drawTriangle() cuts them at the near and far
 * planes and splits what is left into triangles, and fill() writes ids_ and depth_, which hold one
 * entry per cell. cover() blanks cells with a depth that no triangle can beat. seen() reads the
 * grid, so it reports what was drawn and covered before the call. projectedBox() uses no grid and
 * shares only the conversion to pixels.
 */
#include "engine/platform/desktop/screen_coverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// How far inside what shows of an object a sample is looked for, in cells.
constexpr int kMargin = 2;

// Distance in front of the near plane (OpenGL clip space: z >= -w).
double nearSide(const glm::dvec4& p) {
    // Zero on the plane and linear along an edge, which is what lets clipPolygon() find the
    // crossing from the two end values.
    return p.z + p.w;
}

double farSide(const glm::dvec4& p) {
    return p.w - p.z;
}

// `out` gets the part of the polygon `in` where `side` is not negative; it has room for one point
// more than `in`.
template <class Side>
size_t clipPolygon(const glm::dvec4* in, size_t count, glm::dvec4* out, Side side) {
    // Each edge gives its start when that is inside, then the crossing when its ends lie on
    // different sides. With da = 1 and db = -3 the crossing is a quarter of the way along. The
    // divisor cannot be zero there, since just one of the two is negative.
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const glm::dvec4& a = in[i];
        const glm::dvec4& b = in[(i + 1) % count];
        const double da = side(a);
        const double db = side(b);
        if (da >= 0.0) {
            out[n++] = a;
        }
        if ((da >= 0.0) != (db >= 0.0)) {
            out[n++] = a + (b - a) * (da / (da - db));
        }
    }
    return n;
}

// Y runs up in device coordinates and down in the image, so it is flipped: with a size of 100 x
// 100, (0, 0.5) lands at (50, 25). Callers check that w is above zero first. The result is in the
// units of `size`, and drawTriangle() passes cells.
glm::dvec2 toPixels(const glm::dvec4& clip, glm::dvec2 size) {
    const glm::dvec2 ndc = glm::dvec2(clip) / clip.w;
    return {(ndc.x + 1.0) * 0.5 * size.x, (1.0 - ndc.y) * 0.5 * size.y};
}

} // namespace

std::optional<glm::vec4> projectedBox(const Bounds& bounds, const glm::mat4& toClip,
                                      glm::ivec2 size) {
    std::array<glm::dvec4, 8> corners;
    // The three bits of i choose min or max in x, y and z, so corner 5 is (max.x, min.y, max.z).
    // Corners whose numbers differ in one bit share an edge, which the loop over edges below
    // relies on.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 p((i & 1) != 0 ? bounds.max.x : bounds.min.x,
                          (i & 2) != 0 ? bounds.max.y : bounds.min.y,
                          (i & 4) != 0 ? bounds.max.z : bounds.min.z);
        corners[static_cast<size_t>(i)] = glm::dvec4(toClip * glm::vec4(p, 1.0f));
    }
    const glm::dvec2 image(size);
    glm::dvec2 lo(std::numeric_limits<double>::max());
    glm::dvec2 hi(std::numeric_limits<double>::lowest());
    bool any = false;
    const auto add = [&](const glm::dvec4& clip) {
        const glm::dvec2 p = toPixels(clip, image);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        any = true;
    };
    // The corners in front of the near plane, and where the box's edges cross it.
    for (int i = 0; i < 8; ++i) {
        const glm::dvec4& a = corners[static_cast<size_t>(i)];
        // A point can pass the near test with a negative w (z = 3, w = -1), and dividing by that w
        // would mirror it to the wrong side of the image.
        if (nearSide(a) >= 0.0 && a.w > 0.0) {
            add(a);
        }
        for (const int bit : {1, 2, 4}) {
            // An edge is taken only from the end whose bit is clear, so each one is cut once.
            if ((i & bit) != 0) {
                continue;
            }
            const glm::dvec4& b = corners[static_cast<size_t>(i | bit)];
            const double da = nearSide(a);
            const double db = nearSide(b);
            if ((da >= 0.0) != (db >= 0.0)) {
                const glm::dvec4 crossing = a + (b - a) * (da / (da - db));
                if (crossing.w > 0.0) {
                    add(crossing);
                }
            }
        }
    }
    if (!any) {
        return std::nullopt;
    }
    // Cut to the image only after all points are in, as points off the image still stretch the
    // box. One that merely touches the border is left with no area and gives nothing.
    lo = glm::max(lo, glm::dvec2(0.0));
    hi = glm::min(hi, image);
    if (hi.x <= lo.x || hi.y <= lo.y) {
        return std::nullopt;
    }
    return glm::vec4(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// The grid is rounded up so that a partly filled last cell still exists: 10 pixels in cells of 4
// make 3 cells. The members are initialised in the order the class declares them, and each here
// builds on the ones before. An id of -1 means no object.
ScreenCoverage::ScreenCoverage(glm::ivec2 imageSize, int cellPixels)
    : image_(glm::max(imageSize, glm::ivec2(1))), cell_(std::max(cellPixels, 1)),
      grid_((image_ + cell_ - 1) / cell_),
      ids_(static_cast<size_t>(grid_.x) * static_cast<size_t>(grid_.y), -1),
      depth_(ids_.size(), std::numeric_limits<float>::infinity()) {}

void ScreenCoverage::drawMesh(int id, const Mesh& mesh, const glm::mat4& toClip) {
    const auto vertices = mesh.vertices();
    const auto triangles = mesh.triangles();
    std::array<glm::vec4, 3> clip;
    // Three indices make a triangle; one or two left over at the end are ignored.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (size_t k = 0; k < 3; ++k) {
            clip[k] = toClip * glm::vec4(vertices[triangles[t + k]], 1.0f);
        }
        drawTriangle(id, clip.data());
    }
}

void ScreenCoverage::drawTriangle(int id, const glm::vec4* clip) {
    std::array<glm::dvec4, 3> triangle{glm::dvec4(clip[0]), glm::dvec4(clip[1]),
                                       glm::dvec4(clip[2])};
    // Each plane can add one corner, so 3 become at most 4 after the near cut and 5 after the far
    // cut.
    std::array<glm::dvec4, 4> nearCut;
    std::array<glm::dvec4, 5> polygon;
    const size_t n = clipPolygon(triangle.data(), 3, nearCut.data(), nearSide);
    const size_t count = n < 3 ? 0 : clipPolygon(nearCut.data(), n, polygon.data(), farSide);
    // Past both planes w is at least |z|; a point with no w left is a degenerate triangle.
    if (count < 3 || std::any_of(polygon.begin(), polygon.begin() + static_cast<long>(count),
                                 [](const glm::dvec4& p) { return p.w <= 1e-9; })) {
        return;
    }
    // Not grid_, which is rounded up: 10 pixels in cells of 4 span 2.5 cells, and scaling to 3
    // would shift everything against the pixels.
    const glm::dvec2 cells = glm::dvec2(image_) / static_cast<double>(cell_);
    std::array<Corner, 5> corners;
    for (size_t i = 0; i < count; ++i) {
        // z / w changes linearly across the image, so fill() can blend it with plain weights.
        corners[i] = {toPixels(polygon[i], cells), polygon[i].z / polygon[i].w};
    }
    // The cut polygon is still convex, so a fan from corner 0 fills it: five corners give (0,1,2),
    // (0,2,3) and (0,3,4).
    for (size_t i = 1; i + 1 < count; ++i) {
        fill(id, corners[0], corners[i], corners[i + 1]);
    }
}

// Cells whose centres the triangle covers take its id where it is the nearest yet; both
// windings count, as nothing is culled when drawing.
void ScreenCoverage::fill(int id, const Corner& a, const Corner& b, const Corner& c) {
    // Twice the signed area of the triangle p, q, r; the sign tells on which side of the line p-q
    // the point r lies.
    const auto edge = [](glm::dvec2 p, glm::dvec2 q, glm::dvec2 r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double area = edge(a.at, b.at, c.at);
    if (!std::isfinite(area) || std::abs(area) < 1e-12) {
        return;
    }
    const glm::dvec2 lo = glm::min(a.at, glm::min(b.at, c.at));
    const glm::dvec2 hi = glm::max(a.at, glm::max(b.at, c.at));
    // Clamped before they become whole numbers: a corner cut at the near plane can lie far off.
    const auto column = [this](double v) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(grid_.x - 1)));
    };
    const auto row = [this](double v) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(grid_.y - 1)));
    };
    const int x0 = column(std::floor(lo.x));
    const int y0 = row(std::floor(lo.y));
    const int x1 = column(std::ceil(hi.x));
    const int y1 = row(std::ceil(hi.y));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::dvec2 p(x + 0.5, y + 0.5);
            // Dividing by the signed area makes the weights positive inside for either winding,
            // and they add up to 1. For a (0,0), b (4,0), c (0,4) the area term is 16, and the
            // cell centre (0.5, 0.5) gets 0.75, 0.125 and 0.125. A centre outside has a negative
            // weight, which also rejects border cells that were reached only through the clamping.
            const double wa = edge(b.at, c.at, p) / area;
            const double wb = edge(c.at, a.at, p) / area;
            const double wc = edge(a.at, b.at, p) / area;
            if (wa < 0.0 || wb < 0.0 || wc < 0.0) {
                continue;
            }
            const auto depth = static_cast<float>(wa * a.depth + wb * b.depth + wc * c.depth);
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(grid_.x) + static_cast<size_t>(x);
            // At equal depth the later triangle wins. Covered cells hold minus infinity, so they
            // stay covered whatever is drawn afterwards.
            if (depth <= depth_[i]) {
                depth_[i] = depth;
                ids_[i] = id;
            }
        }
    }
}

void ScreenCoverage::cover(const glm::vec4& box) {
    // The first cell whose centre is at or past `pixels`: with cells of 4, 2 gives cell 0 (centre
    // 2) and 3 gives cell 1 (centre 6). The upper limit is merely large enough for both axes; the
    // end cells are cut to the grid below.
    const auto cellOf = [this](float pixels) {
        const float cell = std::ceil(pixels / static_cast<float>(cell_) - 0.5f);
        return static_cast<int>(std::clamp(cell, 0.0f, static_cast<float>(grid_.x + grid_.y)));
    };
    // Cells whose centres lie in the box.
    const int x0 = cellOf(box.x);
    const int y0 = cellOf(box.y);
    const int x1 = std::min(grid_.x, cellOf(box.x + box.z));
    const int y1 = std::min(grid_.y, cellOf(box.y + box.w));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(grid_.x) + static_cast<size_t>(x);
            ids_[i] = -1;
            depth_[i] = -std::numeric_limits<float>::infinity();
        }
    }
}

int ScreenCoverage::idAt(int x, int y) const {
    // Outside the grid counts as no object, so interior() treats the image border like the edge of
    // an object.
    if (x < 0 || y < 0 || x >= grid_.x || y >= grid_.y) {
        return -1;
    }
    return ids_[static_cast<size_t>(y) * static_cast<size_t>(grid_.x) + static_cast<size_t>(x)];
}

// How many rings of cells round (x, y) show the same object, up to kMargin.
int ScreenCoverage::interior(int x, int y, int id) const {
    // Each ring is walked along its four sides at once. The middle of a 3 x 3 block of cells gives
    // 1, and the cells around it give 0.
    for (int r = 1; r <= kMargin; ++r) {
        for (int d = -r; d <= r; ++d) {
            if (idAt(x + d, y - r) != id || idAt(x + d, y + r) != id || idAt(x - r, y + d) != id ||
                idAt(x + r, y + d) != id) {
                return r - 1;
            }
        }
    }
    return kMargin;
}

// The sample is the cell deepest inside what shows of the object (up to kMargin), nearest the
// middle of what shows among those.
std::vector<std::optional<ScreenCoverage::Seen>> ScreenCoverage::seen(int count) const {
    // Ids at or above `count` are left out, and a negative count gives an empty result.
    const auto objects = static_cast<size_t>(std::max(count, 0));
    std::vector<int> cells(objects, 0);
    std::vector<glm::dvec2> sums(objects, glm::dvec2(0.0));
    for (int y = 0; y < grid_.y; ++y) {
        for (int x = 0; x < grid_.x; ++x) {
            const int id = idAt(x, y);
            if (id >= 0 && static_cast<size_t>(id) < objects) {
                ++cells[static_cast<size_t>(id)];
                sums[static_cast<size_t>(id)] += glm::dvec2(x, y);
            }
        }
    }
    struct Best {
        int depth = -1;
        double distance = 0.0;
        glm::ivec2 cell{0};
    };
    std::vector<Best> best(objects);
    for (int y = 0; y < grid_.y; ++y) {
        for (int x = 0; x < grid_.x; ++x) {
            const int id = idAt(x, y);
            if (id < 0 || static_cast<size_t>(id) >= objects) {
                continue;
            }
            const auto k = static_cast<size_t>(id);
            // Never divides by zero: the first pass has counted this very cell. The middle may
            // fall outside a ring or an L shape, so it only ranks the object's own cells and is
            // not the sample itself.
            const glm::dvec2 middle = sums[k] / static_cast<double>(cells[k]);
            const glm::dvec2 d = glm::dvec2(x, y) - middle;
            const double distance = glm::dot(d, d);
            const int depth = interior(x, y, id);
            Best& b = best[k];
            // Best starts at depth -1, so an object's first cell is accepted whatever its
            // distance.
            if (depth > b.depth || (depth == b.depth && distance < b.distance)) {
                b = {depth, distance, {x, y}};
            }
        }
    }
    std::vector<std::optional<Seen>> out(objects);
    for (size_t k = 0; k < objects; ++k) {
        if (cells[k] == 0) {
            continue;
        }
        // The middle of the cell, held inside the image because the last cell may stick out: cell
        // 2 of size 4 gives 10, which becomes 9 in an image 10 pixels wide.
        const glm::ivec2 pixel = glm::min(best[k].cell * cell_ + cell_ / 2, image_ - 1);
        out[k] = Seen{cells[k] * cell_ * cell_, pixel};
    }
    return out;
}

} // namespace engine
