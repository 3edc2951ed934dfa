// Channel roles, volume arithmetic, substitute and voice file names, the
// fade-out curve and the music cache.

#include "sound/MusicCache.h"
#include "sound/SoundChannels.h"

#include <gtest/gtest.h>

using namespace sound;

// The voice channel uses the voice volume; each numbered channel from 1 up to DWAVE_CHANNELS - 1
// uses the effect volume.
TEST(SoundChannels, EachChannelPlaysAtItsRolesVolume)
{
    EXPECT_EQ(volumeRoleOf(CH_VOICE), VolumeRole::VOICE);
    for (int channel = 1; channel < DWAVE_CHANNELS; ++channel) EXPECT_EQ(volumeRoleOf(channel), VolumeRole::EFFECT);
    EXPECT_EQ(volumeRoleOf(CH_WAVE), VolumeRole::EFFECT);
    EXPECT_EQ(volumeRoleOf(CH_MUSIC), VolumeRole::MUSIC);
    // Both parts of loopbgm follow the effect volume, not the music's.
    EXPECT_EQ(volumeRoleOf(CH_LOOPBGM_INTRO), VolumeRole::EFFECT);
    EXPECT_EQ(volumeRoleOf(CH_LOOPBGM_LOOP), VolumeRole::EFFECT);
    // The mixer has 55 channels in all.
    EXPECT_EQ(MIXER_CHANNELS, 55);
}

TEST(SoundChannels, ScriptNumbersAreHeldToTheirRanges)
{
    // Script channels are held to 0..49; INT_MIN is written as -2147483647 - 1 because 2147483648
    // does not fit in an int literal.
    const int channels[][2] = {{-3, 0}, {0, 0}, {1, 1}, {49, 49}, {50, 49}, {60, 49}, {-2147483647 - 1, 0}};
    for (auto& c : channels) EXPECT_EQ(clampScriptChannel(c[0]), c[1]) << c[0];
    // volume -> mixer volume (x 128 / 100, truncated), out-of-range held.
    const int volumes[][2] = {{100, 128}, {50, 64}, {1, 1}, {0, 0}, {99, 126}, {-20, 0}, {250, 128}, {2147483647, 128}};
    for (auto& v : volumes) EXPECT_EQ(mixerVolume(v[0]), v[1]) << v[0];
    EXPECT_EQ(clampVolume(-1), 0);
    EXPECT_EQ(clampVolume(101), 100);
    EXPECT_EQ(clampVolume(37), 37);
}

TEST(SoundChannels, CdTrackSubstitutesAndVoiceFiles)
{
    // Track numbers are padded to two digits, and 100 keeps all three.
    EXPECT_EQ(cdTrackFileName(3, CdSubstitute::MP3), "cd/track03.mp3");
    EXPECT_EQ(cdTrackFileName(12, CdSubstitute::OGG), "cd/track12.ogg");
    EXPECT_EQ(cdTrackFileName(7, CdSubstitute::WAV), "cd/track07.wav");
    EXPECT_EQ(cdTrackFileName(100, CdSubstitute::WAV), "cd/track100.wav");

    // A "v" prefix maps to "wav\" and "dv" to "voice\" with the rest kept ("1a" too); when no
    // digit follows the prefix, the result is empty.
    EXPECT_EQ(voiceFileName("v12"), "wav\\12");
    EXPECT_EQ(voiceFileName("dv0301"), "voice\\0301");
    EXPECT_EQ(voiceFileName("v1a"), "wav\\1a");
    EXPECT_EQ(voiceFileName("vsp"), "");
    EXPECT_EQ(voiceFileName("v"), "");
    EXPECT_EQ(voiceFileName("dv"), "");
    EXPECT_EQ(voiceFileName("dwave"), "");
}

TEST(SoundChannels, FadeRunsLinearlyToSilence)
{
    // The result falls linearly with the second argument over the third: 80 halfway gives 40, 1 ms
    // before the end truncates 0.1 to 0, and a zero length or later time gives silence, while
    // negative elapsed time gives the full volume.
    EXPECT_EQ(fadeVolume(100, 0, 1000), 100);
    EXPECT_EQ(fadeVolume(100, 250, 1000), 75);
    EXPECT_EQ(fadeVolume(80, 500, 1000), 40);
    EXPECT_EQ(fadeVolume(100, 999, 1000), 0);
    EXPECT_EQ(fadeVolume(100, 1000, 1000), 0);
    EXPECT_EQ(fadeVolume(100, 5000, 1000), 0);
    EXPECT_EQ(fadeVolume(100, 0, 0), 0);
    EXPECT_EQ(fadeVolume(100, -5, 1000), 100);
    // Long fades do not overflow.
    EXPECT_EQ(fadeVolume(100, 1, 2147483647), 99);
}

TEST(MusicCache, HitsOnlyForTheSameNameAndLength)
{
    // The cache matches on the name, ignoring case, together with the byte length, and clear
    // empties it.
    MusicCache cache;
    auto bytes = std::make_shared<const SoundBytes>(SoundBytes(100, 1));
    cache.hold("bgm\\a.ogg", bytes);
    EXPECT_EQ(cache.find("bgm\\a.ogg", 100), bytes);
    EXPECT_EQ(cache.find("BGM\\A.OGG", 100), bytes);  // archive names ignore case
    // Another file of the same length is another piece of music.
    EXPECT_EQ(cache.find("bgm\\b.ogg", 100), nullptr);
    EXPECT_EQ(cache.find("bgm\\a.ogg", 99), nullptr);
    cache.clear();
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(cache.find("bgm\\a.ogg", 100), nullptr);
}
