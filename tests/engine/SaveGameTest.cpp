// Saved games through the real engine, headless: a game saves, changes,
// loads, and reads back through `say`, the composed screen, its bars and
// number displays and the music what it had when the saved page began.

#include "ScriptRunner.h"
#include "SoundFiles.h"

#include "save/SaveFile.h"
#include "save/SaveFileIO.h"

#include <algorithm>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Clicks enough for every wait of these games (extra ones are dropped when
// the game has ended), `step_ms` apart.
void feedClicks(ScriptRunner& runner, int count = 40, uint32_t step_ms = 200)
{
    for (int i = 1; i <= count; ++i) runner.clickAt(uint32_t(i) * step_ms);
}

std::vector<uint32_t> screenPixels(const ScriptRun& run)
{
    const ImageBuffer& screen = *run.engine->compositor.accumulation_surface;
    return std::vector<uint32_t>(screen.pixels(), screen.pixels() + size_t(screen.width()) * screen.height());
}

// A scene inside a subroutine and a loop; on its second page a
// subroutine saves, changes every kind of state, and loads. %200 is
// global (not saved), so the reloaded game knows it was loaded. `on_page`
// runs right after each page of the scene.
std::string sceneGame(const std::string& disturbance, const std::string& on_page = "")
{
    return "*define\ndim ?1[3]\ngame\n*start\n"
           "bg \"#204060\"\n"
           "lsp 7,\":c;>40,30,#ff0000\",100,100\n"
           "lsp2 3,\":c;>20,20,#00ff00\",300,200,150,150,45,200\n"
           "windoweffect 10,40\n"
           "setcursor 0,\":c;>6,6,#00ffff\",2,0\n"
           "mov %1,11:mov $1,\"alpha\":mov ?1[2],33\n"
           "gosub *scene\n"
           "getlog $8,2:getlog $9,1\n"
           "say \"after return\",%1,$1,?1[2],%200,$8,$9\n"
           "^Closing words@\n"
           "end\n"
           "*scene\n"
           "for %5 = 1 to 2\n"
           "^Page of the scene@\n"
           "if %200 == 1 say \"loaded\",%1,$1,?1[2],%5\n" +
           on_page +
           "if %5 == 2 gosub *disturb\n"
           "^More text\\\n"
           "next\n"
           "return\n"
           "*disturb\n" +
           disturbance + "return\n";
}

const char* const DISTURB_AND_LOAD =
    "if %200 == 1 return\n"
    "savegame 1\n"
    "mov %1,99:mov $1,\"changed\":mov ?1[2],0\n"
    "bg \"#ffffff\"\ncsp 7\nlsp 8,\":c;>40,30,#0000ff\",0,0\nmsp2 3,10,10,100,100,0,256\n"
    "windoweffect 1\nabssetcursor 0,\":c;>6,6,#ffff00\",50,60\n"
    "^A page the load takes back\\\n"
    "mov %200,1\n"
    "loadgame 1\n"
    "say \"not reached\"\n";

TEST(SaveGame, LoadRestartsTheSavedPageInsideASubroutineAndALoop)
{
    ScriptRunner control_runner;
    feedClicks(control_runner);
    ScriptRun control = control_runner.run(sceneGame("mov %200,1\n"));
    ASSERT_EQ(control.status, 0) << control.err;

    ScriptRunner runner;
    feedClicks(runner);
    ScriptRun run = runner.run(sceneGame(DISTURB_AND_LOAD));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The saved page was page 2: the loop variable, the variables and the
    // array are back, the loop ends and the subroutine returns.
    ASSERT_EQ(run.lines().size(), 2u) << run.out;
    EXPECT_EQ(run.lines()[0], "\"loaded\", \"11\", \"alpha\", \"33\", \"2\"");
    EXPECT_EQ(run.lines()[1], control.lines()[0]) << "variables and the text log as if nothing happened";
    EXPECT_NE(control.lines()[0].find("Page of the scene"), std::string::npos) << control.lines()[0];

    const TavrelLabel& engine = *run.engine;
    EXPECT_EQ(engine.layers.bg_info.file_name, "#204060");
    EXPECT_TRUE(engine.layers.sprite_info[7].showing);
    EXPECT_TRUE(engine.layers.sprite_info[8].image_name.empty());
    EXPECT_EQ(engine.layers.sprite2_info[3].rot, 45);
    EXPECT_EQ(engine.layers.sprite2_info[3].trans, 200);
    EXPECT_EQ(engine.effects.window_effect.kind, 10);
    EXPECT_EQ(engine.layers.cursor_info[0].image_name, ":c;>6,6,#00ffff");
    EXPECT_FALSE(engine.layers.cursor_info[0].is_absolute);
    EXPECT_TRUE(engine.interp.nest_infos.empty());
    EXPECT_TRUE(screenPixels(run) == screenPixels(control)) << "the screen differs from the undisturbed game's";
}

// Ended on the page the load restarted, the screen is the one the
// undisturbed game shows on that page: the repaint after the load puts
// back the background, the sprites and the text window of the saved page.
TEST(SaveGame, TheLoadedPageShowsTheScreenItHadWhenItBegan)
{
    // The undisturbed game ends on the loop's second page; the disturbed
    // one goes past it, saves, changes everything, loads, and ends on the
    // restarted page.
    // Each click comes when the page already waits, so both games draw
    // every page a character at a time (a click that cuts the drawing
    // short leaves slightly different anti-aliased edges).
    ScriptRunner control_runner;
    feedClicks(control_runner, 40, 1000);
    ScriptRun control = control_runner.run(sceneGame("mov %200,1\n", "if %5 == 2 end\n"));
    ASSERT_EQ(control.status, 0) << control.err;

    ScriptRunner runner;
    feedClicks(runner, 40, 1000);
    ScriptRun run = runner.run(sceneGame(DISTURB_AND_LOAD, "if %5 == 2 && %200 == 1 end\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.lines(), (Lines{"\"loaded\", \"11\", \"alpha\", \"33\", \"2\""})) << "ended after the load";
    EXPECT_TRUE(screenPixels(run) == screenPixels(control)) << "the restarted page differs from the undisturbed one";
}

// The snapshot is the state when the page began: what changes later on the
// same page, and any number of saves in between, leave it alone.
TEST(SaveGame, SavesWithoutANewPageWriteTheSameBytes)
{
    ScriptRunner runner;
    feedClicks(runner);
    ScriptRun run = runner.run("*define\ngame\n*start\nmov %1,5\n^First line@\nsay \"first\",%1\nmov %1,6:lsp 4,\":c;>8,8,#ff0000\",0,0\n"
                               "savegame 1\nlsp 5,\":c;>8,8,#ff0000\",0,0\nsavegame2 2,\"two\"\nsavegame 3\n"
                               "if %200 == 1 goto *done\nmov %200,1:mov %1,7\nloadgame 3\n*done\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string one = runner.dir().read("save/save1.dat");
    const std::string two = runner.dir().read("save/save2.dat");
    ASSERT_GT(one.size(), 5u);
    EXPECT_EQ(one, runner.dir().read("save/save3.dat"));
    EXPECT_EQ(two.substr(0, one.size() - 3), one.substr(0, one.size() - 3));
    EXPECT_EQ(two.substr(two.size() - 6), "\"two\"*");
    EXPECT_EQ(one.substr(one.size() - 3), "\"\"*");
    EXPECT_EQ(runner.dir().read("save/sav/save1.dat"), one.substr(5)) << "the copy without the magic";
    // The load goes back to the first line, whose page began with %1 = 5
    // and no sprite 4; the game then runs on to its end.
    EXPECT_EQ(run.lines(), (Lines{"\"first\", \"5\"", "\"first\", \"5\"", "\"6\""}));
}

TEST(SaveGame, SaveoffKeepsTheSnapshotOfTheLastPageBeforeIt)
{
    ScriptRunner runner;
    feedClicks(runner);
    ScriptRun run = runner.run("*define\ngame\n*start\nmov %1,1\n^Before\\\nsay \"before\",%1\nsaveoff\nmov %1,2\n"
                               "^After\\\nif %200 == 1 goto *done\nmov %200,1\nsavegame 1\nloadgame 1\n*done\nsay %1\n"
                               "end\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Loaded at "Before" (%1 = 1), and the script runs on from there.
    EXPECT_EQ(run.lines(), (Lines{"\"before\", \"1\"", "\"before\", \"1\"", "\"2\""}));
}

// `saveon` after `saveoff` lets the next page's snapshot be taken again:
// the load goes back to that page (as it was when it began) rather than
// to the last one before `saveoff`. The save comes on the page itself:
// right after a page turn the save would take the moment of the save.
TEST(SaveGame, SaveonTakesTheSnapshotOfTheNextPageAgain)
{
    const struct {
        const char* words;
        Lines lines;
    } cases[] = {
        {"", {"\"Before\"", "\"Off\"", "\"After\"", "\"Before\"", "\"Off\"", "\"After\"", "\"3\""}},
        {"saveon\n", {"\"Before\"", "\"Off\"", "\"After\"", "\"After\"", "\"3\""}},
    };
    for (const auto& c : cases) {
        ScriptRunner runner;
        feedClicks(runner);
        ScriptRun run = runner.run(std::string("*define\ngame\n*start\nmov %1,1\n^Before\\\nsay \"Before\"\nsaveoff\n"
                                               "mov %1,2\n^Off\\\nsay \"Off\"\n") +
                                   c.words +
                                   "mov %1,3\n^After@\nsay \"After\"\nif %200 == 1 goto *done\nmov %200,1\n"
                                   "mov %1,4\nsavegame 1\nloadgame 1\n*done\nsay %1\nend\n");
        ASSERT_EQ(run.status, 0) << c.words << run.err;
        EXPECT_EQ(run.lines(), c.lines) << c.words;
    }
}

// Bars, number displays and the music that the saved page had come back
// with it, whatever replaced them after the save; music the script played
// once with `mp3` or `bgmonce` is not part of a saved game.
TEST(SaveGame, BarsNumbersAndMusicComeBackWithTheSavedPage)
{
    const struct {
        const char* music;
        bool restored;
        bool looping;
    } cases[] = {
        {"bgm", true, true},
        {"mp3loop", true, true},
        {"mp3save", true, false},
        {"mp3", false, false},
        {"bgmonce", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music);
        ScriptRunner runner;
        runner.dir().write("game/music.ogg", sound_files::oggVorbis(3000));
        runner.dir().write("game/other.ogg", sound_files::oggVorbis(3000, 660));
        // The saved page, the same page again after the load, then the
        // last page, where the loaded game is looked at.
        runner.clickAt(200);
        runner.clickAt(400);
        struct Seen {
            bool looked = false;
            bool bar = false, other_bar = false, number = false;
            int bar_value = 0, bar_full_value = 0, bar_full_width = 0;
            Rect bar_pos;
            Rgb bar_colour;
            int number_value = 0;
            Rect number_pos;
            int glyph_width = 0, glyph_height = 0;
            std::string number_text;
            Rgb number_colour;
            std::string music;
            bool music_looping = false, music_playing = false;
            uint32_t in_bar = 0, past_bar = 0;
        } seen;
        runner.callAt(600, [&seen](TavrelLabel& e) {
            seen.looked = true;
            const auto& bar = e.layers.bar_info[3];
            const auto& number = e.layers.prnum_info[5];
            seen.bar = bar != nullptr;
            seen.other_bar = e.layers.bar_info[4] != nullptr;
            seen.number = number != nullptr;
            if (bar) {
                seen.bar_value = bar->param;
                seen.bar_full_value = bar->max_param;
                seen.bar_full_width = bar->max_width;
                seen.bar_pos = bar->pos;
                seen.bar_colour = bar->fill_color;
            }
            if (number) {
                seen.number_value = number->param;
                seen.number_pos = number->pos;
                seen.glyph_width = number->font_size_x;
                seen.glyph_height = number->font_size_y;
                seen.number_text = number->file_name.c_str();
                if (!number->color_list.empty()) seen.number_colour = number->color_list.front();
            }
            seen.music = e.sound.music_name.c_str();
            seen.music_looping = e.sound.music_looping;
            seen.music_playing = e.playingMusic();
            const ImageBuffer& screen = *e.compositor.accumulation_surface;
            seen.in_bar = screen.pixels()[size_t(110) * size_t(screen.width()) + 150] & 0xFFFFFF;
            seen.past_bar = screen.pixels()[size_t(110) * size_t(screen.width()) + 170] & 0xFFFFFF;
        });
        runner.clickAt(800);
        // The text window keeps to the bottom of the screen, clear of the
        // bar.
        ScriptRun run = runner.run(std::string("*define\ngame\n*start\nbg \"#000000\",1\n"
                                               "setwindow 0,400,20,3,24,24,0,2,0,1,0,\"#FFFFFF\",0,400,639,479\n"
                                               "bar 3,30,100,100,200,20,100,\"#FF0000\"\n"
                                               "prnum 5,42,300,300,24,24,\"#00FF00\"\n") +
                                   c.music + " \"music.ogg\"\n"
                                   "^!s0The saved page@\n"
                                   "if %200 == 1 goto *loaded\nmov %200,1\nsavegame 1\n"
                                   "barclear\nprnumclear\nbar 4,50,0,0,100,10,100,\"#0000FF\"\n"
                                   "prnum 5,7,10,10,12,12,\"#FFFFFF\"\nbgm \"other.ogg\"\n"
                                   "loadgame 1\n*loaded\n^!s0The last page@\nend\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(seen.looked);
        ASSERT_TRUE(seen.bar);
        EXPECT_FALSE(seen.other_bar) << "a bar made after the save is gone";
        EXPECT_EQ(seen.bar_value, 30);
        EXPECT_EQ(seen.bar_full_value, 100);
        EXPECT_EQ(seen.bar_full_width, 200);
        EXPECT_EQ(seen.bar_pos, (Rect{100, 100, 60, 20})) << "30 of 100 over 200 pixels";
        EXPECT_EQ(seen.bar_colour, (Rgb{0xFF, 0, 0}));
        EXPECT_EQ(seen.in_bar, 0xFF0000u);
        EXPECT_EQ(seen.past_bar, 0u);
        ASSERT_TRUE(seen.number);
        EXPECT_EQ(seen.number_value, 42);
        EXPECT_EQ(seen.number_text, " 42");
        EXPECT_EQ(seen.number_pos.x, 300);
        EXPECT_EQ(seen.number_pos.y, 300);
        EXPECT_GT(seen.number_pos.w, 0) << "the digits were drawn";
        EXPECT_EQ(seen.glyph_width, 24);
        EXPECT_EQ(seen.glyph_height, 24);
        EXPECT_EQ(seen.number_colour, (Rgb{0, 0xFF, 0}));
        if (c.restored) {
            EXPECT_EQ(seen.music, "music.ogg");
            EXPECT_EQ(seen.music_looping, c.looping);
            EXPECT_TRUE(seen.music_playing);
        } else {
            EXPECT_EQ(seen.music, "");
            EXPECT_FALSE(seen.music_playing) << "the music of after the save stopped";
        }
    }
}

TEST(SaveGame, LoadgosubRunsAfterTheLoadAndReturnsToTheSavedPage)
{
    ScriptRunner runner;
    feedClicks(runner);
    ScriptRun run = runner.run("*define\nloadgosub *afterload\ngame\n*start\nmov %1,4\n^The page@\n"
                               "if %200 == 1 goto *done\nmov %200,1:mov %1,9\nsavegame 1\nloadgame 1\n"
                               "*done\nsay \"end\",%1\nend\n*afterload\nsay \"loaded\",%1\nreturn\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), (Lines{"\"loaded\", \"4\"", "\"end\", \"4\""}));
}

// Whatever a command accepts, a save holds and a load takes back: the
// player's chosen text speed after "!sd" (-1 in the file), a window effect
// of a kind or time no transition has, an inversion mode that inverts
// nothing.
TEST(SaveGame, SettingsTheCommandsAcceptLoad)
{
    const struct {
        const char* setting;
        bool (*restored)(const TavrelLabel&);
    } cases[] = {
        {"^!sdFirst page\\\n", [](const TavrelLabel& e) { return e.text_display.sentence_font.wait_time == -1; }},
        {"windoweffect 300,-5\n",
         [](const TavrelLabel& e) {
             return e.effects.window_effect.kind == 300 && e.effects.window_effect.duration == -5;
         }},
        {"nega 7\n", [](const TavrelLabel& e) { return e.layers.nega_mode == 7; }},
    };
    for (const auto& c : cases) {
        ScriptRunner runner;
        feedClicks(runner);
        ScriptRun run = runner.run(std::string("*define\ngame\n*start\n") + c.setting +
                                   "^Second page@\nif %200 == 1 goto *done\nmov %200,1\nsavegame 1\nmov %1,7\n"
                                   "loadgame 1\n*done\nsay %1\nend\n");
        ASSERT_EQ(run.status, 0) << c.setting << run.err;
        EXPECT_EQ(run.err.find("save1.dat"), std::string::npos) << c.setting << run.err;
        EXPECT_EQ(run.lines(), (Lines{"\"0\""})) << c.setting << "the load was refused";
        EXPECT_TRUE(c.restored(*run.engine)) << c.setting;
    }
}

TEST(SaveGame, SlotQuestionsAndFileQuestions)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().write("game/extra.txt", "x");
    ScriptRun run = runner.run("*define\ngame\n*start\nsavefileexist %1,4\nsavegame 4\nsavefileexist %2,4\n"
                               "mov %3,-5:savetime 4,%3,%4,%5,%6\nmov %7,-5:mov %8,-5:savetime 5,%7,%8,%9,%10\n"
                               "fileexist %11,\"extra.txt\"\nfileexist %12,\"missing.txt\"\nfileexist %13,\"../game/extra.txt\"\n"
                               "say %1,%2,%11,%12,%13,%7,%8\nif %3 >= 1 && %3 <= 12 say \"month\"\n"
                               "if %4 >= 1 && %4 <= 31 say \"day\"\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), (Lines{"\"0\", \"1\", \"1\", \"0\", \"0\", \"0\", \"-5\"", "\"month\"", "\"day\""}));
}

TEST(SaveGame, LoadOfAMissingSlotGoesOn)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun run = runner.run("*define\ngame\n*start\nmov %1,3\nloadgame 5\nsay %1\nend\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "can't open save file save5.dat\n");
    EXPECT_EQ(run.lines(), (Lines{"\"3\""}));
}

TEST(SaveGame, NegativeSlotsEndTheGame)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun saved = runner.run("*define\ngame\n*start\nsavegame -1\nend\n");
    EXPECT_EQ(saved.status, -1);
    EXPECT_NE(saved.err.find("savegame: the specified number is less than 0."), std::string::npos) << saved.err;
    ScriptRun loaded = runner.run("*define\ngame\n*start\nloadgame -2\nend\n");
    EXPECT_EQ(loaded.status, -1);
    EXPECT_NE(loaded.err.find("loadgame: no < 0."), std::string::npos) << loaded.err;
}

// A file that cannot be taken whole is reported in one line, and the game
// goes on exactly as it was.
struct DamagedCase {
    const char* name;
    // Turns the game's own save file into the file to load.
    std::string (*damage)(const std::string& good);
    const char* message_start;
};

std::string truncated(const std::string& good) { return good.substr(0, good.size() / 2); }
std::string withoutTrailer(const std::string& good) { return good.substr(0, good.size() - 3) + "xyz"; }
std::string newer(const std::string& good) { return "TVL\x02\x09" + good.substr(5); }
std::string older(const std::string& good) { return "TVL\x01\x09" + good.substr(5); }
std::string noise(const std::string&) { return std::string(3000, '\x7f'); }
std::string empty(const std::string&) { return std::string(); }

// A file whose bytes are well formed but whose background colour would
// stop the game when it is drawn.
std::string badColour(const std::string& good)
{
    std::string bytes = good;
    bytes.replace(bytes.find("#204060"), 7, "#2040zz");
    return bytes;
}

// The resume line moved past the end of the script.
std::string resumeOutside(const std::string& good)
{
    std::string bytes = good;
    const size_t at = bytes.size() - 3 - 8;  // before the trailer: line, separators
    bytes[at] = '\x70';
    bytes[at + 1] = '\x70';
    return bytes;
}

class DamagedSave : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSave, IsReportedAndChangesNothing)
{
    ScriptRunner runner;
    feedClicks(runner);
    const std::string game = "*define\ndim ?1[3]\ngame\n*start\nbg \"#204060\"\nmov %1,3:mov ?1[1],8\n^A page@\n";
    ScriptRun first = runner.run(game + "savegame 1\nsay %1,?1[1]\nend\n");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string good = runner.dir().read("save/save1.dat");
    ASSERT_NE(good.find("#204060"), std::string::npos);
    runner.dir().write("save/save1.dat", GetParam().damage(good));
    feedClicks(runner);
    ScriptRun second = runner.run(game + "loadgame 1\nsay %1,?1[1]\nend\n");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.lines(), (Lines{"\"3\", \"8\""}));
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_EQ(second.err.rfind(GetParam().message_start, 0), 0u) << second.err;
    EXPECT_EQ(second.engine->layers.bg_info.file_name, "#204060");
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSave,
    ::testing::Values(DamagedCase{"Truncated", truncated, "save1.dat: Save file is damaged: "},
                      DamagedCase{"ForeignTail", withoutTrailer, "save1.dat: Save file is damaged: unexpected bytes"},
                      DamagedCase{"Newer", newer, "save1.dat: Save file is newer than 2.6"},
                      DamagedCase{"Older", older, "save1.dat: Old Mireth save files are not supported."},
                      DamagedCase{"Noise", noise, "save1.dat: Old Mireth save files are not supported."},
                      DamagedCase{"Empty", empty, "save1.dat: Old Mireth save files are not supported."},
                      DamagedCase{"BadColour", badColour, "save1.dat: Save file is damaged: the picture name"},
                      DamagedCase{"ResumeOutside", resumeOutside, "save1.dat: Save file is damaged: the resume line"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// A save made for another game (other arrays) is refused as a whole.
TEST(SaveGame, SaveOfAnotherGameIsRefused)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun first = runner.run("*define\ndim ?1[50]\ngame\n*start\nsavegame 1\nend\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ScriptRun second = runner.run("*define\ndim ?1[3]\ngame\n*start\nmov %1,2\nloadgame 1\nsay %1\nend\n");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.lines(), (Lines{"\"2\""}));
    EXPECT_EQ(second.err.rfind("save1.dat: Save file is damaged", 0), 0u) << second.err;
}

}  // namespace
