/*
 * Looks for one button to click after a frame. afterFrame tries its searches in a fixed order, the
 * level dialogs' home, the highest open level, then the listed calls, and stops at the first that
 * clicks. A search returning true has made one click, and that alone starts the pause; after a
 * miss the next frame searches again.
 */
#include "app/menu_player.h"

#include "app/finger.h"
#include "engine/input/bound_call.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_model.h"
#include "game/level/GameplayScript_Handler.h"

#include <string_view>

namespace app {

namespace {

// The last member spells the call out as text: "Splash" and "Accept" give "Splash.Accept()".
engine::BoundCall callOf(const char* kind, const char* operation) {
    return {kind, operation, {}, std::string(kind) + "." + operation + "()"};
}

bool ofKind(const engine::Component& component, std::string_view kind) {
    // Starts at the component's own kind and climbs through its bases, so a kind that inherits the
    // wanted one matches too.
    for (const engine::KindDesc* k = component.kind(); k != nullptr; k = k->base) {
        if (kind == k->name) {
            return true;
        }
    }
    return false;
}

// The level a level button's click chooses, or -1 for any other button.
int levelChosenBy(const engine::Button& button) {
    // Calls with a lost target, another name or a non-numeric argument are passed over, and the
    // first that fits decides.
    for (const engine::EventCall& call : button.onClick.calls()) {
        const engine::Component* target = call.component.get();
        if (target == nullptr || call.call != "selectLevel" || call.args.size() != 1 ||
            !ofKind(*target, "LevelSelection")) {
            continue;
        }
        if (const auto* level = std::get_if<double>(&call.args[0])) {
            return static_cast<int>(*level);
        }
    }
    return -1;
}

bool lockShown(const engine::Button& button) {
    const auto& children = button.object().children();
    // A button with fewer than two children has no overlay and counts as open.
    return children.size() > 1 && children[1]->activeInHierarchy();
}

} // namespace

MenuPlayer::MenuPlayer()
    : calls_{callOf("Splash", "Accept"),
             callOf("ExtraScreens", "MaprSelect"),
             callOf("ExtraScreens", "DifficultySelect"),
             callOf("ExtraScreens", "WeatherSelect"),
             callOf("ExtraScreens", "DayNightSelect"),
             callOf("ExtraScreens", "PlayerrSelect"),
             callOf("MainMenu_Manager", "Play")},
      home_(callOf("GameplayScript_Handler", "home")) {}

void MenuPlayer::afterFrame(engine::Runtime& runtime) {
    const double now = runtime.clock().realTime();
    if (now < nextPressAt_) {
        return;
    }
    // A level being played has no menu buttons: only its dialogs' home is looked for there, which
    // spares each frame of play a search of every canvas for the menus' buttons.
    const bool inLevel = game::GameplayScript_Handler::gsh(runtime) != nullptr;
    if (pressHome(runtime) ||
        (!inLevel && (pressHighestOpenLevel(runtime) || pressFirstOf(runtime)))) {
        // Counted from this press: one at 3.2 seconds holds the next back until 3.7.
        nextPressAt_ = now + kPause;
    }
}

bool MenuPlayer::pressHome(engine::Runtime& runtime) {
    game::GameplayScript_Handler* controller = game::GameplayScript_Handler::gsh(runtime);
    if (controller == nullptr) {
        return false;
    }
    for (const auto* dialog : {&controller->completeScreen, &controller->failedScreen}) {
        const engine::SceneObject* open = dialog->get();
        // A dialog that is missing or hidden is skipped, so the failed screen still gets its turn.
        if (open == nullptr || !open->activeInHierarchy()) {
            continue;
        }
        buttons_.clear();
        open->getAllInChildren(buttons_);
        auto& ui = runtime.model<engine::UiModel>();
        for (const engine::Button* button : buttons_) {
            const auto& calls = button->onClick.calls();
            const bool home = std::any_of(calls.begin(), calls.end(), [&](const auto& call) {
                return engine::callMatches(call, home_);
            });
            if (home && pressable(ui, *button)) {
                click(runtime, *button);
                return true;
            }
        }
    }
    return false;
}

bool MenuPlayer::pressHighestOpenLevel(engine::Runtime& runtime) {
    auto& ui = runtime.model<engine::UiModel>();
    const engine::Button* best = nullptr;
    // Starting at -1 rules out buttons that choose no level, while level 0 still beats it. The
    // comparison comes first, which spares the hit test for buttons that could not win.
    int bestLevel = -1;
    for (const engine::Canvas* canvas : ui.screenCanvases()) {
        buttons_.clear();
        canvas->object().getAllInChildren(buttons_);
        for (const engine::Button* button : buttons_) {
            const int level = levelChosenBy(*button);
            if (level > bestLevel && !lockShown(*button) && pressable(ui, *button)) {
                best = button;
                bestLevel = level;
            }
        }
    }
    if (best == nullptr) {
        return false;
    }
    click(runtime, *best);
    return true;
}

bool MenuPlayer::pressFirstOf(engine::Runtime& runtime) {
    auto& ui = runtime.model<engine::UiModel>();
    // The list's order is the priority. A button that is covered does not end the search; the next
    // call is tried in the same frame.
    for (const engine::BoundCall& call : calls_) {
        const engine::Button* button = engine::topmostButtonCalling(ui, call);
        if (button != nullptr && pressable(ui, *button)) {
            click(runtime, *button);
            return true;
        }
    }
    return false;
}

} // namespace app
