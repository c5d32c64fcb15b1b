#pragma once
// The game's sounds, made in code at start-up, since no sound files ship: a gun shot, an
// explosion, a button click, the level-complete and level-failed jingles, and a menu loop and a
// gameplay loop that repeat without a seam. A clip is played as the sound its name asks for
// ("Explosion", "GunShot", "ButtonClick", "LevelFailed", "LevelComplete", "MainMenuMusic",
// "GameplayMusic"); a clip whose name says none of these plays a soft tone of its length.

#include <string_view>
#include <vector>

namespace engine {

enum class SoundKind {
    Shot,
    Explosion,
    Click,
    CompleteJingle,
    FailedJingle,
    MenuLoop,
    GameplayLoop,
    Tone
};

// The sound a clip of this name plays; by the words in it, whatever their case.
SoundKind soundKindFor(std::string_view clipName);
// Mono samples in -1..1 at `sampleRate`; `seconds` is the length of a Tone (the others have
// lengths of their own).
std::vector<float> synthesise(SoundKind kind, int sampleRate, float seconds = 1.0f);

} // namespace engine
