#pragma once
// The game's sounds, made in code: each clip of assets/clips.json as mono samples in -1..1 at a
// rate, exactly as long as its clip. The loops (the two music tracks and the ambience) end where
// they start, so they repeat without a seam.

#include <string>
#include <vector>

namespace sounds {

struct Sound {
    // The clip's name, which is also its file's: sounds/NAME.ogg.
    std::string name;
    float seconds;
    std::vector<float> samples;
};

std::vector<Sound> allSounds(int sampleRate);

} // namespace sounds
