#pragma once
// The persistent objects the menus call without testing that they exist: the live sound manager
// and the live wallet. A menu without one throws MissingReference naming what it was needed for,
// so the runtime logs one line and the calling step ends there.
//
//   liveSoundManager(runtime(), "play the click").playButtonClickSound();

#include <string_view>

namespace engine {
class Runtime;
}

namespace game {

class SoundManager;
class StoreScriptHandler;

SoundManager& liveSoundManager(engine::Runtime& runtime, std::string_view forWhat);
StoreScriptHandler& liveWallet(engine::Runtime& runtime, std::string_view forWhat);

} // namespace game
