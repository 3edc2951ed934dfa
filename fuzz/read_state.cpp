// Arbitrary bytes as "kidoku.dat", the read-state of a script whose length
// the first two bytes choose. Whatever the file holds, loading keeps one bit
// per script byte, marking stays inside it, and the file written back has
// the script's length with every marked bit set and the loaded bits kept.

#include "ScriptFuzz.h"

using script_fuzz::check;

namespace {

// A script text of `length` bytes (the loader adds one LF of its own).
std::string scriptOfLength(size_t length)
{
    std::string text = "*define\ngame\n*start\n";
    if (text.size() < length) text.append(length - text.size(), 'x');
    text.resize(length);
    text.back() = '\n';
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    script_fuzz::quietStandardStreams(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::string text = scriptOfLength(20 + ((size_t(data[0]) << 8 | data[1]) % 4000));
    script_fuzz::writeScript(text.data(), text.size(), true);
    script_fuzz::writeGameFile("kidoku.dat", data + 2, size - 2);

    ScriptHandler script;
    if (!script_fuzz::loadScript(script, true)) return 0;
    const size_t length = size_t(script.script_length);
    check(length >= text.size());
    script.loadKidokuData();
    const size_t saved = length / 8;
    const uint8_t* file = data + 2;
    const size_t file_size = size - 2;
    // Every byte the script covers comes from the file where it reaches.
    for (size_t k = 0; k < saved * 8; k += 7) {
        script.markAsKidoku(script.scriptStart() + k);
        const bool in_file = k / 8 < file_size && (file[k / 8] >> (k % 8) & 1) != 0;
        check(script.isKidoku() == in_file);
    }
    script.markAsKidoku(script.scriptEnd());  // the last position is marked too, never past it
    script.saveKidokuData();

    std::string written;
    FILE* again = std::fopen((script_fuzz::gameFolder() + "kidoku.dat").c_str(), "rb");
    check(again != nullptr);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, again)) > 0) written.append(buffer, got);
    std::fclose(again);
    check(written.size() == saved);
    for (size_t i = 0; i < saved; ++i) {
        uint8_t expected = i < file_size ? file[i] : 0;
        for (size_t k = i * 8; k < i * 8 + 8; ++k)
            if (k % 7 == 0) expected |= uint8_t(1u << (k % 8));
        check(uint8_t(written[i]) == expected);
    }
    return 0;
}
