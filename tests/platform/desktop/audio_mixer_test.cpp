// The desktop's sound: how voices mix.

#include "engine/platform/desktop/audio_mixer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::AudioMixer;

// Mixes short constant clips through an AudioMixer and compares the samples with sums worked out
// by hand. The buffer starts at 99, so a sample the mixer leaves alone or merely adds to shows up.
// Every call moves the playing clips on, so the order and length of the calls matter.
std::vector<float> mix(AudioMixer& m, size_t frames) {
    std::vector<float> out(frames, 99.0f);
    m.mix(out.data(), frames);
    return out;
}

TEST(AudioMixer, VoicesMixAtTheirVolumesTimesTheListenerAndClipsEndOrLoop) {
    const std::vector<float> half(4, 0.5f);
    AudioMixer m;
    m.play(0, &half, 0.5f, false);
    m.play(1, &half, 1.0f, true);
    m.setListenerVolume(0.5f);
    EXPECT_EQ(mix(m, 4), std::vector<float>(4, (0.25f + 0.5f) * 0.5f));
    // Voice 0 has ended; voice 1 starts over.
    EXPECT_EQ(mix(m, 2), std::vector<float>(2, 0.25f));
    EXPECT_FALSE(m.playing(0));
    EXPECT_TRUE(m.playing(1));
    m.stop(1);
    EXPECT_EQ(mix(m, 2), std::vector<float>(2, 0.0f));
}

TEST(AudioMixer, OneShotsPlayOverTheVoiceTheNinthReplacesTheOldestAndStopSilencesAll) {
    const std::vector<float> tenth(100, 0.1f);
    AudioMixer m;
    for (size_t i = 0; i < AudioMixer::kOneShotsPerVoice + 1; ++i) {
        m.playOneShot(3, &tenth, 1.0f);
        // The first shot has played 90 of its 100 frames when the ninth starts, so without a
        // replacement nine would sum to 0.9.
        mix(m, 10);
    }
    // Eight under way: the ninth took the first one's place.
    EXPECT_NEAR(mix(m, 1)[0], 0.8f, 1e-5f);
    m.stop(3);
    EXPECT_EQ(mix(m, 1)[0], 0.0f);
}

TEST(AudioMixer, LoudSumsAreHeldWithinRange) {
    const std::vector<float> loud(4, 0.9f);
    AudioMixer m;
    m.play(0, &loud, 1.0f, true);
    m.play(1, &loud, 1.0f, true);
    // The sum of 1.8 is held at 1.
    EXPECT_EQ(mix(m, 4), std::vector<float>(4, 1.0f));
}

} // namespace
