/*
 * Plays music, clicks and level-end jingles by giving one of three audio sources a clip and
 * starting it. The first instance created publishes itself in the runtime's globals, where
 * soundManager finds it for callers. Creation also sets each source's looping and start behaviour,
 * while volumes change only through the calls that take or read one.
 */
#include "game/frontend/SoundManager.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/common/StoredKeys.h"

namespace game {

namespace {

// The key of the globals slot that holds the live instance. It is local to this file, so other
// code reaches the slot through soundManager.
struct LiveSoundManager {
    using type = engine::Ref<SoundManager>;
};

// A source's own clip from its beginning; an empty clip leaves the source silent.
void playOn(const engine::Ref<engine::AudioSource>& source,
            const engine::AssetRef<engine::AudioClip>& clip) {
    source->clip = clip;
    source->play();
}

} // namespace

SoundManager* SoundManager::soundManager(engine::Runtime& runtime) {
    return runtime.globals().get<LiveSoundManager>().get();
}

void SoundManager::playMainMenuSounds(float temp) {
    // Starting a track leaves the volume alone, so a volume set here lasts: after
    // playGameplaySounds(0.0f), a plain playMainMenuSounds() stays silent until the volume is
    // raised.
    playMainMenuSounds();
    musicSource->volume = temp;
}

void SoundManager::playMainMenuSounds() {
    playOn(musicSource, mainMenuSound);
}

void SoundManager::playGameplaySounds(float temp) {
    playGameplaySounds();
    musicSource->volume = temp;
}

void SoundManager::playGameplaySounds() {
    playOn(musicSource, gamePlaySound);
}

void SoundManager::playButtonClickSound() {
    playOn(sfxSource, buttonClick);
}

// Shares its source with the level-complete jingle, so whichever starts later replaces the other.
void SoundManager::playLevelFailedSound() {
    playOn(levelFail_CompleteSource, levelFailed);
}

void SoundManager::playLevelCompleteSound() {
    playOn(levelFail_CompleteSource, levelComplete);
}

// Reads the store at the moment of the call, so a new setting must be stored first. The jingles'
// source is not touched.
void SoundManager::sfxVolume() {
    sfxSource->volume = keys::SFXVol.read(runtime().store());
}

void SoundManager::changeVolume() {
    runtime().model<engine::AudioSystem>().setListenerVolume(keys::Vol.read(runtime().store()));
}

// Overrides whatever the scene set for these flags. All three sources must be assigned, as each is
// used without a test.
void SoundManager::verifyAudioSources() {
    musicSource->playOnCreate = false;
    musicSource->loop = true;
    sfxSource->playOnCreate = false;
    sfxSource->loop = false;
    levelFail_CompleteSource->playOnCreate = false;
    levelFail_CompleteSource->loop = false;
}

void SoundManager::onCreate() {
    engine::Runtime& rt = runtime();
    // Looked up before publishing, so a copy finds the earlier instance. Comparing with this keeps
    // the published instance from removing itself if the hook runs again.
    SoundManager* live = soundManager(rt);
    if (live != nullptr && live != this) {
        log().info("SoundManager on '" + object().path() +
                   "': a sound manager already lives, so this one removes itself and the first "
                   "one's clips stay in use");
        rt.destroy(object());
    } else {
        rt.globals().get<LiveSoundManager>() = engine::refTo(*this);
        // An object already in the persistent scene outlasts loads without being marked.
        if (object().scene() != &rt.persistentScene()) {
            rt.markSurvivesLoads(object());
        }
    }
    // Also on a copy that goes: its sources must not start playing at their start step meanwhile.
    verifyAudioSources();
}

// The casts choose the form without a volume, since the bare name of an overloaded method does not
// say which one is meant.
void SoundManager::describe(engine::KindRegistry& registry) {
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
