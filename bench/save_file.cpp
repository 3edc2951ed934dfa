// Writing and reading a large saved game (all 1000 sprites set, 4096
// variables below the border, a full text log), beside writing the same
// bytes through the atomic file write alone: the serializer's share of a
// save is the difference.

#include "platform/FileSystem.h"
#include "save/SaveFile.h"
#include "save/SaveFileIO.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int LOG_PAGES = 16;  // a ring of 17 pages holds 16 before the current one
constexpr size_t LOG_PAGE_BYTES = 4096;

// Builds one large record once and serializes it, keeping the bytes as the reference that the
// parsing and file benchmarks use. The shapes handed to the parser are set to match what the
// record holds: a global border of 4096 for the 4096 variables, and LOG_PAGES log pages.
struct BigSave {
    SaveFileRecord record;
    SaveShapes shapes;
    std::string bytes;

    BigSave()
    {
        for (int i = 0; i < SAVE_SPRITE_COUNT; ++i)
            record.sprites[i] = SaveSprite{":a/2,100,0;sprite" + std::to_string(i) + ".png", i, 2 * i, 3, i % 2,
                                           i % 3 ? 256 : 128};
        for (int i = 0; i < 4096; ++i) record.variables.push_back({i * 31, "value of variable " + std::to_string(i)});
        // Each page is LOG_PAGE_BYTES - 1 = 4095 copies of one letter, page i using 'a' + i, so
        // the 16 pages run from 'a' to 'p'.
        for (int i = 0; i < LOG_PAGES; ++i) record.log_pages.push_back(std::string(LOG_PAGE_BYTES - 1, char('a' + i)));
        record.nest_infos = {SaveNest{SaveNest::LABEL, 10, 0, 0, 0}, SaveNest{SaveNest::FOR, 20, 1, 100, 1}};
        record.resume_line = 1;
        shapes.global_border = 4096;
        shapes.script_length = 100;
        shapes.script_lines = 10;
        shapes.max_log_pages = LOG_PAGES;
        FileIOBuffer io;
        // Setup runs outside any benchmark state, so a failed serialization aborts the run rather
        // than skipping. The reference bytes are cut at io_position, the end of what was written.
        if (!writeSaveFile(record, io, ScreenRatio{}).ok()) std::abort();
        bytes = io.bytes(0, io.io_position);
    }
};

// The function-local static is built on its first call, which each benchmark makes before its
// timed loop, so building the save is never timed.
const BigSave& bigSave()
{
    static const BigSave save;
    return save;
}

// Gives each file benchmark its own folder from mkdtemp, removed with everything in it when the
// object goes out of scope.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/tavrel-bench-save-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(folder_); }
    std::string file(const char* name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

void BM_SerializeSave(benchmark::State& state)
{
    const BigSave& save = bigSave();
    // Declared outside the loop, so the same buffer serves every iteration.
    FileIOBuffer io;
    for (auto _ : state) {
        if (!writeSaveFile(save.record, io, ScreenRatio{}).ok()) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(io.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(save.bytes.size()));
}
BENCHMARK(BM_SerializeSave)->Unit(benchmark::kMicrosecond);

void BM_ParseSave(benchmark::State& state)
{
    const BigSave& save = bigSave();
    const auto* data = reinterpret_cast<const uint8_t*>(save.bytes.data());
    for (auto _ : state) {
        // Declared inside the loop, so each parse fills a fresh result.
        ParsedSave out;
        if (!parseSaveFile(data, save.bytes.size(), save.shapes, ScreenRatio{}, out).ok())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(out.record.resume_line);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(save.bytes.size()));
}
BENCHMARK(BM_ParseSave)->Unit(benchmark::kMicrosecond);

// The whole save path: serialize, then the atomic file write with trailer.
void BM_SaveToFile(benchmark::State& state)
{
    const BigSave& save = bigSave();
    TempFolder folder;
    const std::string path = folder.file("save1.dat");
    const CBString name = "bench";
    FileIOBuffer io;
    for (auto _ : state) {
        // The || stops at a failed serialization, so nothing is written in that case.
        if (!writeSaveFile(save.record, io, ScreenRatio{}).ok() || saveFileIOBuf(path, io, 0, &name) != 0)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(save.bytes.size()));
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond);

// The same number of bytes through the atomic write alone.
void BM_AtomicWriteOnly(benchmark::State& state)
{
    const BigSave& save = bigSave();
    TempFolder folder;
    const std::string path = folder.file("save1.dat");
    // Appends a quoted name and a star as the trailer, using the same "bench" that BM_SaveToFile
    // passes. This makes the two write comparable files.
    const std::string bytes = save.bytes + "\"bench\"*";
    for (auto _ : state) {
        if (!platform::writeFileAtomically(path, bytes)) state.SkipWithError("write failed");
    }
    // Throughput counts only the serialized bytes, as every benchmark here does, so the rates line
    // up across benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(save.bytes.size()));
}
BENCHMARK(BM_AtomicWriteOnly)->Unit(benchmark::kMicrosecond);

// Loading from the file and parsing it.
void BM_LoadFromFile(benchmark::State& state)
{
    const BigSave& save = bigSave();
    TempFolder folder;
    const std::string path = folder.file("save1.dat");
    // The file is written once before the loop, without a trailer. Each iteration then reads it
    // back and parses exactly dataLength bytes.
    if (!platform::writeFileAtomically(path, save.bytes)) std::abort();
    FileIOBuffer io;
    for (auto _ : state) {
        ParsedSave out;
        if (loadFileIOBuf(path, io) != 0 ||
            !parseSaveFile(io.data(), io.dataLength(), save.shapes, ScreenRatio{}, out).ok())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(out.record.resume_line);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(save.bytes.size()));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
