// Runs a fuzz target over files instead of generated inputs, with the
// normal compiler and no fuzzing engine: every file of every folder named
// on the command line (and every file named directly) goes once through
// LLVMFuzzerTestOneInput. A target that crashes, traps or trips a sanitizer
// ends the process, so each input ever saved in a corpus stays a
// regression test. An empty corpus is an error: it would prove nothing.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& argument)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(argument, ec)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argument, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
    } else if (fs::is_regular_file(argument, ec)) {
        files.push_back(argument);
    }
    return files;
}

bool readInput(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> found = inputsOf(argv[i]);
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs found (give corpus folders or files)\n");
        return 2;
    }
    // The target's own set-up; its changes to the arguments only concern a
    // fuzzing engine and are ignored here.
    if (LLVMFuzzerInitialize) {
        int init_argc = 1;
        char** init_argv = argv;
        LLVMFuzzerInitialize(&init_argc, &init_argv);
    }
    std::vector<uint8_t> bytes;
    for (const fs::path& input : inputs) {
        if (!readInput(input, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
            return 2;
        }
        // Named before it runs, so a crash shows which input it was.
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stderr);
        // A copy of exactly the input's size, so that reading one byte past
        // it is caught by the sanitizers as under the fuzzing engine.
        std::vector<uint8_t> exact(bytes);
        LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("replay: %zu inputs passed\n", inputs.size());
    return 0;
}
