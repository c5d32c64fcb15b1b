#include "app/autoplay.h"

#include "app/dialog_presser.h"
#include "app/gunner.h"
#include "app/walker.h"

namespace app {

namespace {

struct AutoplayerEntry {
    std::string_view name;
    std::unique_ptr<Autoplayer> (*make)();
};

template <class T> std::unique_ptr<Autoplayer> make() {
    return std::make_unique<T>();
}

// The one list of autoplayers. The gunner comes first, so that it lets go of the fire button
// before the presser's press of a dialog's button in the same frame (there is one pointer).
constexpr AutoplayerEntry kAutoplayers[] = {
    {"gunner", &make<Gunner>},
    {"dialogs", &make<DialogPresser>},
    {"walker", &make<Walker>},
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

std::unique_ptr<Autoplayer> makeAutoplayer(std::string_view name) {
    for (const AutoplayerEntry& entry : kAutoplayers) {
        if (entry.name == name) {
            return entry.make();
        }
    }
    return nullptr;
}

} // namespace app
