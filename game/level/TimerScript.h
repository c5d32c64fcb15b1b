#pragma once
// Marks the object of a level model that displays the level's timer, so that the model can name
// it through its `timerScript` field. No fields and no operations of its own.

#include "engine/scene/component.h"

namespace engine {
class KindRegistry;
}

namespace game {

class TimerScript : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);
};

} // namespace game
