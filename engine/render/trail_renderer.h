#pragma once
// A trail renderer: lays points down where its object goes, each time the object has moved at
// least minVertexDistance from the last point laid, and drops every point older than the trail
// time, so the trail fades behind a moving object within that time. The model steps it once a frame
// on scaled time, after the late-frame updates; a backend draws the points as a ribbon of the
// trail's width and colour. Activating the object starts a fresh trail.

#include "engine/core/types.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace engine {

class KindRegistry;

class TrailRenderer : public Component {
public:
    struct Point {
        glm::vec3 position{0.0f};
        // Scaled game time when the point was laid down.
        double time = 0.0;
    };

    // Seconds a point lasts.
    float time = 1.0f;
    float width = 0.1f;
    Colour colour;
    // While false no points are laid down; those laid live out the trail time.
    bool emitting = true;
    float minVertexDistance = 0.1f;
    AssetRef<Material> material;

    static void describe(KindRegistry& registry);

    // Oldest first.
    std::span<const Point> points() const { return points_; }
    // Drops every point; the next frame lays a first one where the object is.
    void clear();

    // Called by the render model once a frame, at scaled game time `now`.
    void step(double now);

    void onEnable() override;
    void onDisable() override;

private:
    std::vector<Point> points_;
    // Where the last point was laid, which may have aged away: an object standing still lays
    // no new point, so its trail fades to nothing.
    glm::vec3 lastLaid_{0.0f};
    bool laidAny_ = false;
};

} // namespace engine
