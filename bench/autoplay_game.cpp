// A whole generated game of 200,000 script lines, played end to end by the
// real program under `--headless --autoplay`, and read by `--check`: text
// pages with click and page waits, arithmetic, conditions, label jumps and
// subroutine calls, and a few hundred pictures shown with transitions. The
// program runs pinned to one core; the times are wall-clock times of the
// child process, reported with its CPU time and the statements it ran.
//
// TAVREL_BENCH_LINES overrides the size (for a quick look).

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A scene is exactly 100 lines. Scene numbers pick the picture files modulo these counts, so
// scenes reuse 300 backgrounds and 100 characters.
constexpr int LINES_PER_SCENE = 100;
constexpr int BACKGROUNDS = 300;
constexpr int CHARACTERS = 100;

int gameLines()
{
    const char* wanted = std::getenv("TAVREL_BENCH_LINES");
    // A value that is not a number gives 0, and anything under 1000 is raised to 1000; for example
    // "500" gives 1000.
    const int lines = wanted ? std::atoi(wanted) : 200000;
    return lines < 1000 ? 1000 : lines;
}

// A 24-bit BMP of one colour with a lighter frame.
std::string bmp(int width, int height, uint32_t colour)
{
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded to 16. Widths
    // 160 and 64 need no padding.
    const int row_bytes = (width * 3 + 3) & ~3;
    const uint32_t data_bytes = uint32_t(row_bytes) * height;
    std::string file = "BM";
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file += char(v >> (8 * i));
    };
    auto le16 = [&](uint16_t v) {
        file += char(v);
        file += char(v >> 8);
    };
    // Header fields follow the BMP layout: file size, reserved, pixel-data offset (the 14-byte
    // file header plus the 40-byte info header), info header size, width, height, planes, bits per
    // pixel, no compression, image size, resolution and two palette counts.
    le32(54 + data_bytes);
    le32(0);
    le32(54);
    le32(40);
    le32(uint32_t(width));
    le32(uint32_t(height));
    le16(1);
    le16(24);
    le32(0);
    le32(data_bytes);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            // OR-ing 0x808080 sets the top bit of each channel, which lightens the 4-pixel frame.
            const uint32_t c = frame ? (colour | 0x808080) : colour;
            // Bytes are written low first, so 0xRRGGBB lands as blue, green, red.
            row += char(c);
            row += char(c >> 8);
            row += char(c >> 16);
        }
        row.resize(size_t(row_bytes), '\0');
        file += row;
    }
    return file;
}

// Scene s: a background and a character through transitions, twelve
// blocks of four text lines (the fourth turns the page) with arithmetic, a
// condition and a subroutine call, a timed wait, and the jump to the next
// scene. Exactly LINES_PER_SCENE lines.
void appendScene(std::string& script, int scene, int scenes)
{
    char line[256];
    auto add = [&](const char* text) {
        script += text;
        script += '\n';
    };
    // Each label is the target of the previous scene's closing goto.
    std::snprintf(line, sizeof line, "*scene%d", scene);
    add(line);
    std::snprintf(line, sizeof line, "bg \"cg\\bg%03d.bmp\",2", scene % BACKGROUNDS);
    add(line);
    std::snprintf(line, sizeof line, "lsp 10,\":a;cg\\ch%03d.bmp\",%d,120", scene % CHARACTERS, 100 + scene % 300);
    add(line);
    add("print 3");
    for (int block = 0; block < 12; ++block) {
        for (int t = 0; t < 4; ++t) {
            // The first three lines end in "@" and the fourth in "\", matching the click and page
            // waits of each block.
            std::snprintf(line, sizeof line, "^Scene %d, part %d: the quick brown fox jumps over the dog.^%s", scene,
                          block * 4 + t, t == 3 ? "\\" : "@");
            add(line);
        }
        // The format is chosen at run time: "%%1" yields "%1", and in block 6 the timed wait
        // replaces the mov, ignoring the extra argument.
        std::snprintf(line, sizeof line, block == 6 ? "wait 300" : "mov %%1,%d", block);
        add(line);
        add("add %2,%1");
        add("if %2 > 2000000000 goto *ending");
        // Block 11 ends with the goto in place of the gosub, keeping the scene at 4 + 12 × 8 = 100
        // lines.
        if (block == 11)
            add(scene + 1 < scenes ? (std::snprintf(line, sizeof line, "goto *scene%d", scene + 1), line)
                                   : "goto *ending");
        else
            add("gosub *tick");
    }
}

// The generated game folder, removed when the program ends.
struct Game {
    std::filesystem::path dir;
    int lines = 0;

    ~Game()
    {
        std::error_code ignored;
        // Uses the error_code overload so the destructor cannot throw during static destruction.
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = dir / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

std::string numbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

const Game& generatedGame()
{
    // Built once by the lambda. The static's destructor removes the folder when the benchmark
    // program ends.
    static const Game game = [] {
        Game made;
        char pattern[] = "/tmp/tavrel-bench-XXXXXX";
        made.dir = mkdtemp(pattern);
        for (int i = 0; i < BACKGROUNDS; ++i)
            made.write(numbered("game/cg/bg%03d.bmp", i), bmp(160, 120, 0x102030u * uint32_t(i % 7 + 1)));
        for (int i = 0; i < CHARACTERS; ++i)
            made.write(numbered("game/cg/ch%03d.bmp", i), bmp(64, 96, 0x301020u * uint32_t(i % 5 + 1)));
        // With the default 200,000 lines this gives 1,999 scenes, or 199,900 scene lines plus 12
        // prologue and epilogue lines.
        const int scenes = (gameLines() - 9) / LINES_PER_SCENE;
        std::string script = "*define\ncaption \"Benchmark\"\neffect 2,10,300\neffect 3,12,400\ngame\n"
                             "*start\ngoto *scene0\n";
        for (int s = 0; s < scenes; ++s) appendScene(script, s, scenes);
        script += "*tick\ninc %3\nreturn\n*ending\nend\n";
        made.write("game/0.utf", script);
        // Every line ends in a newline, so this counts the script's lines.
        for (char c : script) made.lines += c == '\n';
        return made;
    }();
    return game;
}

std::string readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct ChildRun {
    int status = -1;
    double wall_s = 0;
    double cpu_s = 0;
    std::string out;
};

// Runs the program on core 0 with its standard output in a file.
ChildRun runTavrel(const std::vector<std::string>& args)
{
    const std::string out_path = generatedGame().path("out.txt");
    std::vector<char*> argv;
    // TAVREL_BINARY_DIR must be a string literal for this concatenation to compile.
    const std::string program = TAVREL_BINARY_DIR "/tavrel";
    argv.push_back(const_cast<char*>(program.c_str()));
    // argv points into the strings in args, which stay alive until execv or the parent's return.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Timed from before the fork, so wall time includes the fork and exec.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The child is pinned to core 0 and keeps only standard output, which goes to the file.
        // Standard error is discarded, and SDL is given its dummy drivers.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        sched_setaffinity(0, sizeof one, &one);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(null, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(program.c_str(), argv.data());
        // _exit skips the copied static destructors, which would otherwise delete the game folder
        // the parent still uses.
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    struct rusage usage {};
    // wait4 also returns the child's resource usage; CPU time is user plus system time.
    wait4(child, &status, 0, &usage);
    run.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu_s = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // -1 unless the child exited normally; a signal death also gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readWhole(out_path);
    return run;
}

long summaryNumber(const std::string& out, const char* before)
{
    const size_t at = out.find(before);
    // -1 when the marker text is missing; otherwise the number that follows it.
    return at == std::string::npos ? -1 : std::atol(out.c_str() + at + std::strlen(before));
}

void BM_AutoplayWholeGame(benchmark::State& state)
{
    const Game& game = generatedGame();
    for (auto _ : state) {
        const ChildRun run = runTavrel({"--headless", "--autoplay", game.path("game")});
        if (run.status != 0) state.SkipWithError("the game did not end with status 0");
        state.SetIterationTime(run.wall_s);
        // "autoplay: N statements executed, N waits answered, ..."
        const size_t at = run.out.find("autoplay: ");
        // 10 is the length of "autoplay: ".
        const long statements = at == std::string::npos ? -1 : std::atol(run.out.c_str() + at + 10);
        state.counters["script_lines"] = game.lines;
        state.counters["statements"] = double(statements);
        state.counters["statements_per_s"] = run.wall_s > 0 ? statements / run.wall_s : 0;
        state.counters["cpu_s"] = run.cpu_s;
        state.counters["waits"] = double(summaryNumber(run.out, "statements executed, "));
    }
}
// Manual time reports the child's wall time; one iteration because a whole playthrough is long.
BENCHMARK(BM_AutoplayWholeGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CheckWholeGame(benchmark::State& state)
{
    const Game& game = generatedGame();
    for (auto _ : state) {
        const ChildRun run = runTavrel({"--check", game.path("game")});
        // Passes only with exit status 0 and that exact summary line.
        if (run.status != 0 || run.out.find("check: 0 errors, 0 warnings") == std::string::npos)
            state.SkipWithError("the generated game is not clean");
        state.SetIterationTime(run.wall_s);
        state.counters["script_lines"] = game.lines;
        state.counters["lines_per_s"] = run.wall_s > 0 ? game.lines / run.wall_s : 0;
        state.counters["cpu_s"] = run.cpu_s;
    }
}
BENCHMARK(BM_CheckWholeGame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
