#pragma once
// Moves its object along a path container at a speed in world units per second, facing along
// the path. Starting from the path's start first drives the object in a straight line from
// where it stands to the path's first point, so cars placed one behind another keep their
// spacing. Movement happens in physics steps, so trigger volumes see every position.

#include "engine/path/path_container.h"
#include "engine/scene/field_types.h"

namespace engine {

class RigidBody;

class PathMover : public Component {
public:
    Ref<PathContainer> path;
    float speed = 10.0f;
    // Starts from the path's start when the component starts.
    bool startOnStart = false;
    // At the end: go round again from the path's start, or stop there.
    bool loop = false;
    SceneEvent reachedEnd;

    void setPath(Ref<PathContainer> container);
    // From the path's start, by way of a straight lead-in from where the object stands.
    void startMove();
    // From where it stopped; a mover never started begins at the path point nearest its object.
    void resume();
    void stop();
    // Takes effect at once; a stopped mover stays stopped.
    void changeSpeed(float newSpeed);

    bool moving() const { return moving_; }
    // Distance travelled along the path itself (the lead-in not counted).
    float distance() const { return distance_; }
    float leadInLeft() const { return leadInLength_ - leadInTravelled_; }
    // Where the mover is relative to the path's start: negative on the lead-in.
    float pathPosition() const { return distance_ - leadInLeft(); }

    void onStart() override;
    void onPhysicsStep() override;
    void prefetchHooks() const override;

    static void describe(KindRegistry& registry);

private:
    // Moves on by `step` along a path of `length`; true when that reached the end and said so.
    bool advance(float length, float step);
    void place(const Spline& spline);
    const RigidBody* body();

    bool moving_ = false;
    bool everStarted_ = false;
    float distance_ = 0.0f;
    glm::vec3 leadInFrom_{0.0f};
    float leadInLength_ = 0.0f;
    float leadInTravelled_ = 0.0f;
    // Where on the spline's samples the mover was last placed.
    size_t sampleCursor_ = 0;
    // The samples read at the last placing: only ever prefetched, so it may be left behind by a
    // rebuilt path.
    const void* samplesSeen_ = nullptr;
    // The object's body, looked up again when its components change.
    const RigidBody* body_ = nullptr;
    uint32_t bodyLookedUpAt_ = UINT32_MAX;
};

} // namespace engine
