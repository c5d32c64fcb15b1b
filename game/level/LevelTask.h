#pragma once
// One task of a scripted level, an entry of a TaskHandeler's `levelTask` list (a record, not a
// component): the text the task panel shows while it is current, the objects that belong to it
// (its trigger zones, active only while it is current), and where the current character is put
// when it ends (may be empty: the character stays where it is).

#include "engine/scene/handle.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace game {

struct LevelTask {
    std::string TaskDiscription;
    engine::Ref<engine::SceneObject> Tasks;
    engine::Ref<engine::SceneObject> PLayerPosition;
};

} // namespace game
