// The tavrel executable stopped from outside while its script never waits:
// SIGTERM and SIGINT (Ctrl+C in a terminal) end it as a quit request does,
// with its logs written and status 0, and a long run of statements still
// gives the output it always gave.

#include "script/ReadLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Starts the program in `dir` (headless, saves in dir/save) with its
// standard output in dir/.out. Everything the child needs is made before
// the fork: between fork and exec it only calls what is safe there.
pid_t startTavrel(const TempDir& dir, const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = {TAVREL_BINARY_DIR "/tavrel", "--headless", "-s", dir.path() + "save"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string xdg = "XDG_DATA_HOME=" + dir.path() + "xdg";
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) envp.push_back(*e);
    envp.push_back(xdg.data());
    envp.push_back(nullptr);
    const std::string folder = dir.path();

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int out = open(".out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(".err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // A test runner may have left these ignored; a player's shell does not.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Polls (a child process gives no other sign) until `text` appears in the
// output; false after `limit`.
bool waitForOutput(const TempDir& dir, const std::string& text, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (dir.read(".out").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct Exit {
    int status = -1000;  // -1000: still running at the limit (then killed)
    std::chrono::milliseconds after{0};
};

Exit waitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto start = Clock::now();
    Exit exit;
    for (;;) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            exit.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1 - WTERMSIG(raw);
            break;
        }
        if (Clock::now() - start > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    exit.after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return exit;
}

std::vector<std::string> sayLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line))
        if (!line.empty() && line[0] == '"') lines.push_back(line);
    return lines;
}

class StoppedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(StoppedBySignal, ABusyScriptEndsCleanlyWithinASecond)
{
    TempDir dir;
    dir.makeDir("save");
    // The word comes from inside the loop, a thousand turns in: the script
    // is spinning by the time it is read.
    dir.write("game/0.utf", "*define\nlabellog\ngame\n*start\n*spin\ninc %1\nif %1 == 1000 say \"spinning\"\n"
                            "goto *spin\n");
    const pid_t pid = startTavrel(dir, {"game"});
    if (!waitForOutput(dir, "\"spinning\"", std::chrono::seconds(20))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the script never reached its loop: " << dir.read(".err");
    }
    kill(pid, GetParam());
    const Exit exit = waitForExit(pid, std::chrono::seconds(10));
    EXPECT_EQ(exit.status, 0) << dir.read(".err");
    EXPECT_LT(exit.after.count(), 1000);
    std::vector<CBString> labels;
    ASSERT_TRUE(LogInfo::parse(dir.read("save/Quelnallog.dat"), labels)) << "the label log was not written";
    EXPECT_NE(std::find(labels.begin(), labels.end(), "SPIN"), labels.end());
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(BusyProgram, ALongRunOfStatementsGivesTheSameOutput)
{
    TempDir dir;
    dir.makeDir("save");
    dir.write("game/0.utf",
              "*define\ngame\n*start\nmov %1,0\n*count\ninc %1\nif %1 mod 100000 == 0 say %1\n"
              "if %1 < 500000 goto *count\nsay \"done\"\nend\n");
    const pid_t pid = startTavrel(dir, {"game"});
    const Exit exit = waitForExit(pid, std::chrono::seconds(60));
    ASSERT_EQ(exit.status, 0) << dir.read(".err");
    EXPECT_EQ(sayLines(dir.read(".out")),
              (std::vector<std::string>{"\"100000\"", "\"200000\"", "\"300000\"", "\"400000\"", "\"500000\"",
                                        "\"done\""}));
}

}  // namespace
