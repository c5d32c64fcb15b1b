// Writes the game's sounds (sounds.h) as Ogg Vorbis files, mono at 44.1 kHz, into the folder it is
// given: `convoy_make_sounds assets/sounds`. The files come out the same on every run.

#include "tools/sounds/sounds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vorbis/vorbisenc.h>

namespace {

// Passed both to the synthesis and to the encoder; if the two differed, the sounds would play at
// the wrong pitch and length.
constexpr int kSampleRate = 44100;
// Vorbis quality, -0.1..1: enough for effects; the long loops are music and wind, smaller.
constexpr float kEffectQuality = 0.4f;
constexpr float kLoopQuality = 0.1f;
constexpr long kChunk = 1024;

// Without `flush`, a page comes out only once enough packets have gathered to fill it; with it,
// whatever is waiting is forced out, however little.
void writePages(ogg_stream_state& stream, std::ofstream& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) != 0
                 : ogg_stream_pageout(&stream, &page) != 0) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

// Encodes the blocks the analysis has ready into pages.
void encodeReady(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream,
                 std::ofstream& out) {
    ogg_packet packet;
    // vorbis_analysis gets no packet to fill because the bitrate manager takes the block instead;
    // the inner loop then drains the packets it has ready. A block may yield none yet.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            writePages(stream, out, false);
        }
    }
}

// Returns false when the encoder refuses the settings or when the output stream has failed.
bool encode(const sounds::Sound& sound, const std::filesystem::path& file) {
    // Length alone picks the quality: a 96 s track gets 0.1, a 2.5 s jingle 0.4.
    const float quality = sound.seconds > 10.0f ? kLoopQuality : kEffectQuality;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", sound.name.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A serial from the name, so that a remade file is the same bytes.
    ogg_stream_init(&stream, static_cast<int>(std::hash<std::string>{}(sound.name) & 0x7fffffff));

    // A failed open is not checked here: the stream stays in its failed state, later writes do
    // nothing, and the return value reports it.
    std::ofstream out(file, std::ios::binary);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushed so that the audio starts on a page of its own, as Vorbis in Ogg requires.
    writePages(stream, out, true);

    const auto& samples = sound.samples;
    for (size_t at = 0; at < samples.size(); at += kChunk) {
        // The last chunk may be short: 5292 samples go in as five chunks of 1024 and one of 172.
        const long count = static_cast<long>(std::min<size_t>(kChunk, samples.size() - at));
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at),
                  samples.begin() + static_cast<std::ptrdiff_t>(at) + count, buffer[0]);
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        encodeReady(dsp, block, stream, out);
    }
    // A count of zero tells the encoder that the input has ended, so it releases its last blocks
    // and marks the final packet.
    vorbis_analysis_wrote(&dsp, 0);
    encodeReady(dsp, block, stream, out);
    writePages(stream, out, true);

    // Cleared in the reverse of the order of setup: the block refers to the analysis state, and
    // that state to `info`, so `info` goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: convoy_make_sounds FOLDER\n");
        // Exit code 2 means wrong usage, 1 a sound that failed. The first failure stops the run,
        // and files already written stay.
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    for (const sounds::Sound& sound : sounds::allSounds(kSampleRate)) {
        const auto file = folder / (sound.name + ".ogg");
        if (!encode(sound, file)) {
            std::fprintf(stderr, "%s: could not be written\n", file.string().c_str());
            return 1;
        }
        std::printf("%s: %.2f s\n", file.string().c_str(), static_cast<double>(sound.seconds));
    }
    return 0;
}
