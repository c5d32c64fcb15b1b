/*
 * Samples a curve through control points into a table of positions with running distances, then
 * answers distance queries from that table instead of the curve. The constructor fills the table
 * and gives each chord its facing. Queries pass through locate(), which brings the distance into
 * range and finds the chord and the fraction along it. The caller owns the cursor, so the spline
 * itself is not changed by a query. A chord needs two samples, so the queries deal with shorter
 * tables before calling locate().
 */
#include "engine/path/spline.h"

#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Samples per segment for the arc-length table: enough that the sampled length of a
// quarter-circle bend is within 0.01% of the true one.
constexpr int kSamplesPerSegment = 32;
// Samples a cursor walks on before a search takes over: a mover passes a sample or two a step.
constexpr int kLongestWalk = 4;

// Chords of length 1 and 9 give steps of 1 and 3. The lower limit keeps coincident points from
// giving equal knots, whose difference evaluate() divides by.
float knotStep(glm::vec3 a, glm::vec3 b) {
    // Centripetal parameterisation: the square root of the chord length.
    return std::max(std::sqrt(glm::length(b - a)), 1e-4f);
}

} // namespace

// closed_ reads the member points_, as the parameter has been moved from by then; this relies on
// points_ being declared before closed_. Fewer than three points stay open.
Spline::Spline(std::vector<glm::vec3> points, bool closed)
    : points_(std::move(points)), closed_(closed && points_.size() > 2) {
    if (points_.empty()) {
        return;
    }
    // Four points make 3 segments and 97 samples when open, 4 segments and 129 samples when
    // closed. A single point makes no segment and leaves one sample.
    const size_t segments = closed_ ? points_.size() : points_.size() - 1;
    table_.reserve(segments * kSamplesPerSegment + 1);
    table_.push_back({points_.front(), 0.0f, {}});
    for (size_t s = 0; s < segments; ++s) {
        // Starts at 1 because a segment's first point is the last sample of the one before.
        // Distances never decrease along the table, which the binary search relies on.
        for (int i = 1; i <= kSamplesPerSegment; ++i) {
            const glm::vec3 p = evaluate(s, static_cast<float>(i) / kSamplesPerSegment);
            table_.push_back(
                {p, table_.back().distance + glm::length(p - table_.back().position), {}});
        }
    }
    length_ = table_.back().distance;
    faceChords();
}

// The last sample starts no chord and gets no facing here; lookups stop at the one before it.
void Spline::faceChords() {
    for (size_t i = 0; i + 1 < table_.size(); ++i) {
        table_[i].facing = lookRotation(chordDirection(i));
    }
}

glm::vec3 Spline::evaluate(size_t segment, float t) const {
    const size_t n = points_.size();
    const auto at = [&](long i) -> glm::vec3 {
        if (closed_) {
            // The remainder of a negative number is negative in C++, so n is added before the
            // second one: with four points, -1 becomes 3 and 5 becomes 1.
            return points_[static_cast<size_t>((i % static_cast<long>(n) + static_cast<long>(n)) %
                                               static_cast<long>(n))];
        }
        // Open ends: mirror the neighbour so the curve leaves its end points straight.
        if (i < 0) {
            return 2.0f * points_[0] - points_[std::min<size_t>(1, n - 1)];
        }
        if (i >= static_cast<long>(n)) {
            return 2.0f * points_[n - 1] - points_[n >= 2 ? n - 2 : 0];
        }
        return points_[static_cast<size_t>(i)];
    };
    const long s = static_cast<long>(segment);
    const glm::vec3 p0 = at(s - 1);
    const glm::vec3 p1 = at(s);
    const glm::vec3 p2 = at(s + 1);
    const glm::vec3 p3 = at(s + 2);
    const float t0 = 0.0f;
    const float t1 = t0 + knotStep(p0, p1);
    const float t2 = t1 + knotStep(p1, p2);
    const float t3 = t2 + knotStep(p2, p3);
    // t runs from 0 at p1 to 1 at p2, whatever the knot spacing; p0 and p3 only shape the curve
    // between them.
    const float u = t1 + (t2 - t1) * t;
    // Barry and Goldman's pyramid form of the Catmull-Rom segment between p1 and p2.
    const glm::vec3 a1 = ((t1 - u) * p0 + (u - t0) * p1) / (t1 - t0);
    const glm::vec3 a2 = ((t2 - u) * p1 + (u - t1) * p2) / (t2 - t1);
    const glm::vec3 a3 = ((t3 - u) * p2 + (u - t2) * p3) / (t3 - t2);
    const glm::vec3 b1 = ((t2 - u) * a1 + (u - t0) * a2) / (t2 - t0);
    const glm::vec3 b2 = ((t3 - u) * a2 + (u - t1) * a3) / (t3 - t1);
    return ((t2 - u) * b1 + (u - t1) * b2) / (t2 - t1);
}

// On a closed curve of length 10, 23 becomes 3 and -1 becomes 9; an open curve holds them at 10
// and 0. A closed curve of zero length is clamped too, which avoids fmod by zero.
float Spline::clampDistance(float distance) const {
    const float len = length();
    if (closed_ && len > 0.0f) {
        // A mover keeps its distance within the loop already; fmod would return it unchanged.
        if (distance >= 0.0f && distance < len) {
            return distance;
        }
        distance = std::fmod(distance, len);
        return distance < 0.0f ? distance + len : distance;
    }
    return std::clamp(distance, 0.0f, len);
}

size_t Spline::sampleBefore(float distance) const {
    auto it = std::upper_bound(table_.begin(), table_.end(), distance,
                               [](float d, const Sample& s) { return d < s.distance; });
    const size_t index = it == table_.begin() ? 0 : static_cast<size_t>(it - table_.begin()) - 1;
    // Stops at the last but one, so that index + 1 is always a sample when there are two or more:
    // the curve's very end is then the last chord at fraction 1.
    return std::min(index, table_.size() >= 2 ? table_.size() - 2 : 0);
}

glm::vec3 Spline::pointAt(float distance) const {
    glm::vec3 point;
    glm::vec3 direction;
    pointAndDirectionAt(distance, point, direction);
    return point;
}

glm::vec3 Spline::directionAt(float distance) const {
    glm::vec3 point;
    glm::vec3 direction;
    pointAndDirectionAt(distance, point, direction);
    return direction;
}

size_t Spline::sampleFrom(size_t cursor, float distance) const {
    // Needs at least two samples, or the unsigned subtraction wraps; the callers of locate() check
    // this.
    const size_t last = table_.size() - 2;
    if (cursor > last || distance < table_[cursor].distance) {
        return sampleBefore(distance);
    }
    // Passes samples by the same rule as sampleBefore(), so walking and searching agree on the
    // index. After four steps forward without arriving, it searches.
    for (int walked = 0; cursor < last && table_[cursor + 1].distance <= distance; ++walked) {
        if (walked == kLongestWalk) {
            return sampleBefore(distance);
        }
        ++cursor;
    }
    return cursor;
}

void Spline::pointAndDirectionAt(float distance, glm::vec3& point, glm::vec3& direction) const {
    size_t cursor = 0;
    pointAndDirectionAt(distance, point, direction, cursor);
}

void Spline::pointAndDirectionAt(float distance, glm::vec3& point, glm::vec3& direction,
                                 size_t& cursor) const {
    if (table_.size() < 2) {
        point = points_.empty() ? glm::vec3(0.0f) : points_.front();
        direction = {0, 0, 1};
        return;
    }
    float fraction = 0.0f;
    const size_t i = locate(distance, cursor, fraction);
    point = pointOnChord(i, fraction);
    direction = chordDirection(i);
}

void Spline::pointAndFacingAt(float distance, glm::vec3& point, glm::quat& facing,
                              size_t& cursor) const {
    if (table_.size() < 2) {
        point = points_.empty() ? glm::vec3(0.0f) : points_.front();
        facing = lookRotation({0, 0, 1});
        return;
    }
    float fraction = 0.0f;
    const size_t i = locate(distance, cursor, fraction);
    point = pointOnChord(i, fraction);
    // The facing is not blended: it holds for the whole chord and changes at the next sample.
    facing = table_[i].facing;
}

size_t Spline::locate(float distance, size_t& cursor, float& fraction) const {
    distance = clampDistance(distance);
    cursor = sampleFrom(cursor, distance);
    const Sample& a = table_[cursor];
    const float span = table_[cursor + 1].distance - a.distance;
    // Between samples at 2.0 and 2.5, a distance of 2.4 gives 0.8. Coincident samples have no span
    // and give 0.
    fraction = span > 0.0f ? (distance - a.distance) / span : 0.0f;
    return cursor;
}

glm::vec3 Spline::pointOnChord(size_t sample, float fraction) const {
    return glm::mix(table_[sample].position, table_[sample + 1].position, fraction);
}

glm::vec3 Spline::chordDirection(size_t sample) const {
    const glm::vec3 d = table_[sample + 1].position - table_[sample].position;
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0, 0, 1);
}

// Projects p onto every chord, so the cost grows with the table; it suits a single lookup more
// than a call each step.
float Spline::nearestDistance(glm::vec3 p) const {
    if (table_.size() < 2) {
        return 0.0f;
    }
    float best = 0.0f;
    float bestSq = INFINITY;
    for (size_t i = 0; i + 1 < table_.size(); ++i) {
        const glm::vec3 a = table_[i].position;
        const glm::vec3 ab = table_[i + 1].position - a;
        const float abSq = glm::dot(ab, ab);
        // The clamp keeps the nearest point within the chord. For a chord 2 long starting at
        // distance 10, a point beside its first quarter gives f = 0.25 and a distance of 10.5.
        const float f = abSq > 0.0f ? std::clamp(glm::dot(p - a, ab) / abSq, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 q = a + f * ab;
        const float dSq = glm::dot(p - q, p - q);
        // Strictly less, so the earlier of two equally near places wins: at the seam of a closed
        // curve that is 0 and not the full length.
        if (dSq < bestSq) {
            bestSq = dSq;
            best = table_[i].distance + f * (table_[i + 1].distance - table_[i].distance);
        }
    }
    return best;
}

} // namespace engine
