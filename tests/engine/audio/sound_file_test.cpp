// Clips with sound files: the shipped files decode, and a bad file is one line and silence.

#include "engine/audio/audio_clip.h"
#include "engine/audio/headless_audio.h"
#include "engine/audio/sound_file.h"
#include "tests/support/runtime_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using testing_support::RuntimeFixture;
using testing_support::TempDir;

// Checks the path from a clip list entry to playable samples: readClipList() parses the entries,
// decodeSoundFile() turns a file into samples, and the runtime builds its clips from both. The
// shipped assets serve as good input, and damaged input is made by cutting one of them short.
// Failures are checked twice, as the error string of the direct call and as the line the runtime
// logs. A clip with a bad file still exists, without a file to play, so scenes that name it can
// load.
const fs::path kShippedAssets = fs::path(CONVOY_SOURCE_DIR) / "assets";

// Binary mode keeps the bytes as they are on every platform. A file that can't be opened gives an
// empty string, not an error.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundFile, EveryShippedClipDecodesToMonoAt44100AsLongAsItsDeclaredLength) {
    std::string error;
    const auto clips = engine::readClipList(kShippedAssets / "clips.json", error);
    ASSERT_TRUE(clips) << error;
    for (const auto& [name, entry] : *clips) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(entry.file.empty()) << "every shipped clip has a sound file";
        ASSERT_TRUE(entry.length);
        const auto sound = engine::decodeSoundFile(kShippedAssets / entry.file, error);
        ASSERT_TRUE(sound) << error;
        EXPECT_EQ(sound->info.channels, 1);
        EXPECT_EQ(sound->info.sampleRate, 44100);
        // The length is checked against the declared one twice, first as the decoder reports it
        // and then from the samples really produced. Dividing by 44100 gives seconds only because
        // the sound has one channel. The tolerance of 0.01 seconds is 441 samples.
        EXPECT_NEAR(sound->info.length, *entry.length, 0.01);
        EXPECT_NEAR(static_cast<double>(sound->samples.size()) / 44100.0, *entry.length, 0.01);
        float peak = 0.0f;
        for (const float s : sound->samples) {
            // The absolute value counts swings below zero as well, so a wave that is loud only on
            // its negative side still passes as audible.
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.1f) << "audible";
        EXPECT_LT(peak, 1.0f) << "below full scale, so a few mix cleanly";
    }
}

TEST(SoundFile, ASoundBecomesMonoAtTheMixersRate) {
    // Two channels at half the rate: left 0.2, right 0.6, then both 1.
    engine::DecodedSound stereo{{2, 22050, 2.0 / 22050}, {0.2f, 0.6f, 1.0f, 1.0f}};
    // Doubling the rate turns two frames into four samples. Channels are averaged first, (0.2 +
    // 0.6) / 2 = 0.4, then the gap is filled between frames, (0.4 + 1.0) / 2 = 0.7. The last
    // sample has no later frame to blend with and is left unchecked.
    const auto mono = engine::monoAt(stereo, 44100);
    ASSERT_EQ(mono.size(), 4U);
    EXPECT_FLOAT_EQ(mono[0], 0.4f);
    EXPECT_FLOAT_EQ(mono[1], 0.7f) << "halfway between the frames";
    EXPECT_FLOAT_EQ(mono[2], 1.0f);
}

// Both clips name the same file, one with a declared length and one without, so a single file
// shows both outcomes. The file isn't written here: each test puts its own version in place before
// it makes a runtime.
class BadSoundFile : public testing::Test {
protected:
    BadSoundFile() {
        dir.write("build.json", R"({"scenes": []})");
        dir.write("clips.json", R"({"clips": {
            "Bang": {"file": "sounds/Bang.ogg", "length": 0.5},
            "Hum": {"file": "sounds/Bang.ogg"}}})");
    }
    TempDir dir;
};

TEST_F(BadSoundFile, IsOneLineNamingTheFileAndAClipThatPlaysSilenceForItsDeclaredLength) {
    // The cases below point into this string, so it has to stay alive and unchanged while they
    // run.
    const std::string shipped = bytesOf(kShippedAssets / "sounds" / "Explosion.ogg");
    struct Case {
        const char* what;
        // Null for no file at all.
        const char* bytes;
        // Kept beside the pointer because Ogg data holds zero bytes, which would end a plain C
        // string early.
        size_t size;
        const char* says;
    };
    const Case cases[] = {
        {"missing", nullptr, 0, "no such sound file"},
        {"empty", "", 0, "the sound file is empty"},
        {"not Ogg", "RIFF....WAVEfmt not a vorbis stream at all", 43, "not an Ogg Vorbis file"},
        {"cut short in its headers", shipped.data(), 200, "cut short or damaged in its headers"},
        {"cut short later in its headers", shipped.data(), 3000,
         "cut short or damaged in its headers"},
    };
    const fs::path file = dir.path() / "sounds" / "Bang.ogg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file. Removing a file that isn't there is no error, so the
        // first case passes through here too.
        fs::remove(file);
        if (c.bytes != nullptr) {
            dir.write("sounds/Bang.ogg", std::string(c.bytes, c.size));
        }
        RuntimeFixture f(dir.path());
        f.frame();
        const auto* bang = f.rt().assets().find<AudioClip>("Bang");
        ASSERT_NE(bang, nullptr);
        EXPECT_FLOAT_EQ(bang->length(), 0.5f) << "its declared length";
        EXPECT_TRUE(bang->file().empty()) << "so the backend plays nothing";
        const auto* hum = f.rt().assets().find<AudioClip>("Hum");
        ASSERT_NE(hum, nullptr);
        EXPECT_FLOAT_EQ(hum->length(), 0.0f) << "no declared length: ends at once";

        ASSERT_EQ(f.logs().lines().size(), 2U) << "one line for each clip";
        const std::string& line = f.logs().lines().front().text;
        // Found at position 0, so the line must begin with the file's full path.
        EXPECT_EQ(line.find(file.string() + ": "), 0U) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_NE(line.find("Bang"), std::string::npos) << line;

        // The decoder called directly must give the same reason as the log, which ties the
        // runtime's message to the decoder's.
        std::string error;
        EXPECT_FALSE(engine::decodeSoundFile(file, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST_F(BadSoundFile, AGoodFileGivesTheClipItsOwnLengthOverTheDeclaredOne) {
    // copy_file() does not create folders, so the target folder has to exist first.
    fs::create_directories(dir.path() / "sounds");
    fs::copy_file(kShippedAssets / "sounds" / "Explosion.ogg", dir.path() / "sounds" / "Bang.ogg");
    RuntimeFixture f(dir.path());
    const auto* bang = f.rt().assets().find<AudioClip>("Bang");
    ASSERT_NE(bang, nullptr);
    // The list declares 0.5 seconds for this clip, but the file lasts about 1.8, and the file
    // wins.
    EXPECT_NEAR(bang->length(), 1.8f, 0.01f);
    EXPECT_EQ(bang->file(), dir.path() / "sounds" / "Bang.ogg");
    EXPECT_TRUE(f.logs().lines().empty());

    // Cut short in its sound data, a file still plays what it holds, for as long as that lasts.
    const std::string bytes = bytesOf(kShippedAssets / "sounds" / "Explosion.ogg");
    // Half the bytes still hold whole headers, unlike the 200 and 3000 byte cuts above, so this
    // counts as a shorter sound and not as a bad file. A second runtime is needed to read the new
    // contents.
    dir.write("sounds/Bang.ogg", bytes.substr(0, bytes.size() / 2));
    RuntimeFixture cut(dir.path());
    const auto* shorter = cut.rt().assets().find<AudioClip>("Bang");
    ASSERT_NE(shorter, nullptr);
    EXPECT_GT(shorter->length(), 0.1f);
    EXPECT_LT(shorter->length(), 1.0f);
    std::string error;
    const auto sound = engine::decodeSoundFile(dir.path() / "sounds" / "Bang.ogg", error);
    ASSERT_TRUE(sound) << error;
    // The clip's length must come from the samples that could be decoded, or it would seem to play
    // on after its sound ran out.
    EXPECT_NEAR(static_cast<double>(sound->samples.size()) / 44100.0, shorter->length(), 0.01);
}

TEST(ClipList, AFileOutsideTheAssetsFolderOrAClipWithNeitherFileNorLengthIsOneLine) {
    // A path may not leave the assets folder, whether by climbing out with ".." or by being
    // absolute. The last case is an entry with neither key; either one alone is enough, as other
    // tests here show.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"clips": {"A": {"file": "../secret.ogg"}}})", "inside the assets folder"},
        {R"({"clips": {"A": {"file": "/tmp/a.ogg"}}})", "inside the assets folder"},
        {R"({"clips": {"A": {"file": 3}}})", "clips.A.file: expected a string"},
        {R"({"clips": {"A": {}}})", "needs a \"file\", a \"length\" or both"},
    };
    for (const auto& [text, says] : cases) {
        TempDir dir;
        const fs::path file = dir.write("clips.json", text);
        std::string error;
        EXPECT_FALSE(engine::readClipList(file, error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
        // Without a line break, the error stays a single line when it is logged.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

} // namespace
