/*
 * Turns the scene's enabled cameras, renderers, particle systems and trails into calls on a render
 * backend, once a frame. Components register through add and remove; render() then steps particles
 * and trails, opens the frame, draws each camera in depth order, runs its image passes and closes
 * the frame. A blit made earlier opens the same frame itself, through draw(). While a camera
 * draws, drawing_ names it, which decides what culling works for and whose blits the trace
 * records. Working images are lent out for one camera's draw and kept for reuse; the trace gets a
 * line only when the frame's make-up changes.
 */
#include "engine/render/render_model.h"

#include "engine/core/file_name.h"
#include "engine/core/vector_maths.h"
#include "engine/render/camera.h"
#include "engine/render/image_pass.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace engine {

namespace {

// [SECTION] Assets

void installMaterialProvider(Runtime& runtime) {
    // The provider runs later, when an asset is asked for, so it keeps a pointer to the runtime,
    // which must still be alive then.
    Runtime* rt = &runtime;
    runtime.assets().addKind("material", [rt](std::string_view name) -> std::unique_ptr<Asset> {
        // The name becomes part of a path, so anything but a plain file name stops here, as does a
        // runtime with no assets directory.
        if (!isPlainFileName(name) || rt->config().assetsDir.empty()) {
            return nullptr;
        }
        // The material "smoke" is read from materials/smoke.json under the assets directory.
        const auto file = rt->config().assetsDir / "materials" / (std::string(name) + ".json");
        std::error_code ec;
        // The overload with an error code does not throw, so a path that cannot be examined counts
        // as a missing file. Either way the answer is null, with nothing logged here.
        if (!std::filesystem::exists(file, ec)) {
            return nullptr;
        }
        std::vector<std::string> errors;
        std::unique_ptr<Material> material = readMaterialFile(file, errors);
        // Errors are logged whether or not a material came back with them.
        for (const std::string& e : errors) {
            rt->log().error(e);
        }
        return material;
    });
}

void installModelProvider(Runtime& runtime) {
    Runtime* rt = &runtime;
    runtime.assets().addKind("model", [rt](std::string_view name) -> std::unique_ptr<Asset> {
        if (!isPlainFileName(name) || rt->config().assetsDir.empty()) {
            return nullptr;
        }
        // The model "car" is read from models/car.glb under the assets directory.
        const auto file = rt->config().assetsDir / "models" / (std::string(name) + ".glb");
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            return nullptr;
        }
        std::string error;
        std::unique_ptr<Model> model = readModelFile(file, std::string(name), error);
        // A missing file gives null quietly above; a file that is there but gives no model is
        // logged.
        if (!model) {
            rt->log().error(error);
        }
        return model;
    });
}

void installMeshProvider(Runtime& runtime) {
    // Meshes under this kind are built from their name alone, so the provider needs neither the
    // runtime nor a directory.
    runtime.assets().addKind("mesh", [](std::string_view name) -> std::unique_ptr<Asset> {
        return makeBuiltinMesh(name);
    });
}

// [SECTION] Culling

// The planes of a view, from its view-projection matrix; a point p is inside when
// dot(n, p) + d >= 0 for every plane (n, d).
class Frustum {
public:
    // In clip space a point is inside when -w <= x <= w, and likewise for y and z. Each plane is
    // one of those tests written as a sum or difference of matrix rows: x >= -w becomes row 3 +
    // row 0. The planes are not normalised, which is enough because only the sign of a distance is
    // used.
    explicit Frustum(const glm::mat4& m) {
        // glm stores matrices by column, so row i takes element i of each of the four columns.
        const auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        planes_[0] = row(3) + row(0);
        planes_[1] = row(3) - row(0);
        planes_[2] = row(3) + row(1);
        planes_[3] = row(3) - row(1);
        planes_[4] = row(3) + row(2);
        planes_[5] = row(3) - row(2);
    }

    // A box is out as soon as it lies wholly behind one plane. With n = (1, 0, 0) and d = 10, a
    // box centred at x = -12 reaching 3 each way gives -12 + 10 + 3 = 1 and passes; reaching only
    // 1 it gives -1 and is out. A box near a corner of the view can pass while outside it, so the
    // test may keep too much, but does not drop a box that is in view.
    bool intersects(glm::vec3 centre, glm::vec3 extents) const {
        for (const glm::vec4& p : planes_) {
            const glm::vec3 n(p);
            if (glm::dot(n, centre) + p.w + glm::dot(absComponents(n), extents) < 0.0f) {
                return false;
            }
        }
        return true;
    }

private:
    glm::vec4 planes_[6];
};

// Tests the world-aligned box round the transformed local box. Summing the absolute axes, scaled
// by the extents, makes it large enough for any rotation: a cube of extents 1 turned 45 degrees
// about y gets an x extent of 0.707 + 0.707 = 1.414.
bool inView(const Frustum& frustum, const Bounds& local, const glm::mat4& toWorld) {
    const glm::vec3 centre = (local.min + local.max) * 0.5f;
    const glm::vec3 extents = (local.max - local.min) * 0.5f;
    const glm::vec3 worldCentre(toWorld * glm::vec4(centre, 1.0f));
    const glm::vec3 worldExtents = absComponents(glm::vec3(toWorld[0])) * extents.x +
                                   absComponents(glm::vec3(toWorld[1])) * extents.y +
                                   absComponents(glm::vec3(toWorld[2])) * extents.z;
    return frustum.intersects(worldCentre, worldExtents);
}

// [SECTION] Trace signature

constexpr uint64_t kSignatureSeed = 0xcbf29ce484222325ULL;

// The result depends on the order of the values as well as on the values, so the same names in
// another order give another signature.
uint64_t mix(uint64_t signature, uint64_t value) {
    signature ^= value + 0x9e3779b97f4a7c15ULL + (signature << 6) + (signature >> 2);
    return signature;
}

// std::hash promises equal results only within one run, so signatures are for comparing frames of
// a run, not for storing.
uint64_t mix(uint64_t signature, std::string_view text) {
    return mix(signature, std::hash<std::string_view>{}(text));
}

// Fills the gap with the last item, so the list's order is not kept. An item that is not in the
// list is ignored.
template <class T> void removeFrom(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

} // namespace

// The screen is at least 1 x 1, since drawCamera divides by its height. The backend hears of it
// through beginFrame, not createImage.
RenderModel::RenderModel(Runtime& runtime, std::unique_ptr<RenderBackend> backend, int screenWidth,
                         int screenHeight)
    : runtime_(runtime), backend_(std::move(backend)),
      screen_(std::make_unique<Image>(nextImageId_++, ImageRole::Screen, "screen",
                                      std::max(1, screenWidth), std::max(1, screenHeight), true)),
      lastSignature_(kSignatureSeed) {
    installMaterialProvider(runtime);
    installMeshProvider(runtime);
    installModelProvider(runtime);
}

// The backend is told of each working image and texture while they still exist; the screen was
// never created there, so it is not released.
RenderModel::~RenderModel() {
    dropWorkingImages();
    for (const auto& texture : textures_) {
        backend_->releaseImage(*texture);
    }
}

// [SECTION] Screen and cameras

void RenderModel::setScreenSize(int width, int height) {
    // Working images are matched by exact size, so those of the old size would lie unused; they
    // are dropped and made again on demand.
    screen_->width_ = std::max(1, width);
    screen_->height_ = std::max(1, height);
    dropWorkingImages();
}

// The lowest depth wins, and on a tie the camera earlier in the list, as the comparison is strict.
// Null when no camera in the list carries the tag.
Camera* RenderModel::mainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        if (c->object().compareTag("MainCamera") && (best == nullptr || c->depth < best->depth)) {
            best = c;
        }
    }
    return best;
}

// [SECTION] Render textures

RenderTexture& RenderModel::createTexture(int width, int height, bool depth) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("a render texture of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels; give it at least 1 x 1");
    }
    const int id = nextImageId_++;
    // The list owns each texture through a pointer, so the reference returned stays good as the
    // list grows, until release() or the model's end.
    textures_.push_back(std::make_unique<RenderTexture>(
        id, ImageRole::Texture, "texture " + std::to_string(id), width, height, depth));
    backend_->createImage(*textures_.back());
    return *textures_.back();
}

void RenderModel::release(RenderTexture& texture) {
    const auto it = std::find_if(textures_.begin(), textures_.end(),
                                 [&](const auto& t) { return t.get() == &texture; });
    if (it == textures_.end()) {
        throw std::invalid_argument("'" + texture.name() +
                                    "' is not a texture of this model, or was released already");
    }
    // The backend is told first, because the erase destroys the texture; the caller's reference is
    // dead from then on.
    backend_->releaseImage(texture);
    textures_.erase(it);
}

// [SECTION] Drawing

void RenderModel::blit(const Image& source, Image& destination) {
    draw(source, destination, nullptr, 0);
}

void RenderModel::blit(const Image& source, Image& destination, const Material& material,
                       int pass) {
    // Passes count from 0: a material with 2 passes takes 0 and 1.
    if (pass < 0 || pass >= material.passes()) {
        throw SceneDataError("material '" + material.name() + "' has " +
                             std::to_string(material.passes()) +
                             (material.passes() == 1 ? " pass" : " passes") + ", not a pass " +
                             std::to_string(pass));
    }
    draw(source, destination, &material, pass);
}

void RenderModel::draw(const Image& source, const Image& destination, const Material* material,
                       int pass) {
    if (&source == &destination) {
        throw std::invalid_argument("'" + source.name() +
                                    "' is both the source and the destination of a blit; draw "
                                    "through another image");
    }
    // The first blit of a frame may come before render(), and the backend must have begun the
    // frame before it draws.
    openFrame();
    backend_->blit(source, destination, material, pass);
    // Entries beyond tracedBlitCount_ are left over from earlier frames and used again, so the
    // list grows only when a frame makes more blits than it has room for. Every field must
    // therefore be set below, or an old value would show.
    if (tracedBlitCount_ == tracedBlits_.size()) {
        tracedBlits_.emplace_back();
    }
    TracedBlit& traced = tracedBlits_[tracedBlitCount_++];
    // Null for a blit made outside a camera's draw, which the trace lists apart from the cameras.
    traced.camera = drawing_;
    traced.source = source.name();
    traced.destination = destination.name();
    traced.material = material != nullptr ? material->name() : std::string_view();
    traced.pass = pass;
}

// The name is the key: adding a second material called "smoke" changes the values behind the first
// one's references instead of making another asset.
AssetRef<Material> RenderModel::addMaterial(Material material) {
    if (material.name().empty()) {
        throw std::invalid_argument("a material made in code needs a name to be shared by");
    }
    AssetLibrary& assets = runtime_.assets();
    if (const auto* existing = assets.find<Material>(material.name())) {
        // Replaced in place, so references to the old values stay good.
        AssetRef<Material> ref(existing);
        editShared(ref) = std::move(material);
        return ref;
    }
    const Asset& added = assets.add("material", std::make_unique<Material>(std::move(material)));
    // The downcast holds because the asset added is the Material made on the line above.
    return AssetRef<Material>(static_cast<const Material*>(&added));
}

// [SECTION] The components' places

void RenderModel::add(Camera& camera) {
    cameras_.push_back(&camera);
}

// Cameras keep their order, which breaks ties of depth.
void RenderModel::remove(Camera& camera) {
    std::erase(cameras_, &camera);
}

void RenderModel::add(MeshRenderer& renderer) {
    // modelIndex_ is the renderer's slot in renderers_, and lets remove() find it without a
    // search.
    renderer.modelIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&renderer);
}

// The last renderer takes the place, so closing a scene of many stays linear.
void RenderModel::remove(MeshRenderer& renderer) {
    // A negative index means the renderer is not in the list, so removing it twice does nothing.
    if (renderer.modelIndex_ < 0) {
        return;
    }
    MeshRenderer* last = renderers_.back();
    renderers_[static_cast<size_t>(renderer.modelIndex_)] = last;
    // With A, B, C in the list, removing A puts C in slot 0 and gives it index 0. When the
    // renderer is itself the last, this writes its own index back, so the -1 must be set after it.
    last->modelIndex_ = renderer.modelIndex_;
    renderers_.pop_back();
    renderer.modelIndex_ = -1;
}

void RenderModel::add(ParticleSystem& particles) {
    particles.model_ = this;
    // Seeded only while the state is 0, so a system that is disabled and enabled again goes on
    // with its sequence instead of repeating it.
    if (particles.randomState_ == 0) {
        // Each system its own sequence, the same in every run.
        particleSeed_ += 0x9e3779b97f4a7c15ULL;
        particles.randomState_ = particleSeed_ ^ (particleSeed_ >> 29) ^ 0x2545f4914f6cdd1dULL;
    }
    // Played while it was off, it has been emitting since.
    if (particles.busy()) {
        // wake() ignores a system whose model_ is not this model, so model_ has to be set before
        // this call.
        wake(particles);
    }
}

void RenderModel::remove(ParticleSystem& particles) {
    particles.model_ = nullptr;
    // stepped_ tells whether the system is in busyParticles_, which spares an idle one the search.
    if (particles.stepped_) {
        particles.stepped_ = false;
        removeFrom(busyParticles_, &particles);
    }
}

// The stepped_ test keeps a system from being listed twice, which would step it twice a frame. A
// system not added to this model is left out; add() wakes it later if it is busy.
void RenderModel::wake(ParticleSystem& particles) {
    if (particles.model_ == this && !particles.stepped_) {
        particles.stepped_ = true;
        busyParticles_.push_back(&particles);
    }
}

void RenderModel::add(TrailRenderer& trail) {
    trails_.push_back(&trail);
}

void RenderModel::remove(TrailRenderer& trail) {
    removeFrom(trails_, &trail);
}

// [SECTION] The frame

void RenderModel::render() {
    // Particles and trails move once, before any camera draws, so every camera of the frame shows
    // them at the same moment.
    stepParticles();
    const Clock& clock = runtime_.clock();
    for (TrailRenderer* t : trails_) {
        t->step(clock.time());
    }
    openFrame();
    sortCameras();
    // Image passes may enable or disable cameras; the order was taken before they run.
    for (Camera* c : drawOrder_) {
        // Checked at its turn, so a camera disabled by an earlier camera's pass is skipped; one
        // enabled during the loop waits for the next frame.
        if (c->isActiveAndEnabled()) {
            drawCamera(*c);
        }
    }
    backend_->endFrame();
    traceFrame();
}

// A system that is idle after its step leaves the list until it plays again.
void RenderModel::stepParticles() {
    const Clock& clock = runtime_.clock();
    for (size_t i = 0; i < busyParticles_.size();) {
        ParticleSystem& p = *busyParticles_[i];
        p.simulate(clock.time(), clock.deltaTime());
        if (p.busy()) {
            ++i;
            continue;
        }
        p.stepped_ = false;
        // The last system moves into slot i and i stays, so it still gets its step: with A, B, C
        // and A idle, the list becomes C, B and C is next.
        busyParticles_[i] = busyParticles_.back();
        busyParticles_.pop_back();
    }
}

// Blits made before the cameras draw (in a frame update, say) belong to the frame too.
void RenderModel::openFrame() {
    const uint64_t frame = runtime_.clock().frameCount();
    // Called from every blit and from render(); only the first call with a new frame count begins
    // a frame and clears the trace's records.
    if (openFrame_ == frame) {
        return;
    }
    openFrame_ = frame;
    tracedCameras_.clear();
    tracedBlitCount_ = 0;
    backend_->beginFrame(frame, *screen_);
}

// By depth, ties in the order enabled: an insertion sort, stable and without allocation.
void RenderModel::sortCameras() {
    drawOrder_.assign(cameras_.begin(), cameras_.end());
    for (size_t i = 1; i < drawOrder_.size(); ++i) {
        Camera* c = drawOrder_[i];
        size_t j = i;
        // The strict comparison keeps ties in order. Depths A 2, B 0, C 2, D 1 sort to B, D, A, C:
        // D passes C and A, while C stays behind A.
        for (; j > 0 && drawOrder_[j - 1]->depth > c->depth; --j) {
            drawOrder_[j] = drawOrder_[j - 1];
        }
        drawOrder_[j] = c;
    }
}

void RenderModel::drawCamera(Camera& camera) {
    if (const char* problem = camera.settingsProblem()) {
        // The problem is logged once, not each frame; the flag clears when the settings are good
        // again, so a later problem is logged too.
        if (!camera.problemReported_) {
            runtime_.log().error(runtime_.describe(camera) + ": " + problem + "; it draws nothing");
            camera.problemReported_ = true;
        }
        return;
    }
    camera.problemReported_ = false;
    Image& final = *screen_;
    // Set before any blit below, so that blits are recorded under this camera and
    // visibleRenderers() culls for it.
    drawing_ = &camera;
    collectImagePasses(camera);
    // With no image pass the camera draws straight into the screen; otherwise it needs an image
    // the first pass can read while writing another.
    Image& drawnInto =
        passes_.empty() ? final : acquireWorkingImage(final.width(), final.height(), true);
    if (&drawnInto != &final && camera.clear != Camera::Clear::Colour) {
        // The camera draws over what is there already, so that must be in its working image.
        draw(final, drawnInto, nullptr, 0);
    }
    // Both sides are cast first, as whole-number division would turn 1920 / 1080 into 1 instead of
    // 1.78.
    const float aspect = static_cast<float>(final.width()) / static_cast<float>(final.height());
    const glm::mat4 view = camera.viewMatrix();
    const glm::mat4 projection = camera.projectionMatrix(aspect);
    drawingViewProjection_ = projection * view;
    // Marks the last camera's culled list as stale; the next request culls with the matrix just
    // set.
    rendererCulled_ = false;
    collectParticlesAndTrails(camera);
    const CameraDraw cameraDraw{camera, drawnInto,         view,          projection,
                                *this,  visibleParticles_, visibleTrails_};
    backend_->drawCamera(cameraDraw);
    // The trace's count of renderers is the one thing here that needs culling of its own.
    const int renderers =
        runtime_.trace().enabled() ? static_cast<int>(cameraDraw.renderers().size()) : 0;
    tracedCameras_.push_back({&camera, renderers, static_cast<int>(visibleParticles_.size()),
                              static_cast<int>(visibleTrails_.size())});
    runImagePasses(drawnInto, final);
    // Cleared only after the renderer count and the passes, which both rely on it. Blits from here
    // on belong to no camera.
    drawing_ = nullptr;
    releaseWorkingImages();
}

void RenderModel::cull(int cullingMask, const glm::mat4& viewProjection,
                       std::vector<const MeshRenderer*>& out) const {
    const Frustum frustum(viewProjection);
    // Bit n of the mask stands for layer n, so a mask of 5 shows layers 0 and 2. Unsigned makes
    // the shift plain for a mask of -1, which shows all 32; the layer must be 0 to 31.
    const auto seen = static_cast<unsigned>(cullingMask);
    out.clear();
    for (const MeshRenderer* r : renderers_) {
        // The cheap tests come first, so the world matrix is asked for only when there is a mesh
        // to draw on a layer the camera shows.
        const Mesh* mesh = r->drawnMesh();
        if (mesh != nullptr && !mesh->triangles().empty() &&
            ((seen >> r->object().layer()) & 1U) != 0 &&
            inView(frustum, mesh->bounds(), r->transform().localToWorld())) {
            out.push_back(r);
        }
    }
}

// Culls at most once per camera draw, however often the backend or the trace asks. The span views
// a list that the next cull refills, so it should not be kept past the draw; with no camera
// drawing, the list is whatever the last cull left.
std::span<const MeshRenderer* const> RenderModel::visibleRenderers() const {
    if (!rendererCulled_ && drawing_ != nullptr) {
        cull(drawing_->cullingMask, drawingViewProjection_, visibleRenderers_);
        rendererCulled_ = true;
    }
    return visibleRenderers_;
}

std::span<const MeshRenderer* const> CameraDraw::renderers() const {
    return model.visibleRenderers();
}

void RenderModel::collectParticlesAndTrails(const Camera& camera) {
    visibleParticles_.clear();
    // A system with particles alive counts as busy, so the busy list is enough and idle systems
    // cost nothing here.
    for (const ParticleSystem* p : busyParticles_) {
        if (p->particleCount() > 0 && camera.sees(p->object().layer())) {
            visibleParticles_.push_back(p);
        }
    }
    visibleTrails_.clear();
    for (const TrailRenderer* t : trails_) {
        if (!t->points().empty() && camera.sees(t->object().layer())) {
            visibleTrails_.push_back(t);
        }
    }
}

// The camera's object is active, so an enabled component on it is active and enabled. One whose
// start has not run yet gets no image pass, as it gets no frame update.
void RenderModel::collectImagePasses(const Camera& camera) {
    // Passes run in the order of the components on the object. Each entry keeps the component, for
    // its enabled state, beside the pass interface to call.
    passes_.clear();
    for (const auto& c : camera.object().components()) {
        if (!c->isActiveAndEnabled() || !c->started()) {
            continue;
        }
        if (auto* pass = dynamic_cast<ImagePass*>(c.get())) {
            passes_.push_back({c.get(), pass});
        }
    }
}

// Chains the passes, each reading what the one before wrote, with the last writing to the screen.
// With three passes: the camera's image to B, B to C, C to the screen. Without passes the camera
// has drawn into the screen already and the loop does nothing.
void RenderModel::runImagePasses(const Image& drawn, Image& final) {
    const Image* source = &drawn;
    for (size_t i = 0; i < passes_.size(); ++i) {
        Image& destination = i + 1 == passes_.size()
                                 ? final
                                 : acquireWorkingImage(final.width(), final.height(), false);
        const ImagePassEntry& entry = passes_[i];
        if (entry.component->isActiveAndEnabled()) {
            runtime_.guarded(*entry.component, "image pass",
                             [&] { entry.pass->onImagePass(*source, destination); });
        } else {
            // Disabled by an earlier pass of this frame: the image goes past it unchanged.
            draw(*source, destination, nullptr, 0);
        }
        source = &destination;
    }
}

// Takes a free image of exactly this size and depth, or makes one. An image stays taken until the
// camera is done, so a pass never gets its own source as destination. Each is held by pointer, so
// references stay good as working_ grows.
Image& RenderModel::acquireWorkingImage(int width, int height, bool depth) {
    for (WorkingImage& w : working_) {
        if (!w.inUse && w.image->width() == width && w.image->height() == height &&
            w.image->hasDepth() == depth) {
            w.inUse = true;
            return *w.image;
        }
    }
    const int id = nextImageId_++;
    auto image = std::make_unique<Image>(
        id, ImageRole::Working, "working image " + std::to_string(id), width, height, depth);
    backend_->createImage(*image);
    working_.push_back({std::move(image), true});
    return *working_.back().image;
}

// Only marks the images free; the next camera or frame takes them again without new ones being
// made.
void RenderModel::releaseWorkingImages() {
    for (WorkingImage& w : working_) {
        w.inUse = false;
    }
}

// Destroys the images, so no reference from acquireWorkingImage may be in use when this is called.
void RenderModel::dropWorkingImages() {
    for (const WorkingImage& w : working_) {
        backend_->releaseImage(*w.image);
    }
    working_.clear();
}

// [SECTION] Trace

// What the trace line tells, without the counts, which change whenever something moves in or out
// of view.
uint64_t RenderModel::frameSignature() const {
    // Cameras go in as drawn and blits as made, so a change of order alone also gives a new trace
    // line.
    uint64_t signature = kSignatureSeed;
    for (const TracedCamera& c : tracedCameras_) {
        signature = mix(signature, std::string_view(c.camera->object().name()));
    }
    for (size_t i = 0; i < tracedBlitCount_; ++i) {
        const TracedBlit& b = tracedBlits_[i];
        signature = mix(signature, b.camera != nullptr ? std::string_view(b.camera->object().name())
                                                       : std::string_view());
        signature = mix(mix(mix(signature, b.source), b.destination), b.material);
        signature = mix(signature, static_cast<uint64_t>(b.pass));
    }
    return signature;
}

void RenderModel::traceFrame() {
    if (!runtime_.trace().enabled()) {
        return;
    }
    const uint64_t signature = frameSignature();
    // lastSignature_ starts at the seed, which is also the signature of a frame with no cameras
    // and no blits, so such a frame at the start writes nothing.
    if (signature == lastSignature_) {
        return;
    }
    lastSignature_ = signature;
    // Picks out one camera's blits in the order they were made; null picks those made outside any
    // camera's draw.
    const auto blitsOf = [this](const Camera* camera) {
        Json out = Json::array();
        for (size_t i = 0; i < tracedBlitCount_; ++i) {
            const TracedBlit& b = tracedBlits_[i];
            if (b.camera == camera) {
                // A plain copy was recorded with an empty material name, which is written as a
                // JSON null.
                out.push_back({{"source", b.source},
                               {"destination", b.destination},
                               {"material", b.material.empty() ? Json() : Json(b.material)},
                               {"pass", b.pass}});
            }
        }
        return out;
    };
    Json cameras = Json::array();
    for (const TracedCamera& c : tracedCameras_) {
        cameras.push_back({{"camera", c.camera->object().name()},
                           {"renderers", c.renderers},
                           {"particles", c.particles},
                           {"trails", c.trails},
                           {"blits", blitsOf(c.camera)}});
    }
    Json line = {{"cameras", cameras}};
    // The line has a "blits" entry of its own only when some blit was made outside the cameras.
    if (Json other = blitsOf(nullptr); !other.empty()) {
        line["blits"] = std::move(other);
    }
    runtime_.trace().write("render", line);
}

} // namespace engine
