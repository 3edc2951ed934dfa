// Movies through the real engine, headless: `mpegplay` with generated
// movies (one solid colour per second, a 440 Hz tone), subtitles, skipping,
// quitting, and the movies that cannot be played. Silent movies run on the
// virtual clock; a movie with sound follows the audio device in real time.

#include "ScriptRunner.h"
#include "SoundFiles.h"

#include "MovieGenerator.h"
#include "archive/ArchiveWriter.h"
#include "archive/BaseReader.h"
#include "media/MediaSystem.h"
#include "media/SoundMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t GREEN = 0x00FF00;
constexpr uint32_t BLUE = 0x0000FF;
constexpr uint32_t BLACK = 0x000000;

std::string game(const std::string& body) { return "*define\ngame\n*start\n" + body; }

// Three seconds of red, green and blue at 160x120 (the screen's aspect),
// no sound: played on the virtual clock alone.
MovieRecipe silentColours()
{
    MovieRecipe recipe;
    recipe.audio_codec.clear();
    return recipe;
}

std::string movieBytes(const MovieRecipe& recipe)
{
    TempDir dir;
    std::string error;
    EXPECT_TRUE(writeMovie(recipe, dir.file("movie"), error)) << error;
    return readFile(dir.file("movie"));
}

// Whether every channel of pixel is within tolerance of 0xRRGGBB (codecs
// lose a little).
bool near(uint32_t pixel, uint32_t rgb, int tolerance = 48)
{
    for (int shift : {16, 8, 0}) {
        const int got = int((pixel >> shift) & 0xFF), want = int((rgb >> shift) & 0xFF);
        if (std::abs(got - want) > tolerance) return false;
    }
    return true;
}

media::ImagePixels shown(TavrelLabel& engine)
{
    media::ImagePixels screen;
    EXPECT_TRUE(engine.window && engine.window->readScreen(screen));
    return screen;
}

uint32_t shownAt(TavrelLabel& engine, int x, int y)
{
    const media::ImagePixels screen = shown(engine);
    if (x >= screen.width || y >= screen.height) return 0xDEADBEEF;
    return screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)] & 0xFFFFFF;
}

// How many pixels of rows top..top+height-1 (all columns) are near rgb.
int countNear(const media::ImagePixels& screen, int top, int height, uint32_t rgb)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(top + height, screen.height); ++y)
        for (int x = 0; x < screen.width; ++x)
            if (near(screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)], rgb, 40)) ++count;
    return count;
}

// The number the first `say` printed (-1 when none).
int saidNumber(const ScriptRun& run)
{
    const std::vector<std::string> lines = run.lines();
    return lines.empty() ? -1 : std::atoi(lines[0].c_str() + (lines[0][0] == '"' ? 1 : 0));
}

media::MediaEvent press(media::MediaEvent::Kind kind, int32_t code)
{
    media::MediaEvent event;
    event.kind = kind;
    if (kind == media::MediaEvent::KEY_DOWN || kind == media::MediaEvent::KEY_UP) event.key = code;
    else event.button = code;
    return event;
}

class Movies : public ::testing::Test {
protected:
    void SetUp() override { runner.dir().write("game/rgb.mpg", silentMovie()); }

    static const std::string& silentMovie()
    {
        static const std::string bytes = movieBytes(silentColours());
        return bytes;
    }

    ScriptRunner runner;
};

// ---- Playing ----

TEST_F(Movies, PicturesShowTheirColoursAtTheirTimesAndTheScriptGoesOnAtTheEnd)
{
    std::vector<uint32_t> centre, corner;
    for (uint32_t at : {500u, 1500u, 2500u})
        runner.callAt(at, [&](TavrelLabel& e) {
            centre.push_back(shownAt(e, 320, 240));
            corner.push_back(shownAt(e, 8, 470));
        });
    ScriptRun run = runner.run(game("bg white, 1\nresettimer\nmpegplay \"rgb.mpg\", 0\ngettimer %0\nsay %0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(centre.size(), 3u);
    const uint32_t colours[] = {RED, GREEN, BLUE};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(centre[i], colours[i])) << i << ": " << std::hex << centre[i];
        EXPECT_TRUE(near(corner[i], colours[i])) << i << ": " << std::hex << corner[i];
    }
    // The statement after the movie runs once the movie's three seconds
    // are over, and not long after.
    EXPECT_GE(saidNumber(run), 3000);
    EXPECT_LT(saidNumber(run), 3200);
    EXPECT_FALSE(run.engine->movie.playing());
}

TEST_F(Movies, AWidePictureIsLetterboxedOnTheScreen)
{
    MovieRecipe wide = silentColours();
    wide.width_px = 192;
    wide.height_px = 108;
    runner.dir().write("game/wide.mpg", movieBytes(wide));
    std::vector<uint32_t> seen;
    runner.callAt(500, [&](TavrelLabel& e) {
        // 16:9 on 640x480: 640x360 in the middle, bars of 60 above and below.
        seen = {shownAt(e, 320, 30), shownAt(e, 320, 66), shownAt(e, 5, 240), shownAt(e, 320, 414),
                shownAt(e, 320, 450)};
    });
    ScriptRun run = runner.run(game("bg white, 1\nmpegplay \"wide.mpg\", 0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(near(seen[0], BLACK, 8)) << std::hex << seen[0];
    EXPECT_TRUE(near(seen[1], RED)) << std::hex << seen[1];
    EXPECT_TRUE(near(seen[2], RED)) << std::hex << seen[2];
    EXPECT_TRUE(near(seen[3], RED)) << std::hex << seen[3];
    EXPECT_TRUE(near(seen[4], BLACK, 8)) << std::hex << seen[4];
}

TEST_F(Movies, AMovieInAnArchiveIsReadThroughTheArchive)
{
    const std::string bytes = silentMovie();
    std::vector<ArchiveMember> members{makeArchiveMember(
        "inside.mpg", std::vector<unsigned char>(bytes.begin(), bytes.end()), BaseReader::COMPRESSION_NONE)};
    std::vector<unsigned char> archive;
    CBString error;
    ASSERT_TRUE(buildArchive(BaseReader::ARCHIVE_SAR, members, nullptr, archive, error)) << error;
    runner.dir().write("game/movies.sar", std::string(archive.begin(), archive.end()));
    uint32_t seen = 0;
    runner.callAt(1500, [&](TavrelLabel& e) { seen = shownAt(e, 320, 240); });
    ScriptRun run = runner.run("*define\narc \"movies.sar\"\ngame\n*start\nresettimer\n"
                               "mpegplay \"inside.mpg\", 0\ngettimer %0\nsay %0\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(near(seen, GREEN)) << std::hex << seen;
    EXPECT_GE(saidNumber(run), 3000);
}

struct CodecCase {
    const char* name;
    const char* container;
    const char* video_codec;
    const char* file;
};

class MovieCodec : public Movies, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(MovieCodec, PlaysWhatFfmpegDecodes)
{
    const CodecCase& c = GetParam();
    if (!hasEncoder(c.video_codec)) GTEST_SKIP() << "this FFmpeg cannot encode " << c.video_codec;
    MovieRecipe recipe = silentColours();
    recipe.container = c.container;
    recipe.video_codec = c.video_codec;
    runner.dir().write(std::string("game/") + c.file, movieBytes(recipe));
    std::vector<uint32_t> seen;
    for (uint32_t at : {500u, 1500u}) runner.callAt(at, [&](TavrelLabel& e) { seen.push_back(shownAt(e, 320, 240)); });
    ScriptRun run = runner.run(game(std::string("mpegplay \"") + c.file + "\", 0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(near(seen[0], RED)) << std::hex << seen[0];
    EXPECT_TRUE(near(seen[1], GREEN)) << std::hex << seen[1];
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieCodec,
                         ::testing::Values(CodecCase{"Mpeg2", "mpeg", "mpeg2video", "m2.mpg"},
                                           CodecCase{"H264", "mp4", "libx264", "h264.mp4"},
                                           CodecCase{"Vp8", "webm", "libvpx", "vp8.webm"},
                                           CodecCase{"Vp9", "webm", "libvpx-vp9", "vp9.webm"},
                                           CodecCase{"Av1", "matroska", "libaom-av1", "av1.mkv"}),
                         [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

// The mixed output's loudest sample while the movie plays.
std::atomic<int> loudest{0};

void watchLoudest(void*, const unsigned char* stream, int bytes)
{
    for (int i = 0; i + 1 < bytes; i += 2) {
        int16_t sample;
        std::memcpy(&sample, stream + i, 2);
        const int level = std::abs(int(sample));
        int seen = loudest.load();
        while (level > seen && !loudest.compare_exchange_weak(seen, level)) {
        }
    }
}

TEST_F(Movies, TheSoundPlaysThroughTheMusicHookAtTheMusicVolumeAfterTheMusicStops)
{
    MovieRecipe tone;
    tone.second_colours = {RED};  // one second of picture and tone
    runner.dir().write("game/tone.mpg", movieBytes(tone));
    runner.dir().write("game/music.ogg", sound_files::oggVorbis(5000, 440.0, 0.0));

    auto play = [&](int volume, bool& music_during, bool& hooked_during) {
        loudest = 0;
        runner.afterStart([](TavrelLabel&) { media::observeOutput(watchLoudest, nullptr); });
        runner.callAt(600, [&](TavrelLabel& e) {
            music_during = e.sound.mixer->musicLoaded();
            hooked_during = e.sound.mixer->musicHooked();
            // The picture shown is the one due on the sound's clock: never
            // ahead of it, behind by less than a picture's time and a pass.
            const movie::MovieFrame* frame = e.movie.player->currentFrame();
            ASSERT_NE(frame, nullptr);
            const int64_t behind_us = e.movie.player->positionUs() - frame->time_us;
            EXPECT_GE(behind_us, 0);
            EXPECT_LT(behind_us, 40000 + 15000);
        });
        ScriptRun run = runner.run(game("mp3vol " + std::to_string(volume) +
                                        "\nbgm \"music.ogg\"\nresettimer\nmpegplay \"tone.mpg\", 0\n"
                                        "gettimer %0\nsay %0\nend\n"));
        media::observeOutput(nullptr, nullptr);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_GE(saidNumber(run), 1000) << "the movie plays to its end";
        EXPECT_FALSE(run.engine->sound.mixer->musicHooked());
        EXPECT_EQ(run.engine->sound.music_name, "");
        return loudest.load();
    };
    bool music_during = true, hooked_during = false;
    const int full = play(100, music_during, hooked_during);
    EXPECT_FALSE(music_during) << "the music stops before the movie";
    EXPECT_TRUE(hooked_during);
    const int half = play(50, music_during, hooked_during);
    // The tone is at half scale; the music volume scales it as the mixer
    // scales its channels (50 -> 64/128).
    EXPECT_NEAR(full, 16384, 2500);
    EXPECT_NEAR(double(half) / full, 0.5, 0.08) << half << " / " << full;
}

// ---- Subtitles ----

TEST_F(Movies, SubtitlesShowAndClearOnTheWholeSecondWithTheirDefinitionsLook)
{
    runner.dir().write("game/rgb.txt", "; the opening's lines\n"
                                       "define 0, 400, #FFFF00\n"
                                       "define 2, 40, #00FFFF, 128\n"
                                       "0.5, 2.0, 0, :S/32,32,0;#FFFFFFHHHH\n"
                                       "1.0, 3.0, 2, :S/32,32,0;#FFFFFFHH, HH\n");
    std::vector<media::ImagePixels> screens;
    for (uint32_t at : {800u, 1500u, 2500u}) runner.callAt(at, [&](TavrelLabel& e) { screens.push_back(shown(e)); });
    ScriptRun run = runner.run(game("mpegplay \"rgb.mpg\", 0, \"rgb.txt\"\nsay \"after\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.lines(), std::vector<std::string>{"\"after\""});
    ASSERT_EQ(screens.size(), 3u);
    // At 0.8 s no whole second has passed: nothing yet, although the first
    // line starts at 0.5 s.
    EXPECT_EQ(countNear(screens[0], 400, 40, 0xFFFF00), 0);
    EXPECT_GT(countNear(screens[0], 400, 40, RED), 640 * 39);
    // At 1.5 s: line 0 in yellow at y 400, line 2 in cyan at half opacity
    // over the green picture at y 40.
    EXPECT_GT(countNear(screens[1], 400, 40, 0xFFFF00), 60);
    EXPECT_EQ(countNear(screens[1], 300, 60, 0xFFFF00), 0);
    EXPECT_GT(countNear(screens[1], 40, 40, 0x00FF80), 60);
    // At 2.5 s line 0 has cleared; line 2 (over blue now) lasts to 3 s.
    EXPECT_EQ(countNear(screens[2], 400, 40, 0xFFFF00), 0);
    EXPECT_GT(countNear(screens[2], 40, 40, 0x0080FF), 60);
}

TEST_F(Movies, BadSubtitleLinesAreReportedInFileOrderAndTheRestStillApplies)
{
    runner.dir().write("game/bad.txt", "define -1, 10, #FFFFFF\n"
                                       "define 5000, 10, #FFFFFF\n"
                                       "define 0, 400, #FFFF00\n"
                                       "1.0, 2.0, 0\n"
                                       "abc, 2.0, 0, :S/32,32,0;#FFFFFFHH\n"
                                       "  1.0, 2.5, 0, :S/32,32,0;#FFFFFFHHHH  \n");
    std::vector<media::ImagePixels> screens;
    runner.callAt(1500, [&](TavrelLabel& e) { screens.push_back(shown(e)); });
    ScriptRun run = runner.run(game("mpegplay \"rgb.mpg\", 0, \"bad.txt\"\nsay \"after\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Bad line in subtitle file: define -1, 10, #FFFFFF\n"
                       "Bad line in subtitle file: define 5000, 10, #FFFFFF\n"
                       "Bad line in subtitle file: 1.0, 2.0, 0\n"
                       "Bad line in subtitle file: abc, 2.0, 0, :S/32,32,0;#FFFFFFHH\n");
    EXPECT_EQ(run.lines(), std::vector<std::string>{"\"after\""});
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_GT(countNear(screens[0], 400, 40, 0xFFFF00), 60);
}

TEST_F(Movies, AMalformedSubtitleColourStopsTheGameAsInTheScript)
{
    runner.dir().write("game/colour.txt", "1.0, 2.0, 7\ndefine 0, 10, FFFFFF\n");
    ScriptRun run = runner.run(game("mpegplay \"rgb.mpg\", 0, \"colour.txt\"\nsay \"after\"\nend\n"));
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err.find("Bad line in subtitle file: 1.0, 2.0, 7\n"), 0u) << run.err;
    EXPECT_NE(run.err.find("readColour: no preceeding #."), std::string::npos) << run.err;
    EXPECT_TRUE(run.lines().empty());
}

// ---- Skipping and quitting ----

struct SkipCase {
    const char* name;
    int click_flag;
    media::MediaEvent::Kind kind;
    int32_t code;
    bool skips;
};

class MovieSkip : public Movies, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(MovieSkip, APressEndsTheMovieOnlyWhenTheFlagIsOne)
{
    const SkipCase& c = GetParam();
    runner.inputAt(500, press(c.kind, c.code));
    ScriptRun run = runner.run(game("resettimer\nmpegplay \"rgb.mpg\", " + std::to_string(c.click_flag) +
                                    "\ngettimer %0\nsay %0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    if (c.skips) {
        // The timer was reset a moment after the loop started.
        EXPECT_GE(saidNumber(run), 490);
        EXPECT_LT(saidNumber(run), 600);
    } else {
        EXPECT_GE(saidNumber(run), 3000);
    }
}

using Kind = media::MediaEvent::Kind;
INSTANTIATE_TEST_SUITE_P(
    Presses, MovieSkip,
    ::testing::Values(SkipCase{"LeftButton", 1, Kind::MOUSE_BUTTON_DOWN, media::BUTTON_LEFT, true},
                      SkipCase{"RightButton", 1, Kind::MOUSE_BUTTON_DOWN, media::BUTTON_RIGHT, true},
                      SkipCase{"Return", 1, Kind::KEY_DOWN, media::KEY_RETURN, true},
                      SkipCase{"Space", 1, Kind::KEY_DOWN, media::KEY_SPACE, true},
                      SkipCase{"Escape", 1, Kind::KEY_DOWN, media::KEY_ESCAPE, true},
                      SkipCase{"OtherKey", 1, Kind::KEY_DOWN, 'a', false},
                      SkipCase{"ButtonRelease", 1, Kind::MOUSE_BUTTON_UP, media::BUTTON_LEFT, false},
                      SkipCase{"FlagZero", 0, Kind::MOUSE_BUTTON_DOWN, media::BUTTON_LEFT, false},
                      SkipCase{"FlagTwo", 2, Kind::MOUSE_BUTTON_DOWN, media::BUTTON_LEFT, false},
                      SkipCase{"ReturnWithFlagZero", 0, Kind::KEY_DOWN, media::KEY_RETURN, false}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

TEST_F(Movies, TheReleaseOfTheSkippingPressDoesNotAnswerTheNextWait)
{
    runner.inputAt(500, press(Kind::MOUSE_BUTTON_DOWN, media::BUTTON_LEFT));
    runner.inputAt(520, press(Kind::MOUSE_BUTTON_UP, media::BUTTON_LEFT));
    runner.inputAt(2000, press(Kind::MOUSE_BUTTON_DOWN, media::BUTTON_LEFT));
    runner.inputAt(2020, press(Kind::MOUSE_BUTTON_UP, media::BUTTON_LEFT));
    ScriptRun run = runner.run(game("resettimer\nmpegplay \"rgb.mpg\", 1\nclick\ngettimer %0\nsay %0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GE(saidNumber(run), 2000);
}

TEST_F(Movies, AQuitRequestEndsTheGameAtOnceWithTheFlagAndAtTheMovieEndWithout)
{
    for (int flag : {1, 0}) {
        media::MediaEvent quit;
        quit.kind = Kind::QUIT;
        runner.inputAt(500, quit);
        const uint32_t started_ms = media::getTicks();
        ScriptRun run = runner.run(game("mpegplay \"rgb.mpg\", " + std::to_string(flag) + "\nsay \"after\"\nend\n"));
        const uint32_t took_ms = media::getTicks() - started_ms;
        EXPECT_EQ(run.status, 0) << flag << run.err;
        EXPECT_FALSE(run.timed_out);
        EXPECT_TRUE(run.lines().empty()) << flag << ": the statement after the movie must not run";
        if (flag == 1) EXPECT_LT(took_ms, 1000u);
        else EXPECT_GE(took_ms, 3000u);
        EXPECT_FALSE(run.engine->movie.playing());
    }
}

TEST_F(Movies, UnattendedPlayEndsTheMovieAtOnce)
{
    runner.afterStart([](TavrelLabel& e) { e.setAutoplay(1); });
    ScriptRun run = runner.run(game("resettimer\nmpegplay \"rgb.mpg\", 0\ngettimer %0\nsay %0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(saidNumber(run), 50);
    EXPECT_NE(run.out.find(" 1 waits answered"), std::string::npos) << run.out;
}

// ---- Movies that cannot be played, and avi ----

struct UnplayableCase {
    const char* name;
    const char* script_name;
    const char* line;  // the start of the one line on standard error
};

class UnplayableMovie : public Movies, public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(UnplayableMovie, IsSkippedWithOneLineAndTheNextStatementRuns)
{
    const UnplayableCase& c = GetParam();
    runner.dir().write("game/bad.mpg", "this is not a movie at all, only some text\n");
    runner.dir().write("outside.mpg", silentMovie());
    runner.dir().write("game/music.ogg", sound_files::oggVorbis(3000));
    ScriptRun run = runner.run(game("bgm \"music.ogg\"\nresettimer\nmpegplay \"" + std::string(c.script_name) +
                                    "\", 1\ngettimer %0\nsay %0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_LT(saidNumber(run), 50);
    // The music stopped all the same, as before any movie.
    EXPECT_FALSE(run.engine->sound.mixer->musicLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableMovie,
    ::testing::Values(UnplayableCase{"Missing", "none.mpg", " *** can't find file [none.mpg] ***\n"},
                      UnplayableCase{"Undecodable", "bad.mpg", " *** can't play movie [bad.mpg]: "},
                      UnplayableCase{"OutsideTheGame", "../outside.mpg",
                                     " *** can't find file [../outside.mpg] ***\n"}),
    [](const ::testing::TestParamInfo<UnplayableCase>& info) { return std::string(info.param.name); });

TEST_F(Movies, AviStopsTheMusicAndSaysItIsDisabled)
{
    runner.dir().write("game/music.ogg", sound_files::oggVorbis(3000));
    ScriptRun run = runner.run(game("bgm \"music.ogg\"\navi \"rgb.mpg\", 1\nsay \"next\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "avi command is disabled.\n");
    EXPECT_EQ(run.lines(), std::vector<std::string>{"\"next\""});
    EXPECT_FALSE(run.engine->sound.mixer->musicLoaded());
    EXPECT_EQ(run.engine->sound.music_name, "");
}

}  // namespace
