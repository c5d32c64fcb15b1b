#pragma once
// Level selection, the last of the menu screens: one button per level (the children of
// `levelsParent`, in play order), of which levels 0 up to the stored "TotalLevelsUnlocked" are
// open. Each time the screen is shown it rebuilds its button list and hides the lock overlays
// (each button's child 1) of the open levels; a locked button's choice does nothing. Choosing an
// open level stores its number under "SelectedLevel" and loads "1.Gameplay" behind the loading
// panel.
//
// Level 0 is always open: its overlay is hidden whatever is stored (a negative number included).
// Any other button without an overlay child is open exactly when its number is at most the stored
// number. A choice outside the buttons is one line and does nothing, and once a load has begun
// further choices are logged and ignored, so a second tap cannot start a second load.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

#include <vector>

namespace engine {
class KindRegistry;
class SceneObject;
class Text;
class UiImage;
} // namespace engine

namespace game {

class LevelSelection : public engine::Component {
public:
    static constexpr int kOverlayChild = 1;

    static void describe(engine::KindRegistry& registry);

    // [SECTION] Fields, in the order the scene's designer sees them
    engine::Ref<engine::SceneObject> ExtraPanel;
    engine::Ref<engine::SceneObject> mapselection;
    engine::Ref<engine::SceneObject> Playerselection;
    engine::Ref<engine::SceneObject> extrapanelscript;
    engine::Ref<engine::SceneObject> levelSelection;
    engine::Ref<engine::SceneObject> levelsParent;
    std::vector<engine::Ref<engine::SceneObject>> Levels;
    int totalLevelsUnlocked = 0;
    engine::Ref<engine::Text> UserCoinsText;
    engine::Ref<engine::UiImage> LoadingBar;
    engine::Ref<engine::Text> loading_Text;
    engine::Ref<engine::SceneObject> loadingPanel;

    // [SECTION] Operations
    void initLevelSelection();
    void selectLevel(int temp);
    void PlayButtonClickSound();
    void updateCoins();
    void BackBtn();
    void UnlockAllLevels();
    engine::Routine LoadScene();

    // Whether level `level`'s button would start it now.
    bool isOpen(int level) const;

    // [SECTION] Runtime hooks
    void onEnable() override;
    void onStart() override;

private:
    void refresh();
    void rebuildLevels();
    void reportButtonsWithoutOverlay();

    bool loadBegun_ = false;
    bool reportedMissingOverlays_ = false;
};

} // namespace game
