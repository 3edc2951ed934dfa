// A game killed while it saves never loses a slot: a child process plays a
// game that saves to the same two slots on every page, and is killed with
// SIGKILL at random moments, many times. After every kill each slot that
// exists is a whole file (the old one or the new one), and at the end the
// real engine loads both.

#include "save/SaveFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Every page saves to both slots; the strings grow, so the files change
// size from one save to the next. "loadnow.txt" turns the same script into
// the checker that loads both slots.
const std::string GAME =
    "*define\nglobalon\ngame\n*start\nfileexist %9,\"loadnow.txt\"\nif %9 == 1 goto *check\n"
    "*round\ninc %300\nmov %1,%300\nitoa $2,%300\nmov $3,$3+$2\nlsp %300 mod 1000,\":c;>4,4,#ff0000\",1,1\n"
    "^A page@\nif %301 > 0 goto *verify\nsavegame 1\nsavegame 2\n^The page ends\\\ngoto *round\n"
    "*check\ninc %301\nif %301 == 1 loadgame 1\nif %301 == 2 loadgame 2\nsay \"no save\"\nend\n"
    "*verify\nsay \"loaded\",%301\nif %301 == 1 goto *check\nend\n";

pid_t startGame(const TempDir& dir, bool quiet)
{
    const std::string binary = TAVREL_BINARY_DIR "/tavrel";
    const std::string root = dir.file("game");
    const std::string save = dir.file("save");
    std::vector<std::string> args = {binary, "--headless", "--autoplay", "--root", root, "--save", save};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = dir.file(quiet ? "child.out" : "check.out");
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("child.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

SaveShapes shapesOf(const std::string& script)
{
    SaveShapes shapes;
    shapes.script_length = script.size();
    shapes.script_lines = int(std::count(script.begin(), script.end(), '\n')) + 1;
    return shapes;
}

// Polls (a child process gives no other sign) until both slot files are
// there, for at most a minute.
void waitForSlots(const TempDir& dir)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        if (std::filesystem::exists(dir.file("save/save1.dat")) && std::filesystem::exists(dir.file("save/save2.dat")))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Checks every slot file of one game folder; counts the ones checked.
void expectWholeSlots(const TempDir& dir, int kill, int& slots_checked)
{
    for (const char* slot : {"save/save1.dat", "save/save2.dat"}) {
        if (!std::filesystem::exists(dir.file(slot))) continue;
        const std::string bytes = dir.read(slot);
        ParsedSave parsed;
        const SaveResult result = parseSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                shapesOf(GAME), ScreenRatio{}, parsed);
        EXPECT_TRUE(result.ok()) << slot << " after kill " << kill << ": " << result.message;
        ++slots_checked;
    }
}

TEST(SaveCrash, EverySlotLoadsAfterKillsAtRandomMoments)
{
    // Several games, each in a folder of its own, are killed side by side,
    // so the many kills take the time of a few rounds.
    constexpr int GAMES = 4;
    constexpr int ROUNDS = 10;
    std::vector<std::unique_ptr<TempDir>> dirs;
    for (int game = 0; game < GAMES; ++game) {
        dirs.push_back(std::make_unique<TempDir>());
        dirs.back()->write("game/0.utf", GAME);
        dirs.back()->makeDir("save");
    }
    std::mt19937 random(20);  // fixed: every run of the test tries the same moments
    // Start-up (fonts, the media layer) takes a good part of a second.
    std::uniform_int_distribution<int> delay_ms(300, 1500);
    int kills = 0;
    int slots_checked = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        // Each game's kill time, earliest first.
        std::vector<std::pair<int, int>> kill_at;  // (ms after the start, game)
        std::vector<pid_t> children(GAMES, -1);
        for (int game = 0; game < GAMES; ++game) {
            children[size_t(game)] = startGame(*dirs[size_t(game)], true);
            ASSERT_GT(children[size_t(game)], 0);
            kill_at.emplace_back(delay_ms(random), game);
        }
        // The first games must reach their saves whatever their start costs
        // (a sanitizer build starts several times slower): until both slots
        // exist, no kill could test anything.
        if (round == 0)
            for (const auto& dir : dirs) waitForSlots(*dir);
        std::sort(kill_at.begin(), kill_at.end());
        const auto started = std::chrono::steady_clock::now();
        for (const auto& [at_ms, game] : kill_at) {
            std::this_thread::sleep_until(started + std::chrono::milliseconds(at_ms));
            const pid_t child = children[size_t(game)];
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            expectWholeSlots(*dirs[size_t(game)], kills++, slots_checked);
        }
    }
    std::printf("SaveCrash: %d kills, %d slot files checked\n", kills, slots_checked);
    EXPECT_GT(slots_checked, kills) << "the games hardly ever reached a save before they were killed";

    const TempDir& dir = *dirs.front();
    dir.write("game/loadnow.txt", "x");
    const pid_t checker = startGame(dir, false);
    ASSERT_GT(checker, 0);
    int status = 0;
    ASSERT_EQ(waitpid(checker, &status, 0), checker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.read("child.err");
    const std::string out = dir.read("check.out");
    EXPECT_NE(out.find("\"loaded\", \"1\"\n\"loaded\", \"2\"\n"), std::string::npos) << out << dir.read("child.err");
}

}  // namespace
