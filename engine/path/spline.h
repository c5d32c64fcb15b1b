#pragma once
// A smooth curve through a list of points (centripetal Catmull-Rom, which neither overshoots
// nor loops at uneven spacing), sampled by arc length so that movers cover equal distances in
// equal times.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class Spline {
public:
    Spline() = default;
    explicit Spline(std::vector<glm::vec3> points, bool closed = false);

    bool empty() const { return points_.empty(); }
    float length() const { return length_; }
    const std::vector<glm::vec3>& points() const { return points_; }
    bool closed() const { return closed_; }

    // The point at `distance` along the curve, clamped to its ends (wrapped when closed).
    glm::vec3 pointAt(float distance) const;
    // The unit direction of travel at `distance`; +Z for a curve of one point.
    glm::vec3 directionAt(float distance) const;
    // Both at once, for a mover that needs the two each step: one search of the samples.
    void pointAndDirectionAt(float distance, glm::vec3& point, glm::vec3& direction) const;
    // The same for a caller that moves a little each time: `cursor` holds the sample found last
    // time, from which the next few are tried before the samples are searched.
    void pointAndDirectionAt(float distance, glm::vec3& point, glm::vec3& direction,
                             size_t& cursor) const;
    // The point and the rotation facing along the curve there with the world's up kept up, as
    // lookRotation(directionAt(distance)) gives it, for a mover placed each step.
    void pointAndFacingAt(float distance, glm::vec3& point, glm::quat& facing,
                          size_t& cursor) const;
    // Where the samples read from `cursor` on lie, for a caller placed every step that loads
    // them ahead of its next step; nullptr without samples.
    const void* samplesAt(size_t cursor) const {
        return cursor < table_.size() ? &table_[cursor] : nullptr;
    }
    // The distance along the curve of the curve point nearest `p`.
    float nearestDistance(glm::vec3 p) const;

private:
    struct Sample {
        glm::vec3 position;
        float distance;
        // Along the chord to the next sample, worked out once with the table: a mover reads it
        // every step, and in the same cache line as the position.
        glm::quat facing;
    };
    glm::vec3 evaluate(size_t segment, float t) const;
    void faceChords();
    float clampDistance(float distance) const;
    // The sample at or before `distance` (clamped), starting from `cursor` and leaving it there,
    // and the fraction of the way to the next one.
    size_t locate(float distance, size_t& cursor, float& fraction) const;
    glm::vec3 pointOnChord(size_t sample, float fraction) const;
    // The unit direction from a sample to the next; +Z when they coincide.
    glm::vec3 chordDirection(size_t sample) const;
    // Index of the last sample at or before `distance` (clamped distance).
    size_t sampleBefore(float distance) const;
    // The same, looked for from `cursor` on.
    size_t sampleFrom(size_t cursor, float distance) const;

    std::vector<glm::vec3> points_;
    std::vector<Sample> table_;
    // The last sample's distance, kept here: a mover asks for it every step, and the table's end
    // is a cache line away from where the mover reads.
    float length_ = 0.0f;
    bool closed_ = false;
};

} // namespace engine
