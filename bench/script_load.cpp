// Loading and indexing a large script against a plain read of the same file.

#include "script/ScriptHandler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// 20 << 20 is 20,971,520 bytes.
constexpr size_t SCRIPT_BYTES = 20u << 20;

// A generated game folder holding a 20 MB script of labels, commands,
// comments and text lines with CR LF line ends.
class GeneratedGame {
public:
    GeneratedGame()
    {
        char pattern[] = "/tmp/tavrel-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        std::ofstream out(folder_ + "/0.utf", std::ios::binary);
        std::string chunk;
        size_t written = 0;
        // Generation stops once written reaches SCRIPT_BYTES, so the last block can overshoot by
        // up to one block's length. Each goto targets label / 2, never a later label: label 7
        // jumps to *label3, so every target is already defined.
        for (int label = 0; written < SCRIPT_BYTES; ++label) {
            chunk = "*label" + std::to_string(label) + "\r\n";
            chunk += "mov %0, " + std::to_string(label) + " : add %0, 1 ; counting\r\n";
            chunk += "^The quick brown fox jumps over the lazy dog.^@\r\n";
            chunk += "if %0 > 10 goto *label" + std::to_string(label / 2) + "\r\n";
            chunk += "\t; a comment line\r\n";
            chunk += "Plain text line number " + std::to_string(label) + "\\\r\n";
            out << chunk;
            written += chunk.size();
        }
    }
    ~GeneratedGame() { std::filesystem::remove_all(folder_); }
    // Returned with a trailing slash, the form handed to DirPaths.
    std::string folder() const { return folder_ + "/"; }
    std::string script() const { return folder_ + "/0.utf"; }

private:
    std::string folder_;
};

GeneratedGame& game()
{
    static GeneratedGame instance;
    return instance;
}

void BM_PlainRead(benchmark::State& state)
{
    // One extra MiB covers the overshoot past SCRIPT_BYTES, so one fread takes the whole file. The
    // count comes from what fread actually returned.
    std::vector<char> buffer(SCRIPT_BYTES + (1 << 20));
    size_t total = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(game().script().c_str(), "rb");
        total = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void BM_LoadAndIndexScript(benchmark::State& state)
{
    DirPaths paths(game().folder());
    // Throughput uses the real file size, including the overshoot.
    size_t bytes = std::filesystem::file_size(game().script());
    size_t labels = 0;
    for (auto _ : state) {
        // A fresh ScriptHandler each iteration, so no load reuses an earlier index; the label
        // count kept is the last iteration's.
        ScriptHandler script;
        if (script.readScript(&paths, "") != 0) state.SkipWithError("no script");
        labels = script.labels().size();
    }
    state.counters["labels"] = static_cast<double>(labels);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndIndexScript)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
