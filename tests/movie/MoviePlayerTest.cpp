/*
 * Exercises the movie player end to end on generated movies, with time supplied by a FakeClock
 * that each test moves by hand. Every test opens a player through openMovie or openFile, calls
 * start, sets or advances the clock, then calls showDue to take the pictures that have come due
 * and checks pixels, times and counters. Tests with sound act as the audio device: they call fill
 * with buffers in the device's format and advance the clock by the duration pulled, because the
 * position does not move before the device pulls. The per-container tests run once for each format
 * and skip where no encoder exists; the rest cover letterboxing, dropping, refusals with one-line
 * errors, archive lookup and stopping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "MovieTestSupport.h"
#include "archive/ArchiveWriter.h"
#include "archive/DirPaths.h"
#include "archive/SarReader.h"
#include "movie/MoviePlayer.h"

namespace {

using movie::AudioFormat;
using movie::MovieFrame;
using movie::MovieOptions;
using movie::MoviePlayer;
using movie::MovieSource;

// Upper bound in milliseconds for each waitForDecoder call; a wait that reaches it fails the
// expectation instead of hanging the test.
constexpr int WAIT_MS = 10000;

// The player is declared after the clock, so it is destroyed first; its clock function also shares
// the counter, so the read stays valid either way.
struct Playback {
    FakeClock clock;
    std::unique_ptr<MoviePlayer> player;
    // Filled by MoviePlayer::open when it returns no player; tests print it when an assertion on
    // the player fails.
    CBString error;
};

// A default-constructed AudioFormat stands for no audio device in these tests, and hasAudio then
// reports false even for a movie with sound.
Playback openMovie(MovieSource source, int screen_w = 160, int screen_h = 120, AudioFormat audio = {})
{
    Playback p;
    MovieOptions options;
    options.screen_width_px = screen_w;
    options.screen_height_px = screen_h;
    options.audio = audio;
    // Every time the player reads comes from the test's counter, so the tests decide exactly when
    // pictures fall due.
    options.clock = p.clock.function();
    // open may return null and set error; the Playback is returned by value, moving the unique_ptr
    // out.
    p.player = MoviePlayer::open(std::move(source), options, p.error);
    return p;
}

Playback openFile(const std::string& name, int screen_w = 160, int screen_h = 120, AudioFormat audio = {})
{
    // TestMovies writes the named movie on first request, so the path is valid once this returns.
    return openMovie(MovieSource::fromPath(TestMovies::get().path(name)), screen_w, screen_h, audio);
}

// Takes every picture that is due at the clock's time, as the engine's
// loop does; returns the one on screen afterwards.
const MovieFrame* showDue(MoviePlayer& player)
{
    // Each pass first waits for the decoder thread, then asks whether another picture is due; the
    // loop ends at the first pass with none due, and the result may be null before any picture has
    // been shown.
    for (;;) {
        EXPECT_TRUE(player.waitForDecoder(WAIT_MS));
        if (!player.frameDue()) return player.currentFrame();
    }
}

// Pixels are stored row by row with width_px per row; size_t keeps y * width from overflowing int.
// Example: (80, 60) on a 160-pixel-wide frame is index 60 * 160 + 80 = 9680.
uint32_t pixelAt(const MovieFrame* frame, int x, int y)
{
    return frame->pixels[size_t(y) * size_t(frame->width_px) + size_t(x)];
}

// The parameter is a movie file name known to TestMovies; SetUp skips the test when that movie
// could not be made.
class EachContainer : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!TestMovies::get().has(GetParam())) GTEST_SKIP() << "no encoder for " << GetParam() << " here";
    }
};

TEST_P(EachContainer, PlaysToItsEndShowingEachSecondsColourOnTime)
{
    Playback p = openFile(GetParam());
    ASSERT_TRUE(p.player) << p.error;
    EXPECT_TRUE(p.player->hasVideo());
    EXPECT_FALSE(p.player->hasAudio());  // no device
    p.player->start();
    const uint32_t expected[] = {RED, GREEN, BLUE};
    int64_t finished_at = -1;
    // Steps 10 ms at a time up to four seconds, stopping at the first step where the player
    // reports finished.
    for (int64_t t = 0; t <= 4 * SECOND_US && finished_at < 0; t += 10000) {
        p.clock.set(t);
        const MovieFrame* frame = showDue(*p.player);
        if (p.player->finished()) finished_at = t;
        // Containers may start the picture a little after the sound.
        if (t < 40000 && !frame) continue;
        ASSERT_NE(frame, nullptr) << "at " << t;
        // The picture is never more than one frame behind the clock.
        EXPECT_LE(frame->time_us, t);
        // 40000 µs is one picture at 25 per second, plus the 10 ms clock step.
        EXPECT_LT(t - frame->time_us, 40000 + 10000) << "at " << t;
        const int64_t within_second = t % SECOND_US;
        // Colours are only checked between 200 and 800 ms into each second, away from the changes
        // where lossy coding blends neighbours. Example: t = 1350000 is 350000 into second 1, so
        // GREEN is expected.
        if (t < 3 * SECOND_US && within_second >= 200000 && within_second <= 800000) {
            EXPECT_TRUE(colourNear(pixelAt(frame, 80, 60), expected[t / SECOND_US])) << "at " << t;
        }
    }
    // The movie is three seconds long; finishing may come 50 ms early or 100 ms late.
    EXPECT_GE(finished_at, 3 * SECOND_US - 50000);
    EXPECT_LE(finished_at, 3 * SECOND_US + 100000);
    // Three seconds at 25 per second is 75 pictures; 70 allows for a few fewer at the start and
    // end.
    EXPECT_GE(p.player->framesShown(), 70u);
    // The clock never moves by more than a frame period per step, so no picture should be late
    // enough to drop.
    EXPECT_EQ(p.player->framesDropped(), 0u);
}

// Peak amplitude and the rate of the tone, from its upward swings through
// zero (with a margin, so that codec noise in quiet parts does not count).
struct ToneMeasure {
    // Largest absolute sample seen.
    double peak = 0;
    // Stays 0 when fewer than two upward swings were found.
    double frequency_hz = 0;
};

// A swing counts when the signal has gone below -0.1 and then rises above 0.1. The rate is the
// number of whole cycles between the first and last swing over the samples between them. Example:
// 441 swings spread over 44100 samples at 44100 Hz give 440 * 44100 / 44100 = 440 Hz.
ToneMeasure measureTone(const std::vector<float>& mono, int rate)
{
    ToneMeasure m;
    int swings = 0;
    size_t first = 0;
    size_t last = 0;
    bool below = false;
    for (size_t i = 0; i < mono.size(); ++i) {
        m.peak = std::max(m.peak, double(std::fabs(mono[i])));
        if (mono[i] < -0.1f) below = true;
        if (below && mono[i] > 0.1f) {
            below = false;
            if (swings++ == 0) first = i;
            last = i;
        }
    }
    // swings - 1 because N swings bound N - 1 cycles.
    if (swings > 1) m.frequency_hz = double(swings - 1) * rate / double(last - first);
    return m;
}

TEST_P(EachContainer, SoundComesInTheDevicesFormatAndLeadsThePicture)
{
    // One integer stereo device and one float mono device at different rates, so the player has to
    // convert format, channel count and rate.
    struct Device {
        AudioFormat format;
        const char* name;
    } devices[] = {
        {AudioFormat{44100, DEVICE_S16LSB, 2}, "s16 stereo 44100"},
        {AudioFormat{48000, DEVICE_F32LSB, 1}, "f32 mono 48000"},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        Playback p = openFile(GetParam(), 160, 120, device.format);
        ASSERT_TRUE(p.player) << p.error;
        ASSERT_TRUE(p.player->hasAudio());
        ASSERT_TRUE(p.player->waitForDecoder(WAIT_MS));
        p.player->start();
        // Before the device pulls, the clock does not move.
        p.clock.advance(2 * SECOND_US);
        EXPECT_EQ(p.player->positionUs(), 0);

        const int channels = device.format.channels;
        // Bytes per sample of one channel: 2 for 16-bit, 4 for 32-bit float.
        const int bytes = device.format.format == DEVICE_S16LSB ? 2 : 4;
        const int block = 1024;
        std::vector<float> left;
        bool green_seen = false;
        // 1000 pulls of 1024 samples are over twenty seconds of sound, far past the three-second
        // movie, so the cap only stops a player that never finishes.
        for (int pulls = 0; !p.player->finished() && pulls < 1000; ++pulls) {
            ASSERT_TRUE(p.player->waitForDecoder(WAIT_MS));
            std::vector<uint8_t> buffer(size_t(block) * channels * bytes, 0);
            p.player->fill(buffer.data(), int(buffer.size()));
            for (int i = 0; i < block; ++i) {
                // Samples are interleaved, so sample i starts at i * channels * bytes; only the
                // first channel is collected.
                const uint8_t* sample = buffer.data() + size_t(i) * channels * bytes;
                if (bytes == 2) {
                    int16_t l, r;
                    std::memcpy(&l, sample, 2);
                    std::memcpy(&r, sample + 2, 2);
                    // Both channels carry the same tone, so left and right may differ only by
                    // coding noise, 300 out of 32767.
                    EXPECT_NEAR(l, r, 300);  // lossy stereo coding
                    left.push_back(float(l) / 32767.0f);
                } else {
                    float v;
                    std::memcpy(&v, sample, 4);
                    left.push_back(v);
                }
            }
            // Moves the clock by the duration just pulled. Example: 1024 * 1000000 / 44100 = 23219
            // µs; at 48000 Hz it is 21333 µs.
            p.clock.advance(int64_t(block) * SECOND_US / device.format.frequency);
            const int64_t position = p.player->positionUs();
            const MovieFrame* frame = showDue(*p.player);
            // 1.3 to 1.7 s lies well inside the green second.
            if (frame && position > 1300000 && position < 1700000) {
                EXPECT_TRUE(colourNear(pixelAt(frame, 80, 60), GREEN)) << "at " << position;
                green_seen = true;
            }
        }
        EXPECT_TRUE(p.player->finished());
        EXPECT_TRUE(green_seen);
        // About three seconds of a 440 Hz tone at half scale (lossy codecs
        // and resampling allowed for); a mono device hears both channels
        // mixed down at -3 dB each.
        const ToneMeasure tone = measureTone(left, device.format.frequency);
        // Samples collected divided by the rate gives the seconds of sound delivered.
        EXPECT_NEAR(double(left.size()) / device.format.frequency, 3.0, 0.2);
        EXPECT_NEAR(tone.frequency_hz, 440.0, 2.0);
        // For the mono device: two channels at 0.5 each, scaled by about 0.707 and summed, give a
        // peak of about 0.707.
        EXPECT_NEAR(tone.peak, channels == 1 ? 0.5 * std::sqrt(2.0) : 0.5, 0.1);
    }
}

// The name generator keeps the text before the first dot, so "vp8.webm" becomes the case name
// "vp8".
INSTANTIATE_TEST_SUITE_P(Movies, EachContainer, ::testing::Values("mpeg1.mpg", "vp8.webm", "h264.mp4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// 8192 mono 16-bit samples, about 186 ms, are pulled at volume 100 and again at volume 50, and
// their peaks are compared.
TEST(MoviePlayer, VolumeScalesTheSoundAsTheMixerDoes)
{
    double peaks[2] = {};
    const int volumes[2] = {100, 50};
    for (int i = 0; i < 2; ++i) {
        Playback p = openFile("mpeg1.mpg", 160, 120, AudioFormat{44100, DEVICE_S16LSB, 1});
        ASSERT_TRUE(p.player) << p.error;
        p.player->setVolume(volumes[i]);
        ASSERT_TRUE(p.player->waitForDecoder(WAIT_MS));
        p.player->start();
        std::vector<int16_t> samples(8192, 0);
        p.player->fill(reinterpret_cast<uint8_t*>(samples.data()), int(samples.size() * 2));
        for (int16_t s : samples) peaks[i] = std::max(peaks[i], std::fabs(double(s)));
    }
    // A loud first peak makes the ratio meaningful; silence would give 0/0.
    EXPECT_GT(peaks[0], 10000.0);
    EXPECT_NEAR(peaks[1] / peaks[0], 0.5, 0.02);
}

// A 4:3 picture on 320x180 keeps the full height and is 180 * 4 / 3 = 240 wide, centred at x =
// (320 - 240) / 2 = 40; the frame handed out is screen-sized with opaque black bars.
TEST(MoviePlayer, LetterboxesAFourThreeMovieOnAWideScreen)
{
    Playback p = openFile("mpeg1.mpg", 320, 180);
    ASSERT_TRUE(p.player) << p.error;
    EXPECT_EQ(p.player->pictureRect(), (Rect{40, 0, 240, 180}));
    p.player->start();
    p.clock.set(500000);
    const MovieFrame* frame = showDue(*p.player);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width_px, 320);
    ASSERT_EQ(frame->height_px, 180);
    EXPECT_EQ(pixelAt(frame, 0, 90), 0xFF000000u);
    EXPECT_EQ(pixelAt(frame, 39, 90), 0xFF000000u);
    EXPECT_EQ(pixelAt(frame, 280, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(frame, 319, 179), 0xFF000000u);
    // The probes sit a few pixels inside the picture's edges so scaling blur at the border does
    // not count.
    EXPECT_TRUE(colourNear(pixelAt(frame, 44, 90), RED));
    EXPECT_TRUE(colourNear(pixelAt(frame, 160, 2), RED));
    EXPECT_TRUE(colourNear(pixelAt(frame, 275, 177), RED));
}

// The wide recipe is 192x108; on 320x240 it fills the width and is 320 * 108 / 192 = 180 high,
// centred at y = (240 - 180) / 2 = 30.
TEST(MoviePlayer, LetterboxesAWideMovieOnAFourThreeScreen)
{
    Playback p = openFile("wide.mpg", 320, 240);
    ASSERT_TRUE(p.player) << p.error;
    EXPECT_EQ(p.player->pictureRect(), (Rect{0, 30, 320, 180}));
    p.player->start();
    p.clock.set(1500000);
    const MovieFrame* frame = showDue(*p.player);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pixelAt(frame, 160, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(frame, 160, 29), 0xFF000000u);
    EXPECT_EQ(pixelAt(frame, 0, 210), 0xFF000000u);
    EXPECT_TRUE(colourNear(pixelAt(frame, 160, 33), GREEN));
    EXPECT_TRUE(colourNear(pixelAt(frame, 2, 120), GREEN));
    EXPECT_TRUE(colourNear(pixelAt(frame, 317, 206), GREEN));
}

// After a first picture at 40 ms the clock jumps to 2.5 s; the picture then shown must lie within
// one frame period of 2.5 s.
TEST(MoviePlayer, DropsLatePicturesWhenTheClockJumpsAhead)
{
    Playback p = openFile("mpeg1.mpg");
    ASSERT_TRUE(p.player) << p.error;
    p.player->start();
    p.clock.set(40000);
    const MovieFrame* first = showDue(*p.player);
    ASSERT_NE(first, nullptr);
    EXPECT_LE(first->time_us, 40000);
    EXPECT_TRUE(colourNear(pixelAt(first, 80, 60), RED));
    p.clock.set(2500000);
    const MovieFrame* frame = showDue(*p.player);
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->time_us, 2500000 - 40000);
    EXPECT_LE(frame->time_us, 2500000);
    EXPECT_TRUE(colourNear(pixelAt(frame, 80, 60), BLUE));
    // About 61 pictures were due in between: a few were handed out in
    // passing, the rest were dropped.
    EXPECT_GE(p.player->framesDropped(), 40u);
    EXPECT_GE(p.player->framesDropped() + p.player->framesShown(), 60u);
}

// The clock is advanced by the pulled duration throughout, so after the sound ends position is
// carried by the clock alone.
TEST(MoviePlayer, PicturesOutlastingTheSoundStillPlayToTheEnd)
{
    // One second of sound under three of pictures: once the sound is gone
    // the clock runs on by itself.
    Playback p = openFile("short-sound.mpg", 160, 120, AudioFormat{44100, DEVICE_S16LSB, 2});
    ASSERT_TRUE(p.player) << p.error;
    ASSERT_TRUE(p.player->hasAudio());
    p.player->start();
    const int block = 1024;
    bool blue_seen = false;
    for (int pulls = 0; !p.player->finished() && pulls < 1000; ++pulls) {
        ASSERT_TRUE(p.player->waitForDecoder(WAIT_MS));
        std::vector<int16_t> buffer(size_t(block) * 2, 0);
        p.player->fill(reinterpret_cast<uint8_t*>(buffer.data()), int(buffer.size() * 2));
        p.clock.advance(int64_t(block) * SECOND_US / 44100);
        const int64_t position = p.player->positionUs();
        const MovieFrame* frame = showDue(*p.player);
        // Keeps the result of the last check in the window, so a picture still blue at its end is
        // what counts.
        if (frame && position > 2300000 && position < 2700000) blue_seen = colourNear(pixelAt(frame, 80, 60), BLUE);
    }
    EXPECT_TRUE(p.player->finished());
    EXPECT_TRUE(blue_seen);
    EXPECT_GE(p.player->positionUs(), 3 * SECOND_US - 50000);
}

// A movie without sound reports no audio even with a device open, so its pictures follow the clock
// set directly.
TEST(MoviePlayer, AMovieWithoutSoundPlaysOnTheCallersClockWithADeviceOpen)
{
    Playback p = openFile("silent.mpg", 160, 120, AudioFormat{44100, DEVICE_S16LSB, 2});
    ASSERT_TRUE(p.player) << p.error;
    EXPECT_FALSE(p.player->hasAudio());
    p.player->start();
    // Filled with 7 so that an untouched buffer can be told from written silence.
    std::vector<int16_t> buffer(2048, 7);
    p.player->fill(reinterpret_cast<uint8_t*>(buffer.data()), int(buffer.size() * 2));
    EXPECT_EQ(buffer[100], 7);  // the device's buffer is left as it was
    p.clock.set(1500000);
    const MovieFrame* frame = showDue(*p.player);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(colourNear(pixelAt(frame, 80, 60), GREEN));
}

// findMovie leaves an empty source and the error line; opening that source gives no player and the
// same line.
TEST(MoviePlayer, AMissingMovieGivesOneLine)
{
    TempDir dir;
    DirPaths paths(dir.path());
    DirectReader reader(&paths);
    CBString error;
    MovieSource source = movie::findMovie(reader, "movie/none.mpg", error);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(error, " *** can't find file [movie/none.mpg] ***");
    Playback p = openMovie(std::move(source));
    EXPECT_EQ(p.player, nullptr);
    EXPECT_EQ(p.error, " *** can't find file [movie/none.mpg] ***");
}

// Each case must be refused with an error that starts with the movie's name and holds no line
// feed; rfind(prefix, 0) == 0 tests that the error starts with the prefix.
TEST(MoviePlayer, BytesThatAreNoMovieAreRefusedWithOneLine)
{
    const std::string movie = TestMovies::get().bytes("mpeg1.mpg");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.mpg", ""},
        {"text.mpg", "this is not a movie at all\n"},
        {"zeros.mpg", std::string(100000, '\0')},
        {"headless.mpg", movie.substr(movie.size() - 2048)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playback p = openMovie(MovieSource::fromBytes(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), c.name));
        EXPECT_EQ(p.player, nullptr);
        EXPECT_EQ(p.error.rfind(" *** can't play movie [" + std::string(c.name) + "]: ", 0), 0u) << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

TEST(MoviePlayer, APictureLargerThanAnyMovieIsRefusedBeforeDecoding)
{
    // A raw-video header is enough to claim any size.
    const std::string header = "YUV4MPEG2 W8192 H8192 F25:1 Ip A1:1 C420jpeg\nFRAME\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    // Only 4096 filler bytes follow, far less than one 8192x8192 picture, so the refusal has to
    // come from the size in the header.
    bytes.resize(bytes.size() + 4096, 0x80);
    Playback p = openMovie(MovieSource::fromBytes(bytes, "huge.y4m"));
    EXPECT_EQ(p.player, nullptr);
    EXPECT_EQ(p.error, " *** can't play movie [huge.y4m]: picture size 8192x8192 refused ***");

    // The same header at a small size plays.
    const std::string small = "YUV4MPEG2 W16 H16 F25:1 Ip A1:1 C420jpeg\nFRAME\n";
    bytes.assign(small.begin(), small.end());
    // One 16x16 4:2:0 picture: 256 luma bytes plus two 64-byte chroma planes, 384 in all. A square
    // picture on 160x120 is 120 wide at x = 20.
    bytes.resize(bytes.size() + 16 * 16 * 3 / 2, 0x80);
    p = openMovie(MovieSource::fromBytes(bytes, "small.y4m"));
    ASSERT_NE(p.player, nullptr) << p.error;
    EXPECT_EQ(p.player->pictureRect(), (Rect{20, 0, 120, 120}));
}

TEST(MoviePlayer, ACutMoviePlaysWhatItHasAndEnds)
{
    const std::string movie = TestMovies::get().bytes("mpeg1.mpg");
    // Keeps the first two fifths of the bytes; the red picture at 0.3 s is expected to survive,
    // and a clock far past the end must still end playback.
    const std::string cut = movie.substr(0, movie.size() * 2 / 5);
    Playback p = openMovie(MovieSource::fromBytes(std::vector<uint8_t>(cut.begin(), cut.end()), "cut.mpg"));
    ASSERT_TRUE(p.player) << p.error;
    p.player->start();
    p.clock.set(300000);
    const MovieFrame* frame = showDue(*p.player);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(colourNear(pixelAt(frame, 80, 60), RED));
    p.clock.set(10 * SECOND_US);
    showDue(*p.player);
    EXPECT_TRUE(p.player->finished());
}

TEST(MoviePlayer, PlaysAnArchiveMemberAndStreamsALooseFile)
{
    const std::string movie = TestMovies::get().bytes("mpeg1.mpg");
    TempDir dir;
    std::vector<unsigned char> archive;
    CBString error;
    // The member is stored with a backslash and the loose file in upper case, while the cases
    // below look them up with a forward slash and in lower case.
    ArchiveMember member{"movie\\op.mpg", 0, std::vector<unsigned char>(movie.begin(), movie.end()),
                         uint32_t(movie.size())};
    ASSERT_TRUE(buildArchive(BaseReader::ARCHIVE_SAR, {member}, nullptr, archive, error)) << error;
    dir.write("arc.sar", std::string(archive.begin(), archive.end()));
    dir.write("ED.MPG", movie);
    DirPaths paths(dir.path());
    SarReader reader(&paths);
    // open returns 0 on success.
    ASSERT_EQ(reader.open("arc.sar"), 0);

    struct Case {
        const char* name;
        bool from_disk;
    } cases[] = {{"movie/op.mpg", false}, {"ed.mpg", true}};
    // The archive member must come from the archive and the loose file from disk, and both must
    // show blue at 2.5 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieSource source = movie::findMovie(reader, c.name, error);
        ASSERT_FALSE(source.empty()) << error;
        EXPECT_EQ(source.fromDisk(), c.from_disk);
        Playback p = openMovie(std::move(source));
        ASSERT_TRUE(p.player) << p.error;
        p.player->start();
        p.clock.set(2500000);
        const MovieFrame* frame = showDue(*p.player);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(colourNear(pixelAt(frame, 80, 60), BLUE));
    }
}

// Each block destroys its Playback at the closing brace, so every state also ends in destruction.
TEST(MoviePlayer, StopsCleanlyFromEveryState)
{
    {
        // Destroyed while the worker is still opening its queues.
        Playback p = openFile("mpeg1.mpg");
        ASSERT_TRUE(p.player) << p.error;
    }
    {
        // Resting with full queues, never started; stopped twice.
        Playback p = openFile("mpeg1.mpg", 160, 120, AudioFormat{44100, DEVICE_S16LSB, 2});
        // After stop, fill leaves the device buffer as it was, waitForDecoder returns at once, and
        // the movie does not count as finished.
        ASSERT_TRUE(p.player->waitForDecoder(WAIT_MS));
        p.player->stop();
        p.player->stop();
        std::vector<int16_t> buffer(512, 3);
        p.player->fill(reinterpret_cast<uint8_t*>(buffer.data()), int(buffer.size() * 2));
        EXPECT_EQ(buffer[0], 3);
        EXPECT_TRUE(p.player->waitForDecoder(0));
        EXPECT_FALSE(p.player->finished());
    }
    {
        // In the middle of playing.
        Playback p = openFile("vp8.webm");
        ASSERT_TRUE(p.player) << p.error;
        p.player->start();
        p.clock.set(1200000);
        ASSERT_NE(showDue(*p.player), nullptr);
        // The last picture taken stays available after stop.
        p.player->stop();
        EXPECT_NE(p.player->currentFrame(), nullptr);
    }
}

}  // namespace
