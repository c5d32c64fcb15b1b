/*
 * Keeps a time-ordered queue of positions: step() first drops aged points from the front, then may
 * add one at the back. Being enabled empties the queue before joining the render model, so no
 * points survive from an earlier activation.
 */
#include "engine/render/trail_renderer.h"

#include "engine/render/render_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

void TrailRenderer::describe(KindRegistry& registry) {
    registry.add<TrailRenderer>("TrailRenderer")
        .field("time", &TrailRenderer::time)
        .field("width", &TrailRenderer::width)
        .field("colour", &TrailRenderer::colour)
        .field("emitting", &TrailRenderer::emitting)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("material", &TrailRenderer::material)
        .op("clear", &TrailRenderer::clear)
        .property("pointCount",
                  [](const TrailRenderer& t) { return static_cast<int>(t.points().size()); });
}

void TrailRenderer::step(double now) {
    // Points are in time order, so the first one young enough ends the search. With a time of 1
    // and now at 5, a point laid at 4 stays and one laid at 3.9 goes.
    const auto firstKept = std::find_if(points_.begin(), points_.end(), [&](const Point& p) {
        return now - p.time <= static_cast<double>(time);
    });
    points_.erase(points_.begin(), firstKept);
    if (!emitting) {
        return;
    }
    const glm::vec3 at = transform().position();
    if (!laidAny_ || glm::distance(lastLaid_, at) >= minVertexDistance) {
        points_.push_back({at, now});
        lastLaid_ = at;
        laidAny_ = true;
    }
}

void TrailRenderer::clear() {
    points_.clear();
    // This makes the next step ignore lastLaid_, which still holds the old position.
    laidAny_ = false;
}

void TrailRenderer::onEnable() {
    clear();
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->add(*this);
    }
}

void TrailRenderer::onDisable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->remove(*this);
    }
}

} // namespace engine
