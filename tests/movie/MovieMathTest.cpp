/*
 * Checks the arithmetic the movie player relies on: how decoded float samples are mixed into each
 * output format, how a picture is letterboxed, and how the movie clock is derived. mixSamples adds
 * scaled samples onto what is already in the buffer and clips the sum to the format's range.
 * bytesPerSample gates which formats are written at all. MovieClock follows the caller's time
 * until it is told to follow sound; after that, each audioPulled call sets the position the
 * picture may reach.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "movie/AudioMix.h"
#include "movie/Letterbox.h"
#include "movie/MovieClock.h"

namespace {

using namespace movie;

// Format codes as mixSamples and bytesPerSample take them; each name gives the sample layout the
// tests expect that code to select.
constexpr int S16LSB = 0x8010;
constexpr int S16MSB = 0x9010;
constexpr int U8 = 0x0008;
constexpr int S8 = 0x8008;
constexpr int U16LSB = 0x0010;
constexpr int S32LSB = 0x8020;
constexpr int F32LSB = 0x8120;

TEST(AudioMix, SixteenBitSamplesAreScaledAddedAndClipped)
{
    const float src[] = {0.5f, -0.5f, 1.0f, -1.0f};
    int16_t dst[] = {0, 100, 30000, -30000};
    mixSamples(src, 4, reinterpret_cast<uint8_t*>(dst), S16LSB, 1.0f);
    EXPECT_EQ(dst[0], 16384);  // 0.5 x 32767, rounded
    EXPECT_EQ(dst[1], 100 - 16384);
    // 30000 + 32767 and -30000 - 32767 overflow, so the sums clip to the ends of the signed 16-bit
    // range.
    EXPECT_EQ(dst[2], 32767);
    EXPECT_EQ(dst[3], -32768);
}

TEST(AudioMix, BigEndianAndUnsignedFormatsKeepTheirLayout)
{
    const float src[] = {0.5f};
    uint8_t be[2] = {0, 0};
    mixSamples(src, 1, be, S16MSB, 1.0f);
    // 16384 is 0x4000, written high byte first.
    EXPECT_EQ(be[0], 0x40);
    EXPECT_EQ(be[1], 0x00);

    // Unsigned silence is the middle of the range.
    uint8_t u8[1] = {0x80};
    mixSamples(src, 1, u8, U8, 1.0f);
    EXPECT_EQ(u8[0], 0x80 + 64);
    int8_t s8[1] = {0};
    const float down[] = {-1.0f};
    mixSamples(down, 1, reinterpret_cast<uint8_t*>(s8), S8, 1.0f);
    // Eight-bit samples scale by 127, so -1.0 reaches -127, not -128.
    EXPECT_EQ(s8[0], -127);
    uint16_t u16[1] = {0x8000};
    mixSamples(down, 1, reinterpret_cast<uint8_t*>(u16), U16LSB, 1.0f);
    EXPECT_EQ(u16[0], 0x8000 - 32767);
}

TEST(AudioMix, WideAndFloatFormats)
{
    const float src[] = {0.25f, 0.75f};
    int32_t s32[2] = {0, 2147483000};
    mixSamples(src, 2, reinterpret_cast<uint8_t*>(s32), S32LSB, 1.0f);
    EXPECT_NEAR(s32[0], 536870912, 1);
    // 2147483000 plus 0.75 of full scale clips to the largest int32.
    EXPECT_EQ(s32[1], 2147483647);
    float f32[2] = {0.1f, 0.5f};
    mixSamples(src, 2, reinterpret_cast<uint8_t*>(f32), F32LSB, 1.0f);
    // Float output is added unscaled: 0.1 + 0.25 = 0.35, and 0.5 + 0.75 clips to 1.0.
    EXPECT_FLOAT_EQ(f32[0], 0.35f);
    EXPECT_FLOAT_EQ(f32[1], 1.0f);
}

TEST(AudioMix, VolumeFollowsTheMixersScale)
{
    EXPECT_FLOAT_EQ(volumeGain(100), 1.0f);
    // Volume 0..100 maps onto 0..128 of 128; 250 is capped at full gain.
    EXPECT_FLOAT_EQ(volumeGain(50), 64.0f / 128.0f);
    EXPECT_FLOAT_EQ(volumeGain(1), 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(volumeGain(0), 0.0f);
    EXPECT_FLOAT_EQ(volumeGain(250), 1.0f);
    const float src[] = {1.0f};
    int16_t dst[1] = {0};
    mixSamples(src, 1, reinterpret_cast<uint8_t*>(dst), S16LSB, volumeGain(50));
    EXPECT_EQ(dst[0], 16384);
}

TEST(AudioMix, FormatsThatCannotBeWrittenAreLeftAlone)
{
    EXPECT_EQ(bytesPerSample(S16LSB), 2);
    EXPECT_EQ(bytesPerSample(F32LSB), 4);
    EXPECT_EQ(bytesPerSample(0x8018), 0);  // 24-bit
    EXPECT_EQ(bytesPerSample(0x8110), 0);  // 16-bit float
    const float src[] = {1.0f};
    uint8_t dst[4] = {1, 2, 3, 4};
    // With a byte size of 0 nothing is written and the buffer keeps its bytes.
    mixSamples(src, 1, dst, 0x8018, 1.0f);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[3], 4);
}

TEST(Letterbox, PicturesKeepTheirAspectCentred)
{
    struct Case {
        const char* name;
        int64_t dw, dh;
        int sw, sh;
        Rect expected;
    } cases[] = {
        {"4:3 in 16:9", 160, 120, 640, 360, Rect{80, 0, 480, 360}},
        {"16:9 in 4:3", 1280, 720, 640, 480, Rect{0, 60, 640, 360}},
        {"same aspect", 320, 240, 640, 480, Rect{0, 0, 640, 480}},
        {"anamorphic 720x576 at 16:15", 720 * 16, 576 * 15, 640, 480, Rect{0, 0, 640, 480}},
        {"very wide", 10000, 1, 640, 480, Rect{0, 239, 640, 1}},
        {"degenerate", 0, 0, 640, 480, Rect{0, 0, 640, 480}},
    };
    // For example, 4:3 in 640x360 takes the full height and is 480 wide, so x = (640 - 480) / 2 =
    // 80. The anamorphic case reduces to 4:3 and fills the screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(letterbox(c.dw, c.dh, c.sw, c.sh), c.expected);
    }
}

TEST(MovieClock, WithoutSoundItIsTheCallersClockSinceStart)
{
    MovieClock clock;
    EXPECT_EQ(clock.position(5000), 0);
    clock.start(1000);
    EXPECT_EQ(clock.position(1000), 0);
    EXPECT_EQ(clock.position(41000), 40000);
}

TEST(MovieClock, SoundLeadsAndThePositionNeverPassesWhatWasDelivered)
{
    MovieClock clock;
    clock.followAudio(true);
    clock.start(0);
    EXPECT_EQ(clock.position(500000), 0);  // nothing pulled yet
    // Position runs on from the pull at 1000000 but stops at the 93000 delivered. Once sound has
    // ended it runs freely: 93000 + 100000.
    clock.audioPulled(1000000, 0, 93000, false);
    EXPECT_EQ(clock.position(1000000), 0);
    EXPECT_EQ(clock.position(1040000), 40000);
    EXPECT_EQ(clock.position(1500000), 93000);  // starved: the picture waits
    clock.audioPulled(1600000, 93000, 0, true);
    EXPECT_EQ(clock.position(1700000), 193000);  // ended: runs on
}

TEST(MovieClock, LatencyHoldsThePictureBackAndRunningWithoutSoundIsContinuous)
{
    MovieClock clock;
    clock.followAudio(true);
    clock.setLatency(20000);
    clock.start(0);
    clock.audioPulled(0, 100000, 50000, false);
    // Latency is subtracted: 100000 - 20000 = 80000. Without sound the clock keeps going from
    // 110000.
    EXPECT_EQ(clock.position(0), 80000);
    EXPECT_EQ(clock.position(30000), 110000);
    clock.runWithoutSound(30000);
    EXPECT_EQ(clock.position(30000), 110000);
    EXPECT_EQ(clock.position(530000), 610000);
}

}  // namespace
