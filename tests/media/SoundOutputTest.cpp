// What is heard: the tavrel executable in a child process with SDL's disk
// audio driver, which writes the mixed output (44.1 kHz, signed 16-bit,
// stereo) to a file instead of a sound card.

#include "SoundFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int BLOCK_FRAMES = RATE / 100;  // 10 ms
constexpr int SILENCE = 200;              // peaks below this count as silence

struct Played {
    int status;
    std::string err;
    std::vector<int> block_peaks;  // the loudest sample of each 10 ms
};

Played playRecorded(const TempDir& dir, const std::string& arguments, const std::string& environment = "")
{
    const std::string command = "cd '" + dir.path() + "' && env XDG_DATA_HOME='" + dir.path() +
                                "xdg' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                                dir.path() + "out.raw' " + environment + " '" TAVREL_BINARY_DIR "/tavrel' " +
                                arguments + " > .out 2> .err";
    const int raw = std::system(command.c_str());
    Played played{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1000, dir.read(".err"), {}};
    const std::string pcm = dir.read("out.raw");
    const size_t frames = pcm.size() / 4;
    for (size_t start = 0; start + BLOCK_FRAMES <= frames; start += BLOCK_FRAMES) {
        int peak = 0;
        for (size_t i = start * 2; i < (start + BLOCK_FRAMES) * 2; ++i) {
            int16_t sample;
            std::memcpy(&sample, pcm.data() + i * 2, 2);
            peak = std::max(peak, std::abs(int(sample)));
        }
        played.block_peaks.push_back(peak);
    }
    return played;
}

struct SoundRun {
    size_t first_block;
    size_t blocks;
    int peak;
};

// The stretches of sound between silences.
std::vector<SoundRun> soundRuns(const std::vector<int>& peaks)
{
    std::vector<SoundRun> runs;
    for (size_t i = 0; i < peaks.size(); ++i) {
        if (peaks[i] < SILENCE) continue;
        if (runs.empty() || runs.back().first_block + runs.back().blocks != i) runs.push_back({i, 0, 0});
        ++runs.back().blocks;
        runs.back().peak = std::max(runs.back().peak, peaks[i]);
    }
    return runs;
}

}  // namespace

TEST(SoundOutput, EffectVolumeScalesWhatIsHeardAndWavestopSilences)
{
    TempDir dir;
    dir.write("game/tone.wav", sound_files::wav(400, 440.0, 0.5));
    dir.write("game/long.wav", sound_files::wav(5000, 440.0, 0.5));
    dir.write("game/0.utf",
              "*define\ngame\n*start\nwait 300\n"
              "dwave 1,\"tone.wav\"\nwait 900\n"
              "sevol 50\ndwave 1,\"tone.wav\"\nwait 900\n"
              "sevol 100\nwaveloop \"long.wav\"\nwait 500\nwavestop\nwait 800\nend\n");
    Played played = playRecorded(dir, "game");
    ASSERT_EQ(played.status, 0) << played.err;
    std::vector<SoundRun> runs = soundRuns(played.block_peaks);
    ASSERT_EQ(runs.size(), 3u) << "blocks recorded: " << played.block_peaks.size();

    // Full volume: the tone's own amplitude (half of full scale).
    EXPECT_NEAR(runs[0].peak, 16384, 1200);
    EXPECT_NEAR(runs[0].blocks, 40, 6);
    // Half the effect volume: half the amplitude.
    EXPECT_NEAR(double(runs[1].peak) / runs[0].peak, 0.5, 0.05);
    // The looping sound lasted until wavestop, far short of its 5 s...
    EXPECT_GT(runs[2].blocks, 30u);
    EXPECT_LT(runs[2].blocks, 150u);
    // ...and what followed it was silence.
    const size_t after = runs[2].first_block + runs[2].blocks;
    EXPECT_GT(played.block_peaks.size() - after, 40u);
}

TEST(SoundOutput, DemoIsHeard)
{
    TempDir dir;
    Played played = playRecorded(dir, "--autoplay '" TAVREL_SOURCE_DIR "/demo'");
    ASSERT_EQ(played.status, 0) << played.err;
    std::vector<SoundRun> runs = soundRuns(played.block_peaks);
    ASSERT_FALSE(runs.empty());
    size_t loud_blocks = 0;
    for (const SoundRun& run : runs) loud_blocks += run.blocks;
    // Music from the first statements on (start-up, fonts included, may
    // take a while on a busy machine): most of the recording from there is
    // sound. Unattended play shows the whole demo in well under a second,
    // so start-up is a large and varying share of the recording; it is
    // left out.
    EXPECT_GT(loud_blocks * 2, played.block_peaks.size() - runs.front().first_block);
    EXPECT_LT(runs.front().first_block, 300u);
}

TEST(SoundOutput, WithoutASoundCardSoundCommandsAreSilentAndWaitsEnd)
{
    TempDir dir;
    dir.write("game/voice/1", sound_files::wav(2000));
    dir.write("game/music.ogg", sound_files::oggVorbis(1000));
    dir.write("game/0.utf",
              "*define\nautomode\nautomode_time 50\ngame\n*start\nbgm \"music.ogg\"\ndwave 1,\"missing.wav\"\n"
              "menu_automode\ndv1\n^!s0voiced@\nmp3fadeout 100\nplay \"*2\"\nsay \"done\"\nend\n");
    const std::string command = "cd '" + dir.path() + "' && env XDG_DATA_HOME='" + dir.path() +
                                "xdg' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver '" TAVREL_BINARY_DIR
                                "/tavrel' game > .out 2> .err";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_NE(dir.read(".out").find("\"done\""), std::string::npos);
    // The message about the device, and nothing about each sound (not even
    // the missing one: nothing is looked up without a device).
    const std::string err = dir.read(".err");
    const std::string expected = "Adding: game\nCouldn't open audio device!\n  reason: [";
    EXPECT_EQ(err.compare(0, expected.size(), expected), 0) << err;
    for (const char* noise : {"Error", "not found", "can't", "sound font", "Warning"})
        EXPECT_EQ(err.find(noise), std::string::npos) << noise << " in: " << err;
}
