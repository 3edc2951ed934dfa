// Walking a large generated script token by token, and reading integer
// expressions from a long argument line.

#include "script/ScriptHandler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr size_t SCRIPT_BYTES = 4u << 20;
constexpr int EXPRESSIONS = 1000;

// One argument line of EXPRESSIONS integer expressions mixing variables,
// array elements, aliases, parentheses and every operator.
std::string expressionLine()
{
    std::string line = "mov ";
    for (int i = 0; i < EXPRESSIONS; ++i) {
        if (i > 0) line += ", ";
        line += "-%" + std::to_string(i % 20) + " + " + std::to_string(i) + " * (?1[" + std::to_string(i % 10) +
                "][3] - five) / 3 mod 7 - " + std::to_string(i % 5);
    }
    return line + "\n";
}

// A game folder whose UTF-8 script declares an array, holds the expression
// line, then labels, commands with arguments, comments, old-style text
// with variables and marked text with interpolations and inline tags.
class GeneratedGame {
public:
    GeneratedGame()
    {
        char pattern[] = "/tmp/tavrel-bench-tokenize-XXXXXX";
        folder_ = mkdtemp(pattern);
        std::ofstream out(folder_ + "/0.utf", std::ios::binary);
        std::string chunk = "dim ?1[10][10]\n" + expressionLine();
        size_t written = 0;
        for (int label = 0; written < SCRIPT_BYTES; ++label) {
            const std::string n = std::to_string(label);
            chunk += "*label" + n + "\n";
            chunk += "mov %0, " + n + " : add %0, 1 ; counting\n";
            chunk += "mov $1, \"name\" + $2 : itoa $3, %0\n";
            chunk += "^The quick brown fox {%0} jumps over {$1} the lazy dog.^@\n";
            chunk += "^~b~Bold~r~ and ~i~italic~i~ text, a tilde ~~ here.^\\\n";
            chunk += "if %0 > 10 && %1 < 3 goto *label" + std::to_string(label / 2) + "\n";
            chunk += "\t; a comment line\n";
            chunk += "Plain text line number " + n + " with %0 and $1@\n";
            chunk += "bg \"image\\back" + n + ".png\", 2 : wait 100\n";
            chunk += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE3\x80\x82$2\\\n";
            out << chunk;
            written += chunk.size();
            chunk.clear();
        }
    }
    ~GeneratedGame() { std::filesystem::remove_all(folder_); }
    std::string folder() const { return folder_ + "/"; }

private:
    std::string folder_;
};

// The loaded script, with the variables and the alias it uses set.
ScriptHandler& loadedScript()
{
    static ScriptHandler* script = [] {
        static GeneratedGame game;
        static DirPaths paths(game.folder());
        auto* loaded = new ScriptHandler;
        if (loaded->readScript(&paths, "") != 0) std::abort();
        loaded->setCurrent(loaded->scriptStart());
        loaded->readToken();
        loaded->declareDim();
        loaded->num_alias["five"] = 5;
        for (int i = 0; i < 20; ++i) {
            loaded->getVariableData(i).num = i * 37;
            loaded->getVariableData(i).str = "variable " + std::to_string(i);
        }
        return loaded;
    }();
    return *script;
}

bool isCommandWord(const CBString& token) { return !token.empty() && token[0] >= 'a' && token[0] <= 'z'; }

// Every statement head read, the arguments of commands passed over.
void BM_TokenizeScript(benchmark::State& state)
{
    ScriptHandler& script = loadedScript();
    int64_t tokens = 0;
    for (auto _ : state) {
        script.setCurrent(script.scriptStart());
        const char* end = script.scriptEnd();
        while (script.getNext() < end) {
            const CBString& token = script.readToken();
            if (!script.isText() && isCommandWord(token)) script.skipToken();
            benchmark::DoNotOptimize(token.data());
            ++tokens;
        }
    }
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * script.script_length);
}

// readInt through the EXPRESSIONS arguments of the expression line.
void BM_ReadIntExpressions(benchmark::State& state)
{
    ScriptHandler& script = loadedScript();
    const char* line = std::strchr(script.scriptStart(), '\n') + 1 + 4;  // the second line, after "mov "
    int64_t expressions = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        script.setCurrent(line);
        do {
            sum += script.readInt();
            ++expressions;
        } while (script.hasMoreArgs());
    }
    benchmark::DoNotOptimize(sum);
    if (expressions != static_cast<int64_t>(state.iterations()) * EXPRESSIONS)
        state.SkipWithError("the expression line was not read whole");
    state.counters["expressions"] = benchmark::Counter(static_cast<double>(expressions), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_TokenizeScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntExpressions)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
