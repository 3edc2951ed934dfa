// Arbitrary bytes as "tvl.cfg": read line by line into options and applied
// to a fresh engine, as the start does before the command line. Options
// that end the program (help, version, an empty save path) are expected
// outcomes; anything else must leave the engine ready for the command line.

#include "ScriptFuzz.h"

#include "engine/TavrelLabel.h"
#include "host/Options.h"

#include <string>
#include <vector>

using script_fuzz::check;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    script_fuzz::quietStandardStreams(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = script_fuzz::gameFolder() + "tvl.cfg";
    script_fuzz::writeGameFile("tvl.cfg", data, size);
    const std::vector<CBString> args = readConfigFile(path);
    check(!args.empty() && args[0].empty());
    for (size_t i = 1; i < args.size(); ++i)
        check(args[i].find('\n') == CBString::npos);

    // The engine is large; one is reused, and parsing only sets fields.
    static TavrelLabel* engine = new TavrelLabel();
    CBString script_name;
    try {
        parseOptions(args, *engine, script_name);
    } catch (const ProgramExit&) {
    }
    std::remove(path.c_str());
    return 0;
}
