#pragma once
// Publishes itself as the run's single instance when it is created; the last one created wins.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Text;
}

namespace game {

class manger : public engine::Component {
public:
    // Kept for the scene; nothing reads it.
    engine::Ref<engine::Text> DebugText;

    static manger* instance(engine::Runtime& runtime);

    void onCreate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
