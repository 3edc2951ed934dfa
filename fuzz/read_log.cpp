// Arbitrary bytes as a label or file log ("Quelnallog.dat",
// "Quelnaflog.dat"). A file is either refused whole or read into names that
// are all found again, that the log writes back to a file which reads back
// to the same entries, and parsing never reads past the end of the file.

#include "ScriptFuzz.h"

#include "script/ReadLog.h"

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
    // The parser works on exactly the file's bytes, with no terminator.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<CBString> names;
    const bool whole = LogInfo::parse(bytes, names);
    if (whole) {
        std::vector<CBString> again;
        check(LogInfo::parse(LogInfo::serialize(names), again) && again == names);
    }

    // The same bytes through the file, as the engine reads them: both logs
    // share the format; the first byte picks which one it plays.
    const char* file_name = size > 0 && (data[0] & 1) ? "Quelnaflog.dat" : "Quelnallog.dat";
    script_fuzz::writeGameFile(file_name, data, size);
    ScriptHandler store;
    store.save_dir = script_fuzz::gameFolder();
    LogInfo log(file_name);
    log.read(store);
    if (!whole) {
        check(log.entries().empty());
        return 0;
    }
    for (const CBString& name : names) check(log.find(name, store));
    log.write(store);
    // Reading normalises once more (a stored "*A" comes back as "A"), so
    // every entry is found again rather than compared byte for byte.
    LogInfo reread(file_name);
    reread.read(store);
    check(reread.entries().size() <= log.entries().size());
    for (const CBString& entry : log.entries()) check(reread.find(entry, store));
    return 0;
}
