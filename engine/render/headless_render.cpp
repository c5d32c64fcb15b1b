/*
 * Records camera draws and blits and keeps a 64-bit fingerprint for each image id in place of
 * pixels. beginFrame resets the two counts, and drawCamera and blit then overwrite the records
 * from the front, so only entries below the counts belong to the frame. The fingerprints outlast
 * the frame. Each draw also leaves a PendingCull at the same index, which draws() works off when
 * it is called.
 */
#include "engine/render/headless_render.h"

#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_model.h"

#include <functional>
#include <string_view>

namespace engine {

namespace {

// Order matters: mix(a, b) and mix(b, a) generally differ, so a fingerprint reflects the sequence
// of draws and passes.
uint64_t mix(uint64_t a, uint64_t b) {
    uint64_t x = a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    // A finaliser, so that nearby inputs give far-apart fingerprints.
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 29;
    return x;
}

// Keeps the lists' room, which a fresh MaterialValues would give up.
void clearInPlace(MaterialValues& values) {
    values.shader.clear();
    values.passes = 0;
    values.colour = {};
    values.texture.clear();
    values.textureOffset = glm::vec2(0.0f);
    values.textureScale = glm::vec2(0.0f);
    values.floats.clear();
    values.vectors.clear();
}

// An address can differ from run to run, so fingerprints built on it are for comparing within one
// run.
uint64_t identity(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

} // namespace

uint64_t HeadlessRender::contents(const Image& image) const {
    return contents(image.id());
}

// An id not recorded yet gives 0. A negative one turns into a huge index and gives 0 as well.
uint64_t HeadlessRender::contents(int imageId) const {
    const auto id = static_cast<size_t>(imageId);
    return id < contents_.size() ? contents_[id] : 0;
}

// Grows the list to fit the id, which can move it: a reference from an earlier call may not be
// used after a call with a new id.
uint64_t& HeadlessRender::contentsOf(int id) {
    const auto at = static_cast<size_t>(id);
    if (at >= contents_.size()) {
        contents_.resize(at + 1, 0);
    }
    return contents_[at];
}

void HeadlessRender::beginFrame(uint64_t frame, const Image& screen) {
    frame_ = frame;
    drawCount_ = 0;
    blitCount_ = 0;
    contentsOf(screen.id());
}

void HeadlessRender::createImage(const Image& image) {
    contentsOf(image.id()) = 0;
    ++liveImages_;
}

// Zeroed so that nothing of the old contents shows under this id.
void HeadlessRender::releaseImage(const Image& image) {
    contentsOf(image.id()) = 0;
    --liveImages_;
}

std::span<const HeadlessRender::CameraDrawRecord> HeadlessRender::draws() const {
    cullPending();
    return {draws_.data(), drawCount_};
}

// Fills in the renderers of draws not yet culled and marks them done, so repeated calls to draws()
// don't cull again. The model of a pending draw has to be alive still.
void HeadlessRender::cullPending() const {
    for (size_t i = 0; i < drawCount_; ++i) {
        PendingCull& pending = pending_[i];
        if (pending.done) {
            continue;
        }
        pending.model->cull(pending.cullingMask, pending.viewProjection, inView_);
        std::vector<Ref<MeshRenderer>>& renderers = draws_[i].renderers;
        renderers.clear();
        for (const MeshRenderer* r : inView_) {
            renderers.push_back(refTo(*r));
        }
        pending.done = true;
    }
}

void HeadlessRender::drawCamera(const CameraDraw& draw) {
    // draws_ and pending_ grow together, since one index serves both.
    if (drawCount_ == draws_.size()) {
        draws_.emplace_back();
        pending_.emplace_back();
    }
    pending_[drawCount_] = {&draw.model, draw.camera.cullingMask, draw.projection * draw.view,
                            false};
    CameraDrawRecord& record = draws_[drawCount_++];
    record.camera = refTo(draw.camera);
    record.target = draw.target.id();
    record.renderers.clear();
    uint64_t drawn = identity(&draw.camera);
    record.particleSystems = static_cast<int>(draw.particles.size());
    record.trails = static_cast<int>(draw.trails.size());
    drawn = mix(mix(drawn, draw.particles.size()), draw.trails.size());
    uint64_t& target = contentsOf(draw.target.id());
    // A colour clear wipes out what was there, so the old fingerprint is dropped; the other modes
    // draw over it, so it is mixed in.
    target = draw.camera.clear == Camera::Clear::Colour ? drawn : mix(target, drawn);
    record.contents = target;
}

void HeadlessRender::blit(const Image& source, const Image& destination, const Material* material,
                          int pass) {
    if (blitCount_ == blits_.size()) {
        blits_.emplace_back();
    }
    BlitRecord& record = blits_[blitCount_++];
    record.source = source.id();
    record.destination = destination.id();
    record.pass = pass;
    // Taken by value, as the call for the destination may resize the list.
    const uint64_t from = contentsOf(source.id());
    if (material == nullptr) {
        record.material.clear();
        clearInPlace(record.properties);
        contentsOf(destination.id()) = from;
        return;
    }
    record.material = material->name();
    record.properties = material->values();
    // Only the material's name and the pass enter the fingerprint. A change in the material's
    // values shows in record.properties instead.
    const uint64_t through =
        mix(std::hash<std::string_view>{}(material->name()), static_cast<uint64_t>(pass));
    contentsOf(destination.id()) = mix(from, through);
}

} // namespace engine
