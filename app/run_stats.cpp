/*
 * Gathers a run's counters from two sides: the physics world reports ray hits through an observer,
 * and afterFrame samples the clock and the gun's magazine. line() joins them with totals read from
 * the runtime and the gunner at that moment.
 */
#include "app/run_stats.h"

#include "app/gunner.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/runtime.h"
#include "game/combat/VIP.h"

#include <cinttypes>
#include <cstdio>

namespace app {

RunStats::RunStats(engine::Runtime& runtime, const Gunner* gunner)
    : runtime_(runtime), gunner_(gunner) {
    runtime_.model<engine::PhysicsWorld>().setHitObserver([this](const engine::RaycastHit& hit) {
        if (hit.object->get<game::VIP>() != nullptr) {
            ++vipHits_;
        }
    });
}

RunStats::~RunStats() {
    // The observer holds `this`, so it must be removed before the object goes.
    runtime_.model<engine::PhysicsWorld>().setHitObserver({});
}

void RunStats::afterFrame() {
    if (runtime_.clock().timeScale() <= 0.0f) {
        ++pausedFrames_;
    }
    countShots();
}

void RunStats::countShots() {
    // Looked for now and then, not every frame: the gun comes with the scene and stays.
    if (!gun_ && --framesToLook_ <= 0) {
        // The counter starts at 0, so the search runs on frame 1, then 31, 61 and so on until a
        // gun is found.
        framesToLook_ = 30;
        if (game::Player* found = runtime_.findFirst<game::Player>()) {
            gun_ = engine::refTo(*found);
        }
    }
    const game::Player* gun = gun_.get();
    if (gun == nullptr) {
        // Forgetting the count keeps a later gun's smaller magazine from passing as shots.
        lastBullets_ = -1;
        return;
    }
    // From 12 to 11 adds one shot; a reload from 0 to 12 adds none.
    if (lastBullets_ >= 0 && gun->Bullets < lastBullets_) {
        shots_ += lastBullets_ - gun->Bullets;
    }
    lastBullets_ = gun->Bullets;
}

std::string RunStats::line() const {
    char text[200];
    std::snprintf(text, sizeof text,
                  "paused_frames=%" PRId64 " rays=%" PRIu64 " sight_rays=%" PRId64
                  " vip_hits=%" PRId64 " shots=%" PRId64 " objects=%zu",
                  pausedFrames_, runtime_.model<engine::PhysicsWorld>().raysCast(),
                  gunner_ != nullptr ? gunner_->sightRays() : int64_t{0}, vipHits_, shots_,
                  runtime_.objectCount());
    return text;
}

} // namespace app
