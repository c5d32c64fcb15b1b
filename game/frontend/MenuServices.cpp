/*
 * Turns a lookup that may give null into a reference, so callers can chain a call on it without a
 * test. When nothing is live it throws, and forWhat must be a verb phrase that ends the message:
 * "no live SoundManager to play the click".
 */
#include "game/frontend/MenuServices.h"

#include "engine/scene/handle.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"

#include <string>

namespace game {

SoundManager& liveSoundManager(engine::Runtime& runtime, std::string_view forWhat) {
    SoundManager* sound = SoundManager::soundManager(runtime);
    if (sound == nullptr) {
        throw engine::MissingReference("no live SoundManager to " + std::string(forWhat));
    }
    return *sound;
}

StoreScriptHandler& liveWallet(engine::Runtime& runtime, std::string_view forWhat) {
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript(runtime);
    if (wallet == nullptr) {
        throw engine::MissingReference("no live StoreScriptHandler to " + std::string(forWhat));
    }
    return *wallet;
}

} // namespace game
