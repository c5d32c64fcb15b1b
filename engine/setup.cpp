/*
 * Fills a kind registry with the engine's component kinds and a runtime with its models, through
 * two functions that keep no state of their own. Neither calls the other, so a caller that wants
 * both makes both calls. In each, the order of the lines is part of the behaviour: base kinds go
 * before the kinds built on them, and models go in by their turn in the frame.
 */
#include "engine/setup.h"

#include "engine/anim/anim_setup.h"
#include "engine/anim/animator.h"
#include "engine/anim/timeline_player.h"
#include "engine/audio/audio_setup.h"
#include "engine/audio/audio_source.h"
#include "engine/data/scene_file_loader.h"
#include "engine/input/input_setup.h"
#include "engine/input/touch_button.h"
#include "engine/input/touch_stick.h"
#include "engine/path/path_container.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_setup.h"
#include "engine/render/road_ribbon.h"
#include "engine/render/scenery_spread.h"
#include "engine/render/sky.h"
#include "engine/render/terrain.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/sdk_setup.h"
#include "engine/services/services_setup.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_setup.h"

namespace engine {

// Each kind describes itself beside its class; a kind that inherits another comes after it.
void registerEngineKinds(KindRegistry& registry) {
    // Physics.
    Collider::describe(registry);
    // No include above names a header for Collider alone; its declaration arrives through another
    // one, so take care when trimming the list.
    BoxCollider::describe(registry);
    SphereCollider::describe(registry);
    CapsuleCollider::describe(registry);
    CharacterController::describe(registry);
    PhysicsLayers::describe(registry);
    RigidBody::describe(registry);
    // Paths.
    PathContainer::describe(registry);
    PathMover::describe(registry);
    // Animation and audio.
    Animator::describe(registry);
    TimelinePlayer::describe(registry);
    AudioSource::describe(registry);
    // UI and the touch-input layer's on-screen controls.
    Canvas::describe(registry);
    UiRect::describe(registry);
    Text::describe(registry);
    UiImage::describe(registry);
    Slider::describe(registry);
    Button::describe(registry);
    // The touch controls come from the input folder but are described after the UI kinds, so a UI
    // kind they build on is already registered.
    TouchButton::describe(registry);
    TouchStick::describe(registry);
    // Rendering.
    Camera::describe(registry);
    MeshRenderer::describe(registry);
    ModelRenderer::describe(registry);
    ParticleSystem::describe(registry);
    TrailRenderer::describe(registry);
    Light::describe(registry);
    Sky::describe(registry);
    RoadRibbon::describe(registry);
    Terrain::describe(registry);
    ScenerySpread::describe(registry);
    ImageEffect::describe(registry);
}

// Meant to run once per runtime: nothing here looks for models already added, so a second call
// would run every installer again. The same options object serves each installer that takes one,
// because HeadlessOptions converts implicitly to its UI, input and SDK bases.
void installHeadlessModels(Runtime& runtime, const HeadlessOptions& options) {
    // One line a model folder, in frame order: physics, input, UI, rendering, audio, services;
    // the scene loader, first, takes its turn at the end of the frame.
    installSceneFileLoader(runtime);
    // Built before the installers below have run, so its constructor cannot count on their models
    // being in the runtime.
    runtime.addModel(std::make_unique<PhysicsWorld>(runtime));
    installHeadlessInput(runtime, options);
    installHeadlessUi(runtime, options);
    installHeadlessRender(runtime, options);
    // Animation has its turn between rendering and audio. Neither it nor audio is handed the
    // options, so a new setting for them needs a changed signature.
    installHeadlessAnimation(runtime);
    installHeadlessAudio(runtime);
    installHeadlessServices(runtime, options);
    // The ad network and analytics go last, when the services are already installed.
    installLocalAdNetwork(runtime, options);
    installLocalAnalytics(runtime, options);
}

} // namespace engine
