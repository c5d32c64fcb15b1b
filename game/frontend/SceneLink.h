#pragma once
// A control's way to another scene by name: `load("CharacterStore")` asks the scene loader for it
// at the end of the frame. A name not in the build's scene list is one line, and the current
// scene stays.
//
//   { "target": "#storeLink:SceneLink", "call": "load", "args": ["CharacterStore"] }

#include "engine/scene/component.h"

#include <string>

namespace engine {
class KindRegistry;
}

namespace game {

class SceneLink : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    void load(std::string scene);
};

} // namespace game
