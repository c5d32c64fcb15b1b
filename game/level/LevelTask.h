#pragma once
// One task of a scripted level, an entry of a TaskHandeler's `levelTask` list (a record, not a
// component): the text the task panel shows while it is current, the objects that belong to it
// (its trigger zones, active only while it is current), and where the current character is put
// when it ends (may be empty: the character stays where it is).

#include "engine/scene/field_types.h"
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

// Written in scene files as { "TaskDiscription": ..., "Tasks": "#id", "PLayerPosition": "#id" }.
inline void describeRecord(engine::RecordBuilder<LevelTask>& r) {
    r.named("LevelTask")
        .field("TaskDiscription", &LevelTask::TaskDiscription)
        .field("Tasks", &LevelTask::Tasks)
        .field("PLayerPosition", &LevelTask::PLayerPosition);
}

} // namespace game
