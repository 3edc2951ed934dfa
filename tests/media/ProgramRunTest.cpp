// The tavrel executable playing games headless in a child process: the
// demo, a game without a sound card, the window icon.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

RunResult runTavrel(const TempDir& cwd, const std::string& environment, const std::string& arguments)
{
    std::string command = "cd '" + cwd.path() + "' && env XDG_DATA_HOME='" + cwd.path() +
                          "xdg' SDL_VIDEODRIVER=dummy " + environment + " '" TAVREL_BINARY_DIR "/tavrel' " +
                          arguments + " > .out 2> .err";
    int raw = std::system(command.c_str());
    return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1000, cwd.read(".out"), cwd.read(".err")};
}

TEST(ProgramRun, DemoGamePlaysToItsEndHeadless)
{
    TempDir dir;
    // The demo waits for the player at every text wait: unattended play
    // answers them.
    RunResult result = runTavrel(dir, "SDL_AUDIODRIVER=dummy", "--autoplay '" TAVREL_SOURCE_DIR "/demo'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("Couldn't"), std::string::npos) << result.err;
    // Every picture of the scene is found, and every command is known.
    EXPECT_EQ(result.err.find("can't find file"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("can't play movie"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Warning"), std::string::npos) << result.err;
    // Every click and page wait of the scene was reached and answered.
    EXPECT_NE(result.out.find("autoplay: "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(", 0 waits answered"), std::string::npos) << result.out;
}

// The answers unattended play gave, in order ("autoplay: answer N at line L").
std::vector<std::string> autoplayAnswers(const std::string& out)
{
    std::vector<std::string> answers;
    for (size_t at = out.find("autoplay: answer "); at != std::string::npos; at = out.find("autoplay: answer ", at + 1))
        answers.push_back(out.substr(at, out.find('\n', at) - at));
    return answers;
}

TEST(ProgramRun, AutoplaySeedDecidesTheDemoAnswersAtItsTitleAndChoice)
{
    auto play = [](unsigned seed) {
        TempDir dir;
        RunResult result = runTavrel(dir, "SDL_AUDIODRIVER=dummy",
                                     "--autoplay=" + std::to_string(seed) + " '" TAVREL_SOURCE_DIR "/demo'");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("Warning"), std::string::npos) << result.err;
        return result.out;
    };
    // Seeds 4 and 7 both go from the title through the story's choice to
    // the end, by different answers.
    const std::string first = play(7), again = play(7), other = play(4);
    const std::vector<std::string> answers = autoplayAnswers(first);
    ASSERT_GE(answers.size(), 2u) << first;
    EXPECT_EQ(answers, autoplayAnswers(again));
    EXPECT_NE(answers, autoplayAnswers(other));
    for (const std::string* out : {&first, &other}) {
        // Answers at two places: the title screen and the story's choice.
        std::set<std::string> places;
        for (const std::string& answer : autoplayAnswers(*out)) places.insert(answer.substr(answer.find(" at line ")));
        EXPECT_EQ(places.size(), 2u) << *out;
        // ... and then every page of the story to its end.
        const size_t count = out->find(" waits answered");
        ASSERT_NE(count, std::string::npos) << *out;
        EXPECT_GE(std::atoi(out->c_str() + out->rfind(", ", count) + 2), 20) << *out;
    }
}

TEST(ProgramRun, TimedWaitsRunThroughTheEventLoop)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nresettimer\nwait 120\ndelay 30\ngettimer %1\nsay %1\nend\n");
    RunResult result = runTavrel(dir, "SDL_AUDIODRIVER=dummy", "game");
    ASSERT_EQ(result.status, 0) << result.err;
    size_t quote = result.out.find("\"");
    ASSERT_NE(quote, std::string::npos) << result.out;
    EXPECT_GE(std::atoi(result.out.c_str() + quote + 1), 150);
}

TEST(ProgramRun, GameWithoutAudioDeviceRunsSilently)
{
    TempDir dir;
    dir.write("game/0.utf", "*define\ngame\n*start\nwait 20\nsay \"played\"\n");
    RunResult result = runTavrel(dir, "SDL_AUDIODRIVER=no-such-driver", "game");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"played\"\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("Couldn't open audio device!\n  reason: ["), std::string::npos) << result.err;
}

TEST(ProgramRun, IconOfAnySizeIsAccepted)
{
    TempDir dir;
    // A 2 x 3 BMP (24 bits, rows padded to 8 bytes), rescaled to 32 x 32.
    std::string bmp("BM", 2);
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    bmp += le32(54 + 24) + le32(0) + le32(54) + le32(40) + le32(2) + le32(3) + le16(1) + le16(24) + le32(0) +
           le32(24) + le32(2835) + le32(2835) + le32(0) + le32(0);
    bmp += std::string(24, '\x7f');
    dir.write("icon.png", bmp);
    dir.write("game/0.utf", "*define\ngame\n*start\nend\n");
    RunResult result = runTavrel(dir, "SDL_AUDIODRIVER=dummy", "game");
    EXPECT_EQ(result.status, 0) << result.err;
}

}  // namespace
