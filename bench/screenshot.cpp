// What a screenshot costs: `getscreenshot 800,600` + `savescreenshot` of an
// 800x600 screen, run by the engine from a script (50 pairs between
// resettimer and gettimer, so the time per pair is the script's own
// measure), beside writing the same 1.44 MB bitmap to a file: through the
// atomic replacement that savescreenshot uses (a temporary file and a
// rename), and with a plain fwrite. The screen copy is the engine's own, so
// nothing is read back from the video driver; the difference between the
// command pair and the file write is the scaling copy and the encoding.
//
// The video driver is SDL's dummy one, the sound card the dummy one.

#include <benchmark/benchmark.h>

#include "BenchGameFolder.h"

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "graphics/BmpWriter.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int PAIRS = 50;

std::string screenshotScript()
{
    // A picture with some variety: a colour background and a few bars.
    std::string script = ";mode800\n*define\ngame\n*start\nbg \"#336699\",1\n";
    for (int i = 0; i < 10; ++i)
        script += "bar " + std::to_string(i) + "," + std::to_string(i * 10) + ",10," + std::to_string(20 + i * 40) +
                  ",700,30,100,\"#E05070\"\n";
    script += "print 1\nresettimer\n";
    for (int i = 0; i < PAIRS; ++i) script += "getscreenshot 800,600\nsavescreenshot \"shot.bmp\"\n";
    return script + "gettimer %1\nend\n";
}

void BM_GetAndSaveScreenshot800x600(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    BenchGameFolder folder(screenshotScript());
    for (auto _ : state) {
        TavrelLabel engine;
        engine.setArchivePath(folder.path().c_str());
        engine.setSavePath(folder.savePath().c_str());
        if (engine.init("") != 0) {
            state.SkipWithError("the engine did not start");
            return;
        }
        try {
            engine.eventLoop();
        } catch (const ProgramExit&) {
        }
        state.SetIterationTime(engine.script_h.getVariableData(1).num / 1000.0 / PAIRS);
    }
    std::ifstream written(folder.savePath() + "/shot.bmp", std::ios::binary | std::ios::ate);
    state.counters["file_bytes"] = double(written.tellg());
}
BENCHMARK(BM_GetAndSaveScreenshot800x600)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string screenBytes()
{
    auto screen = ImageBuffer::create(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) screen->at(x, y) = 0xFF000000u | uint32_t(x * 7 + y * 13);
    return encodeBmp24(screen->view());
}

void BM_WriteSameBytesAtomically(benchmark::State& state)
{
    BenchGameFolder folder("");
    const std::string bytes = screenBytes();
    const std::string path = folder.savePath() + "/shot.bmp";
    for (auto _ : state)
        if (!platform::writeFileAtomically(path, bytes)) state.SkipWithError("write failed");
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_WriteSameBytesAtomically)->Unit(benchmark::kMillisecond);

void BM_WriteSameBytesFwrite(benchmark::State& state)
{
    BenchGameFolder folder("");
    const std::string bytes = screenBytes();
    const std::string path = folder.savePath() + "/shot.bmp";
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            state.SkipWithError("write failed");
        if (file) std::fclose(file);
    }
}
BENCHMARK(BM_WriteSameBytesFwrite)->Unit(benchmark::kMillisecond);

void BM_EncodeBmp800x600(benchmark::State& state)
{
    auto screen = ImageBuffer::create(800, 600);
    for (auto _ : state) benchmark::DoNotOptimize(encodeBmp24(screen->view()));
}
BENCHMARK(BM_EncodeBmp800x600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
