// Saving and loading through the engine: a game with all 1000 sprites set,
// 4096 variables below the global border and a full text log. A save
// captures the record from the components, serializes it and writes the
// slot (with envdata); a load reads, parses, checks and applies it,
// setting up every sprite again. Beside them, the same number of bytes
// through the atomic write alone.

#include "engine/TavrelLabel.h"
#include "media/Clock.h"
#include "media/VirtualClock.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class BigGame {
public:
    BigGame()
    {
        char pattern[] = "/tmp/tavrel-bench-engine-XXXXXX";
        folder_ = mkdtemp(pattern);
        std::filesystem::create_directories(folder_ + "/game");
        std::filesystem::create_directories(folder_ + "/save");
        std::ofstream(folder_ + "/game/0.utf") << ";value4096\n*define\ngame\n*start\nA page\\\nend\n";
        engine.setWindowless();
        engine.setArchivePath(folder_ + "/game");
        engine.setSavePath(folder_ + "/save");
        if (engine.init("") != 0) std::abort();
        engine.allocateTextBuffer();
        for (int i = 0; i < TavrelLabel::MAX_SPRITE_NUM; ++i) {
            AnimationInfo& sprite = engine.layers.sprite_info[size_t(i)];
            sprite.image_name = ":a/2,100,0;>16,8,#ff0000#00ff00";
            engine.parseTaggedString(&sprite);
            engine.setupAnimationInfo(&sprite);
            sprite.pos.x = i % 640;
            sprite.pos.y = i % 480;
            sprite.visible = true;
            sprite.update_showing();
        }
        for (int v = 0; v < 4096; ++v) {
            engine.script_h.setNumVariable(v, v * 31);
            engine.script_h.getVariableData(v).str = "value of variable " + std::to_string(v);
        }
        const int pages = engine.settings.max_text_buffer;
        for (int page = 0; page < pages; ++page) {
            engine.appendTextBuffer(CBString(4095, char('a' + page % 26)));
            engine.advanceTextBuffer();
        }
        if (engine.saveSaveFile(1) != 0) std::abort();
        bytes = engine.save_files.io.bytes(0, engine.save_files.io.snapshotLength()) + "\"\"*";
    }
    ~BigGame() { std::filesystem::remove_all(folder_); }
    std::string file(const char* name) const { return folder_ + "/save/" + name; }

    media::VirtualClock clock;
    media::ScopedClock use_clock{clock};
    TavrelLabel engine;
    std::string bytes;

private:
    std::string folder_;
};

BigGame& bigGame()
{
    static BigGame game;
    return game;
}

void BM_EngineSave(benchmark::State& state)
{
    BigGame& game = bigGame();
    for (auto _ : state) {
        // A new page each time: the record is captured anew.
        game.engine.text_display.snapshot_pending = true;
        if (game.engine.saveSaveFile(1) != 0) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(game.bytes.size()));
    state.counters["file_bytes"] = double(game.bytes.size());
}
BENCHMARK(BM_EngineSave)->Unit(benchmark::kMillisecond);

void BM_EngineLoad(benchmark::State& state)
{
    BigGame& game = bigGame();
    for (auto _ : state) {
        if (game.engine.loadSaveFile(1) != 0) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(game.bytes.size()));
    state.counters["file_bytes"] = double(game.bytes.size());
}
BENCHMARK(BM_EngineLoad)->Unit(benchmark::kMillisecond);

void BM_AtomicWriteOfTheSameBytes(benchmark::State& state)
{
    BigGame& game = bigGame();
    const std::string path = game.file("plain.dat");
    for (auto _ : state) {
        if (!platform::writeFileAtomically(path, game.bytes)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(game.bytes.size()));
    state.counters["file_bytes"] = double(game.bytes.size());
}
BENCHMARK(BM_AtomicWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
