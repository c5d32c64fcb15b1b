#pragma once
// Sound files: Ogg Vorbis, read with libvorbisfile. Opening a file reads only its headers and
// length, which is all a clip needs headless; the samples are decoded when a backend plays them.
// A problem is one line that names the file and what is wrong with it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct SoundFileInfo {
    int channels = 0;
    int sampleRate = 0;
    // Seconds that the sound lasts.
    double length = 0.0;
};

struct DecodedSound {
    SoundFileInfo info;
    // Frames one after another, the channels of a frame side by side, in -1..1.
    std::vector<float> samples;
};

std::optional<SoundFileInfo> probeSoundFile(const std::filesystem::path& file, std::string& error);
std::optional<DecodedSound> decodeSoundFile(const std::filesystem::path& file, std::string& error);

// The sound as one channel at `sampleRate`: its channels averaged, resampled linearly.
std::vector<float> monoAt(const DecodedSound& sound, int sampleRate);

} // namespace engine
