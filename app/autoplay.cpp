#include "app/autoplay.h"

#include "app/dialog_presser.h"
#include "app/gunner.h"
#include "app/menu_player.h"
#include "app/store_player.h"
#include "app/walker.h"

#include <algorithm>

namespace app {

namespace {

struct AutoplayerEntry {
    std::string_view name;
    // Given every name of the run, for players that leave a part of the game to another.
    std::unique_ptr<Autoplayer> (*make)(std::span<const std::string> names);
};

template <class T> std::unique_ptr<Autoplayer> make(std::span<const std::string> /*names*/) {
    return std::make_unique<T>();
}

// The menu player goes home from the complete dialog, so the presser leaves that dialog to it.
std::unique_ptr<Autoplayer> makeDialogPresser(std::span<const std::string> names) {
    const bool menus = std::find(names.begin(), names.end(), "menus") != names.end();
    return std::make_unique<DialogPresser>(!menus);
}

// The one list of autoplayers. The gunner comes first, so that it lets go of the fire button
// before the presser's press of a dialog's button in the same frame (there is one pointer).
constexpr AutoplayerEntry kAutoplayers[] = {
    {"gunner", &make<Gunner>},    {"dialogs", &makeDialogPresser}, {"walker", &make<Walker>},
    {"menus", &make<MenuPlayer>}, {"store", &make<StorePlayer>},
};

} // namespace

std::vector<std::string_view> autoplayerNames() {
    std::vector<std::string_view> names;
    for (const AutoplayerEntry& entry : kAutoplayers) {
        names.push_back(entry.name);
    }
    return names;
}

bool isAutoplayer(std::string_view name) {
    for (const AutoplayerEntry& entry : kAutoplayers) {
        if (entry.name == name) {
            return true;
        }
    }
    return false;
}

std::vector<std::unique_ptr<Autoplayer>> makeAutoplayers(std::span<const std::string> names) {
    std::vector<std::unique_ptr<Autoplayer>> players;
    for (const std::string& name : names) {
        for (const AutoplayerEntry& entry : kAutoplayers) {
            if (entry.name == name) {
                players.push_back(entry.make(names));
            }
        }
    }
    return players;
}

} // namespace app
