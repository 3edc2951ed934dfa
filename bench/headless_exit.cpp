// How long the real program takes to end after its last statement, run
// `--headless -d`: the debug trace prints each statement before it runs,
// so the moment the trace line of the final `end` arrives on the pipe is
// the start, and the child's exit the end. The game plays a short sound on
// the way, so the sound card (the dummy driver's) is open and mixing when
// the script ends. The peer is the same run with no sound card at all (an
// audio driver that does not exist): what the sound card adds to the end.

#include "BenchGameFolder.h"
#include "SoundFiles.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct SoundGame {
    BenchGameFolder folder{"*define\ngame\n*start\nwave \"tone.wav\"\nmov %0,1\nend\n"};
    // One second of tone: still playing when the script ends.
    SoundGame() { std::ofstream(folder.path() + "/tone.wav", std::ios::binary) << sound_files::wav(1000); }
};

const BenchGameFolder& game()
{
    static const SoundGame made;
    return made.folder;
}

// Runs the program; the time from the trace line of `end` to its exit.
double endToExitMs(bool with_sound)
{
    const BenchGameFolder& folder = game();
    int out[2];
    if (pipe(out) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        setenv("SDL_AUDIODRIVER", with_sound ? "dummy" : "no-such-driver", 1);
        const std::string program = std::string(TAVREL_BINARY_DIR) + "/tavrel";
        execl(program.c_str(), program.c_str(), "--headless", "-d", "-r", folder.path().c_str(), "-s",
              folder.savePath().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    Clock::time_point end_seen{};
    char block[4096];
    for (ssize_t n; (n = read(out[0], block, sizeof block)) > 0;) {
        seen.append(block, size_t(n));
        if (end_seen == Clock::time_point{} && seen.find("[end]") != std::string::npos) end_seen = Clock::now();
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const Clock::time_point exited = Clock::now();
    if (end_seen == Clock::time_point{} || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(exited - end_seen).count();
}

void runEnds(benchmark::State& state, bool with_sound)
{
    for (auto _ : state) {
        const double ms = endToExitMs(with_sound);
        if (ms < 0) {
            state.SkipWithError("the program did not run to its end");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_EndToExitWithSound(benchmark::State& state) { runEnds(state, true); }
void BM_EndToExitWithoutSound(benchmark::State& state) { runEnds(state, false); }

BENCHMARK(BM_EndToExitWithSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EndToExitWithoutSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
