#include "engine/audio/audio_source.h"
#include "engine/scene/kinds.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StoreScriptHandler.h"
#include "game/kinds.h"

namespace game {

void registerWalletAndSoundKinds(engine::KindRegistry& registry) {
    // The operations that return a value (the balance, a reward, a price, the affordability test)
    // are called from code only: a control has nowhere to put a result.
    registry.add<StoreScriptHandler>("StoreScriptHandler")
        .field("totalEarnedCoins", &StoreScriptHandler::totalEarnedCoins)
        .field("rewardPerLevels", &StoreScriptHandler::rewardPerLevels)
        .field("costOfProduct", &StoreScriptHandler::costOfProduct)
        .op("setTotalEarnedCoins", &StoreScriptHandler::setTotalEarnedCoins)
        .op("firstTimeComing", &StoreScriptHandler::firstTimeComing);

    // An operation name takes one form in scene events; the forms without a volume are the ones
    // meant for controls, the others are called from code with the volume they need.
    registry.add<SoundManager>("SoundManager")
        .field("mainMenuSound", &SoundManager::mainMenuSound)
        .field("gamePlaySound", &SoundManager::gamePlaySound)
        .field("buttonClick", &SoundManager::buttonClick)
        .field("levelFailed", &SoundManager::levelFailed)
        .field("levelComplete", &SoundManager::levelComplete)
        .field("musicSource", &SoundManager::musicSource)
        .field("sfxSource", &SoundManager::sfxSource)
        .field("levelFail_CompleteSource", &SoundManager::levelFail_CompleteSource)
        .op("playMainMenuSounds",
            static_cast<void (SoundManager::*)()>(&SoundManager::playMainMenuSounds))
        .op("playGameplaySounds",
            static_cast<void (SoundManager::*)()>(&SoundManager::playGameplaySounds))
        .op("playButtonClickSound", &SoundManager::playButtonClickSound)
        .op("playLevelFailedSound", &SoundManager::playLevelFailedSound)
        .op("playLevelCompleteSound", &SoundManager::playLevelCompleteSound)
        .op("sfxVolume", &SoundManager::sfxVolume)
        .op("changeVolume", &SoundManager::changeVolume)
        .op("verifyAudioSources", &SoundManager::verifyAudioSources);
}

} // namespace game
