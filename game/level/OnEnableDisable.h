#pragma once
// Shows a set of guns and sets up a canvas while its object is enabled: on enable the canvas
// becomes a screen overlay shown through `SelectionCamera` and `Guns` comes on; on disable the
// canvas stays a screen overlay and `Guns` goes off. When the object goes with its scene, nothing
// is switched: `Guns` and the canvas are going too.

#include "engine/scene/component.h"

namespace engine {
class Camera;
class Canvas;
class KindRegistry;
} // namespace engine

namespace game {

class OnEnableDisable : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    engine::Ref<engine::SceneObject> Guns;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Camera> SelectionCamera;

    void onEnable() override;
    void onDisable() override;
};

} // namespace game
