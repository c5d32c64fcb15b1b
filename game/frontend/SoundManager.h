#pragma once
// The sound manager: the game's music, the button click and the two level-end jingles, each on an
// audio source of its own, so a click never cuts the music and a music change never cuts a
// jingle. Screens and the gameplay controller switch the music track, set its volume or play a
// short sound through the live instance:
//
//   if (auto* sound = game::SoundManager::soundManager(runtime())) {
//       sound->playLevelCompleteSound();
//       sound->playGameplaySounds(0.0f);
//   }
//
// Starting a sound on a source replaces what the source played and starts from the clip's
// beginning; a clip left empty plays nothing. The first sound manager created in a run publishes
// itself (as `_SoundManager`) and survives every scene load; one that a later scene brings along
// destroys its own object on creation, so the first one's clips and sources serve the whole run.

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/field_types.h"

namespace engine {
class AudioSource;
class Runtime;
} // namespace engine

namespace game {

class SoundManager : public engine::Component {
public:
    // [SECTION] Fields
    engine::AssetRef<engine::AudioClip> mainMenuSound;
    engine::AssetRef<engine::AudioClip> gamePlaySound;
    engine::AssetRef<engine::AudioClip> buttonClick;
    engine::AssetRef<engine::AudioClip> levelFailed;
    engine::AssetRef<engine::AudioClip> levelComplete;
    // Looping: the music tracks.
    engine::Ref<engine::AudioSource> musicSource;
    // Not looping: the click.
    engine::Ref<engine::AudioSource> sfxSource;
    // Not looping: the two jingles.
    engine::Ref<engine::AudioSource> levelFail_CompleteSource;

    // The live sound manager of this runtime (the published `_SoundManager`), or null. A name
    // starting with an underscore and a capital is reserved in C++, hence the spelling.
    static SoundManager* soundManager(engine::Runtime& runtime);

    // [SECTION] Operations
    // The menu track from its start, then the music volume set to `temp`.
    void playMainMenuSounds(float temp);
    // The menu track from its start, at the music volume in force.
    void playMainMenuSounds();
    // The gameplay track from its start, then the music volume set to `temp`.
    void playGameplaySounds(float temp);
    // The gameplay track from its start, at the music volume in force.
    void playGameplaySounds();
    void playButtonClickSound();
    void playLevelFailedSound();
    void playLevelCompleteSound();
    // The click's volume from the stored "SFXVol" (1.0 when none).
    void sfxVolume();
    // The master (listener) volume from the stored "Vol" (1.0 when none).
    void changeVolume();
    // No source plays on its own at creation; the music loops, the click and jingles do not.
    void verifyAudioSources();

    // [SECTION] Runtime hooks
    void onCreate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
