#pragma once
// The loading routine the menus and the gameplay controller share: show the loading panel, load a
// scene in the background, and every frame until it is in show its progress as a whole percentage
// followed by "%" and on the loading bar. The panel and the text are required (an empty one ends
// the routine with the runtime's line naming the field); the bar may be empty.
//
//   engine::Routine LevelSelection::LoadScene() {
//       co_await loadBehindPanel(runtime(), {loadingPanel, loading_Text, LoadingBar},
//       "1.Gameplay");
//   }
//
// A load the loader refuses (a name not in the build's list) or a later request replaces ends the
// routine; the loader has logged the refusal and the current scene stays.

#include "engine/scene/handle.h"
#include "engine/time/routine.h"

#include <string>

namespace engine {
class Runtime;
class SceneObject;
class Text;
class UiImage;
} // namespace engine

namespace game {

struct LoadingView {
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::UiImage> bar;
};

// The scene by name, or by build position.
engine::Routine loadBehindPanel(engine::Runtime& runtime, LoadingView view, std::string scene);
engine::Routine loadBehindPanel(engine::Runtime& runtime, LoadingView view, int buildIndex);

} // namespace game
