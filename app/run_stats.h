#pragma once
// The work a run did, for `--stats`: frames run while paused (time scale 0), rays cast, rays whose
// first hit was the VIP's car, the gun's shots, the automatic gunner's sight rays, and the scene
// objects at the end. So a measured run shows what it did, not only how fast it went.

#include "engine/scene/handle.h"
#include "game/combat/Player.h"

#include <cstdint>
#include <string>

namespace engine {
class Runtime;
}

namespace app {

class Gunner;

class RunStats {
public:
    // Starts counting; `gunner` may be null.
    RunStats(engine::Runtime& runtime, const Gunner* gunner);
    RunStats(const RunStats&) = delete;
    RunStats& operator=(const RunStats&) = delete;
    ~RunStats();

    // Called at the end of every frame.
    void afterFrame();
    // "paused_frames=N rays=N sight_rays=N vip_hits=N shots=N objects=N"
    std::string line() const;

private:
    void countShots();

    engine::Runtime& runtime_;
    const Gunner* gunner_;
    int64_t pausedFrames_ = 0;
    int64_t vipHits_ = 0;
    int64_t shots_ = 0;
    engine::Ref<game::Player> gun_;
    int framesToLook_ = 0;
    // The gun's magazine at the end of the last frame: a shot takes one bullet, and the gun
    // fires at most once a frame.
    int lastBullets_ = -1;
};

} // namespace app
