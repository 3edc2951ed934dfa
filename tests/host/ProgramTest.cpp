// The tavrel executable as a player starts it: exit statuses and the
// messages on its standard streams.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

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
    EXPECT_NE(result.out.find("autoplay: 7 statements executed, 3 waits answered, 1 warnings printed\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.err.find("Couldn't open audio device"), std::string::npos);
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

}  // namespace
