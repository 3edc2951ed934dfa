// Saved games through the real engine, headless: a game saves, changes,
// loads, and reads back through `say` and the composed screen what it had
// when the saved page began.

#include "ScriptRunner.h"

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
