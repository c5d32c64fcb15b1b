/*
 * Reads Ogg Vorbis files through libvorbisfile, either for their format and length alone or
 * decoded whole into interleaved floats. Probing and decoding share openVorbis and infoOf, so a
 * file that fails to open or has no usable length gives the same error line in both. VorbisFile
 * closes the decoder on whichever return is taken. monoAt works on samples already decoded and
 * touches no file.
 */
#include "engine/audio/sound_file.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vorbis/vorbisfile.h>

namespace engine {

namespace {

std::string describeOpenFailure(int code) {
    switch (code) {
    case OV_ENOTVORBIS:
        return "not an Ogg Vorbis file";
    case OV_EBADHEADER:
        return "its Vorbis headers are damaged or cut short";
    case OV_EREAD:
        return "could not be read";
    case OV_EVERSION:
        return "a Vorbis version this game cannot read";
    default:
        return "not a readable Ogg Vorbis file";
    }
}

// Whether the file begins with an Ogg page, so a file that then fails to open was cut short or
// damaged rather than of another kind.
bool startsAsOgg(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    // The count guards against a file shorter than four bytes, where the read fills only part of
    // the buffer.
    return in.gcount() == 4 && std::string_view(magic, 4) == "OggS";
}

// Owns the decoder state. `open` is set only after ov_fopen succeeds, so the destructor clears
// nothing that was never opened. Pass it by reference: a copy of an open one would clear the same
// state twice.
struct VorbisFile {
    OggVorbis_File file{};
    bool open = false;
    ~VorbisFile() {
        if (open) {
            ov_clear(&file);
        }
    }
};

// Opens `path` into `vf`, or sets `error` to its line.
bool openVorbis(const std::filesystem::path& path, VorbisFile& vf, std::string& error) {
    const std::string name = path.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = name + ": no such sound file";
        return false;
    }
    // When the size cannot be read, file_size returns its largest value, not 0, so the file goes
    // on to ov_fopen and fails there if it must.
    if (std::filesystem::file_size(path, ec) == 0) {
        error = name + ": the sound file is empty";
        return false;
    }
    const int code = ov_fopen(name.c_str(), &vf.file);
    if (code != 0) {
        error = name + ": " +
                (startsAsOgg(path) ? "an Ogg file cut short or damaged in its headers"
                                   : describeOpenFailure(code));
        return false;
    }
    vf.open = true;
    return true;
}

std::optional<SoundFileInfo> infoOf(const std::filesystem::path& path, VorbisFile& vf,
                                    std::string& error) {
    const vorbis_info* vi = ov_info(&vf.file, -1);
    // The -1 asks for the total over all chained streams in the file. libvorbisfile reports
    // failure as a negative value, which the next test catches.
    const double length = ov_time_total(&vf.file, -1);
    if (vi == nullptr || vi->channels < 1 || vi->rate < 1 || length < 0.0) {
        error = path.string() + ": not a readable Ogg Vorbis file";
        return std::nullopt;
    }
    if (length == 0.0) {
        error = path.string() + ": the sound has no samples";
        return std::nullopt;
    }
    return SoundFileInfo{vi->channels, static_cast<int>(vi->rate), length};
}

} // namespace

std::optional<SoundFileInfo> probeSoundFile(const std::filesystem::path& file, std::string& error) {
    VorbisFile vf;
    if (!openVorbis(file, vf, error)) {
        return std::nullopt;
    }
    return infoOf(file, vf, error);
}

std::optional<DecodedSound> decodeSoundFile(const std::filesystem::path& file, std::string& error) {
    VorbisFile vf;
    if (!openVorbis(file, vf, error)) {
        return std::nullopt;
    }
    auto info = infoOf(file, vf, error);
    if (!info) {
        return std::nullopt;
    }
    DecodedSound sound{*info, {}};
    // Used only to reserve room; the loop below takes whatever really decodes. A negative result
    // is an error code and would turn into a huge size if cast. Two seconds of stereo at 44100
    // reserve 88200 * 2 = 176400 floats.
    const ogg_int64_t frames = ov_pcm_total(&vf.file, -1);
    if (frames > 0) {
        sound.samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(info->channels));
    }
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Returns the frames read per channel, at most 4096; 0 is the end and a negative value an
        // error. `pcm` points into the decoder's own buffers, which the next read may overwrite,
        // so the samples are copied out before looping.
        const long got = ov_read_float(&vf.file, &pcm, 4096, &section);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            error = file.string() + ": its sound data is damaged";
            return std::nullopt;
        }
        // A chained file may change format between streams. The samples are later indexed with one
        // fixed channel count, so a change would shift every frame after it.
        const int channels = ov_info(&vf.file, section)->channels;
        if (channels != info->channels) {
            error = file.string() + ": its channel count changes part way";
            return std::nullopt;
        }
        for (long i = 0; i < got; ++i) {
            for (int c = 0; c < channels; ++c) {
                // The decoder gives one array per channel; this order interleaves them, so stereo
                // is stored as pcm[0][0], pcm[1][0], pcm[0][1], pcm[1][1].
                sound.samples.push_back(pcm[c][i]);
            }
        }
    }
    if (sound.samples.empty()) {
        error = file.string() + ": the sound has no samples";
        return std::nullopt;
    }
    return sound;
}

std::vector<float> monoAt(const DecodedSound& sound, int sampleRate) {
    const size_t channels = static_cast<size_t>(sound.info.channels);
    // Needs at least one channel, which infoOf ensures for decoded sounds; a default SoundFileInfo
    // has 0 and would divide by zero.
    const size_t frames = sound.samples.size() / channels;
    std::vector<float> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (size_t c = 0; c < channels; ++c) {
            sum += sound.samples[f * channels + c];
        }
        mono[f] = sum / static_cast<float>(channels);
    }
    // Leaving on zero frames also keeps `frames - 1` below from wrapping around.
    if (sound.info.sampleRate == sampleRate || frames == 0) {
        return mono;
    }
    // Source frames per output frame, so `sampleRate` must be above 0. From 22050 to 44100 the
    // step is 0.5, and 1000 frames become 2000.
    const double step = static_cast<double>(sound.info.sampleRate) / sampleRate;
    const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / step);
    std::vector<float> out(outFrames);
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t a = static_cast<size_t>(at);
        // With step 0.5, output 3 lies at 1.5, halfway between frames 1 and 2. Output 1999 of that
        // example lies at 999.5, where the clamp repeats frame 999 instead of reading past the
        // end.
        const size_t b = std::min(a + 1, frames - 1);
        const float t = static_cast<float>(at - static_cast<double>(a));
        out[i] = mono[a] + (mono[b] - mono[a]) * t;
    }
    return out;
}

} // namespace engine
