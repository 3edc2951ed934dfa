// What frame pacing saves: a 2-second crossfade at 800x600 played by the
// engine on the real clock, start to end through the event loop, with the
// window's pacing on (frames at most at the display's rate) and off (a
// frame for every step, as fast as the loop turns: the engine before
// pacing). Counters: frames presented and CPU seconds per second of wall
// time, and the transition's own length.
//
// And what the renderer costs at start-up: the time from starting the
// engine to its first frame on screen, and the resident memory then. The
// renderer is chosen as the player's run would choose it; set
// TAVREL_RENDERER=software or =accelerated to measure either, one process
// each (a loaded OpenGL stays in the process), e.g.
//   TAVREL_RENDERER=accelerated tavrel_bench_frame_pacing --benchmark_filter=FirstFrame
//
// The video driver is the environment's: under an X server (DISPLAY set)
// a real window, else SDL's dummy driver. The sound card is always the
// dummy one.

#include <benchmark/benchmark.h>

#include "BenchGameFolder.h"

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "media/MediaWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void chooseDrivers()
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "dummy", 0);
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    return 0;
}

// Starts the engine on `folder`; false when it could not.
bool start(TavrelLabel& engine, const BenchGameFolder& folder)
{
    engine.setArchivePath(folder.path().c_str());
    engine.setSavePath(folder.savePath().c_str());
    return engine.init("") == 0 && engine.window;
}

void BM_Crossfade2s800x600(benchmark::State& state)
{
    chooseDrivers();
    const bool paced = state.range(0) != 0;
    // No pause after the transition: the run ends with it.
    BenchGameFolder folder(";mode800\n*define\neffectblank 0\ngame\n*start\nbg black,1\n"
                      "resettimer\nbg white,10,2000\ngettimer %1\nend\n");
    double frames = 0, cpu = 0, wall = 0, length_ms = 0;
    for (auto _ : state) {
        TavrelLabel engine;
        if (!start(engine, folder)) {
            state.SkipWithError("the engine did not start");
            return;
        }
        engine.window->setFramePacing(paced);
        const long frames_before = engine.window->frames().frames();
        const double cpu_before = processCpuSeconds();
        const auto wall_before = std::chrono::steady_clock::now();
        try {
            engine.eventLoop();
        } catch (const ProgramExit&) {
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        cpu += processCpuSeconds() - cpu_before;
        frames += double(engine.window->frames().frames() - frames_before);
        length_ms += engine.script_h.getVariableData(1).num;
    }
    state.counters["frames_per_wall_s"] = frames / wall;
    state.counters["cpu_per_wall_s"] = cpu / wall;
    state.counters["crossfade_ms"] = length_ms / double(state.iterations());
}
BENCHMARK(BM_Crossfade2s800x600)->ArgName("paced")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstFrame(benchmark::State& state)
{
    chooseDrivers();
    BenchGameFolder folder(";mode800\n*define\ngame\n*start\nclick\n");
    double seconds = 0, resident = 0;
    std::string note;
    for (auto _ : state) {
        const auto before = std::chrono::steady_clock::now();
        TavrelLabel engine;
        // init() opens the window and shows its first (black) frame.
        if (!start(engine, folder)) {
            state.SkipWithError("the engine did not start");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        resident = residentMiB();
        note = engine.window->rendererNote().c_str();
    }
    state.counters["first_frame_ms"] = seconds * 1000;
    state.counters["resident_MiB"] = resident;
    state.SetLabel(note);
}
// Once per process: the first opening is the one a player waits for.
BENCHMARK(BM_FirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
