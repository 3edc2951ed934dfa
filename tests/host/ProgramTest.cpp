// The tavrel executable as a player starts it: exit statuses and the
// messages on its standard streams.

#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

RunResult runTavrel(const TempDir& cwd, const std::string& arguments, const std::string& prefix = "")
{
    std::string command = "cd '" + cwd.path() + "' && " + prefix + "XDG_DATA_HOME='" + cwd.path() + "xdg' '" TAVREL_BINARY_DIR
                          "/tavrel' " + arguments + " > .out 2> .err";
    int raw = std::system(command.c_str());
    return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1000, cwd.read(".out"), cwd.read(".err")};
}

TEST(Program, NoScriptExitsWithMinusOne)
{
    TempDir dir;
    dir.makeDir("empty");
    RunResult result = runTavrel(dir, "empty");
    EXPECT_EQ(result.status, 255);  // -1 as the shell sees it
    EXPECT_NE(result.err.find("Can't find a Tavrel game script.\n"), std::string::npos);
}

TEST(Program, HelpExitsZero)
{
    TempDir dir;
    RunResult result = runTavrel(dir, "--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Tavrel version 20100328 (Quelna 2.81)\nUsage: tavrel [option ...] [root path]\n", 0),
              0u);
}

TEST(Program, LoadsAScriptAndMakesItsSaveFolder)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nend\n");
    dir.write("game/game.id", "Demo\\Game");
    RunResult result = runTavrel(dir, "game");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "xdg/tavrel/Demo_Game"));
}

TEST(Program, AutoplayAnswersEveryWaitAndSummarises)
{
    TempDir dir;
    dir.write("game/0.utf",
              "*define\ngame\n*start\nclick\nwait 60000\ndelay 60000\nsay \"through\"\nbogus\nend\n");
    // Without the dummy drivers in the environment, --headless still needs
    // no window system or sound card.
    RunResult result = runTavrel(dir, "--headless --autoplay=7 game", "env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER ");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"through\"\n"), std::string::npos);
    EXPECT_NE(result.out.find("autoplay: 7 statements executed, 3 waits answered, 1 warnings printed, 0 choices made\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.err.find("Couldn't open audio device"), std::string::npos);
}

// Where saved data goes, or why the start stops: the read-state the script
// asks for is written at exit, so a save folder that went wrong shows.
struct SaveFolderCase {
    const char* name;
    const char* arguments;
    const char* config;    // tvl.cfg, or null
    bool data_home_is_file;
    int status;
    const char* message;   // on standard error, or null
    const char* folder;    // holds kidoku.dat afterwards, or null
};

class SaveFolder : public ::testing::TestWithParam<SaveFolderCase> {};

TEST_P(SaveFolder, IsMadeWhereItBelongsOrTheStartStops)
{
    const SaveFolderCase& c = GetParam();
    TempDir dir;
    dir.write("game/0.utf", "*define\nkidokuskip\ngame\n*start\nend\n");
    dir.write("game/game.id", std::string(300, 'L') + "ong");
    if (c.config) dir.write("tvl.cfg", c.config);
    if (c.data_home_is_file) dir.write("xdg", "a file, not a folder");
    dir.makeDir("mine");  // "--save" names a folder that exists
    dir.write("plain", "a file, not a folder");
    RunResult result = runTavrel(dir, c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.message) {
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    if (c.folder) {
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.folder) + "/kidoku.dat")) << c.folder;
    }
    // Never in the game folder, never at the file-system root.
    EXPECT_FALSE(std::filesystem::exists(dir.file("game/kidoku.dat")));
    EXPECT_FALSE(std::filesystem::exists("/kidoku.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Program, SaveFolder,
    ::testing::Values(
        SaveFolderCase{"EmptySaveOption", "--save '' game", nullptr, false, 255,
                       "ERROR: the save folder path is empty\n", nullptr},
        SaveFolderCase{"EmptySaveInConfig", "game", "save=\n", false, 255, "ERROR: the save folder path is empty\n",
                       nullptr},
        SaveFolderCase{"ExplicitSaveFolder", "--save mine game", nullptr, false, 0, nullptr, "mine"},
        SaveFolderCase{"MissingSaveFolderIsMade", "--save new/deeper game", nullptr, false, 0, nullptr, "new/deeper"},
        SaveFolderCase{"MissingSaveFolderFromConfig", "game", "save=from-config\n", false, 0, nullptr, "from-config"},
        SaveFolderCase{"SaveFolderThatIsAFileIsReported", "--save plain game", nullptr, false, 255,
                       "ERROR: can't create the save folder plain/: ", nullptr},
        SaveFolderCase{"SaveFolderBelowAFileIsReported", "--save plain/sub game", nullptr, false, 255,
                       "ERROR: can't create the save folder plain/sub/: Not a directory\n", nullptr},
        SaveFolderCase{"UncreatableFolderIsReported", "game", nullptr, true, 255,
                       "ERROR: can't create the save folder ", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Program, LongIdentifierGetsAShortenedFolderOfItsOwn)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\nkidokuskip\ngame\n*start\nend\n");
    std::vector<std::string> folders;
    for (const char* ending : {"one", "two"}) {
        dir.write("game/game.id", std::string(300, 'L') + ending);
        RunResult result = runTavrel(dir, "game");
        ASSERT_EQ(result.status, 0) << result.err;
    }
    // 238 bytes of the identifier, "-" and 16 hexadecimal digits: 255 bytes.
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("xdg/tavrel"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.size(), 255u);
        EXPECT_EQ(name.rfind(std::string(238, 'L') + "-", 0), 0u) << name;
        EXPECT_TRUE(std::filesystem::exists(entry.path() / "kidoku.dat")) << name;
        folders.push_back(name);
    }
    EXPECT_EQ(folders.size(), 2u) << "two identifiers with one prefix share a folder";
}

// No window system and no dummy drivers: the session has no display.
const char* const NO_DISPLAY = "env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u DISPLAY -u WAYLAND_DISPLAY ";

TEST(Program, WithoutADisplayRefusesInOneLineWithStatusOne)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nclick\nend\n");
    RunResult result = runTavrel(dir, "game", NO_DISPLAY);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "no display: set DISPLAY, or use --headless to run without a window\n");
    EXPECT_EQ(result.out, "");
}

TEST(Program, WithoutADisplayHeadlessRunsShowOnlyTheGamesOwnLines)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nsay \"played\"\nend\n");
    const std::string adding = "Adding: game\n";
    RunResult result = runTavrel(dir, "--headless game", NO_DISPLAY);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, adding);
    EXPECT_NE(result.out.find("\"played\"\n"), std::string::npos);

    // The same from the configuration file.
    dir.write("tvl.cfg", "headless\n");
    result = runTavrel(dir, "game", NO_DISPLAY);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, adding);
}

TEST(Program, AMissingSoundCardIsOneMessageNotTheSoundLibrarysOwn)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nend\n");
    // The sound driver SDL finds by itself: on a machine without a card,
    // its library would print its own lines while looking for one.
    RunResult found = runTavrel(dir, "game", "env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy ");
    RunResult dummy = runTavrel(dir, "game", "env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ");
    ASSERT_EQ(found.status, 0) << found.err;
    ASSERT_EQ(dummy.status, 0) << dummy.err;
    std::string err = found.err;
    const size_t message = err.find("Couldn't open audio device!\n  reason: [");
    if (message != std::string::npos) err.erase(message, err.find("].\n", message) + 3 - message);
    EXPECT_EQ(err, dummy.err);
}

TEST(Program, CheckReportsFaultsAtTheirLinesAndExitsOneOrZero)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nbogus\nbg \"none.png\",1\nend\n");
    RunResult faulty = runTavrel(dir, "--check game", "env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER DISPLAY= ");
    EXPECT_EQ(faulty.status, 1) << faulty.err;
    EXPECT_NE(faulty.out.find("game/0.utf:4: error: unknown command [bogus]\n"
                              "game/0.utf:5: error: picture \"none.png\" not found\n"
                              "check: 2 errors, 0 warnings in 1 script file\n"),
              std::string::npos)
        << faulty.out;

    dir.write("game/0.utf", "*define\ngame\n*start\nend\n");
    RunResult clean = runTavrel(dir, "--check game");
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_NE(clean.out.find("check: 0 errors, 0 warnings in 1 script file\n"), std::string::npos) << clean.out;
}

// A stored full-screen preference opens the game in full screen, unless
// the player asked for a window on the command line.
TEST(Program, StoredFullScreenGivesWayToTheWindowOption)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nisfull %1\nsay %1\nend\n");
    // "envdata" up to its fixed part: full screen on, then the defaults.
    std::string envdata;
    auto i32s = [&envdata](std::initializer_list<uint32_t> values) {
        for (uint32_t value : values)
            for (int shift = 0; shift < 32; shift += 8) envdata += char(value >> shift & 0xFF);
    };
    i32s({1, 1, 1, 0});
    envdata += std::string("Sans\0", 5);
    i32s({1});
    envdata += '\0';
    i32s({0, 0, 0, 1, 0});
    envdata += '\0';
    const struct {
        const char* options;
        const char* out;
    } cases[] = {{"", "\"1\"\n"}, {"--window ", "\"0\"\n"}};
    for (const auto& c : cases) {
        dir.write("save/envdata", envdata);  // quit writes the preference of the run
        RunResult result = runTavrel(dir, std::string("--headless ") + c.options + "--save save game");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << c.options << result.out;
    }
}

TEST(Program, FifosNamedLikeGameFilesNeverHoldTheGame)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\nsar\ngame\n*start\ngetreg $0,\"a\",\"b\"\nlsp 1,\"pic.png\",0,0\n"
                            "say \"done\"\nend\n");
    for (const char* name : {"arc.sar", "arc.qpk", "registry.txt", "pic.png", "default.ttf"})
        makeFifo(dir.file(std::string("game/") + name));
    // A game that waited in open() would be ended by the timeout (124).
    RunResult result = runTavrel(dir, "--headless game", "timeout 60 env ");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"done\"\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(" *** can't load file [pic.png]: not a regular file ***\n"), std::string::npos)
        << result.err;
}

// The address sanitizer reserves terabytes of address space, so a cap on
// it cannot hold there; the limits are still checked, only without the cap.
#ifdef __SANITIZE_ADDRESS__
const char* const ADDRESS_SPACE_CAP = "";
#else
// Far above what the limits let a script take, far below what an unlimited
// script would: a run that ate memory would end in "out of memory" instead
// of the limit's own message.
const char* const ADDRESS_SPACE_CAP = "ulimit -v 2000000 && ";
#endif

// Scripts that pass a limit of what a script may hold stop at once with a
// script error that names the limit, and the failure status.
struct ScriptLimitCase {
    const char* name;
    const char* script;
    const char* message;
};

class ScriptLimit : public ::testing::TestWithParam<ScriptLimitCase> {};

TEST_P(ScriptLimit, StopsWithTheLimitNamed)
{
    TempDir dir;
    dir.write("game/0.utf", GetParam().script);
    RunResult result = runTavrel(dir, "--headless game", ADDRESS_SPACE_CAP);
    EXPECT_EQ(result.status, 255) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Program, ScriptLimit,
    ::testing::Values(
        ScriptLimitCase{"GosubRecursion", "*define\ngame\n*start\n*again\ngosub *again\n",
                        "Error at line 5: call stack passes the limit of 10000 nested calls and for loops\n"},
        ScriptLimitCase{"UserSubroutineRecursion", "*define\ndefsub again\ngame\n*start\nagain\n*again\nagain\n",
                        "call stack passes the limit of 10000 nested calls and for loops\n"},
        ScriptLimitCase{"ForLoopsLeftByGoto", "*define\ngame\n*start\n*again\nfor %0 = 1 to 2\ngoto *again\n",
                        "call stack passes the limit of 10000 nested calls and for loops\n"},
        ScriptLimitCase{"StringDoubledForEver", "*define\ngame\n*start\nmov $0,\"ab\"\n*again\nadd $0,$0\ngoto *again\n",
                        "Script error (line 6): string passes the limit of 16777216 bytes\n"},
        ScriptLimitCase{"ArraySizeThatWrapsRound", "*define\ndim ?0[2147483647]\ngame\n*start\nend\n",
                        "Script error (line 2): dim: array ?0 is too large\n"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef __SANITIZE_ADDRESS__
TEST(Program, AnAllocationThatFailsIsAScriptErrorNotAnAbort)
{
    // Four arrays within every limit (64 MB each at least), in an address
    // space too small for them: the allocation fails inside a statement.
    // The cap leaves room for the program's own start (its libraries map
    // about 210 to 250 MB) and not for the arrays.
    TempDir dir;
    dir.write("game/0.utf", "*define\ndim ?0[16000000]\ndim ?1[16000000]\ndim ?2[16000000]\ndim ?3[16000000]\n"
                            "game\n*start\nend\n");
    RunResult result = runTavrel(dir, "--headless game", "ulimit -v 320000 && ");
    EXPECT_EQ(result.status, 255) << result.err;
    EXPECT_NE(result.err.find(": out of memory\n(*define line "), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("terminate called"), std::string::npos) << result.err;
}
#endif

}  // namespace
