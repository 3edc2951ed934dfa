#pragma once

// Shared set-up of the script fuzz targets: a game folder made once per
// process and reused, and quiet standard streams.

#include "common/ProgramExit.h"
#include "script/ScriptHandler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace script_fuzz {

inline void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// A folder under the temporary directory ($TMPDIR, else /tmp), removed
// with its files when the process ends normally.
class GameFolder {
public:
    GameFolder()
    {
        // TMPDIR lets a run keep these files in memory (fuzz/run.sh
        // points it at /dev/shm): the logs and read-state are synced to
        // disk on every write, which otherwise dominates each run.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/tavrel-fuzz-script-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        path_ = std::string(made) + "/";
    }
    ~GameFolder()
    {
        for (const char* name : {"0.utf", "0.txt", "game.id", "kidoku.dat", "Quelnallog.dat", "Quelnaflog.dat", "tvl.cfg"})
            std::remove((path_ + name).c_str());
        rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Where the inputs are written as the game's script.
inline const std::string& gameFolder()
{
    static const GameFolder folder;
    return folder.path();
}

// Stores `bytes` as the only script of the game folder: "0.utf" (UTF-8)
// or "0.txt" (code page 932).
inline void writeScript(const char* bytes, size_t size, bool utf8)
{
    const std::string& folder = gameFolder();
    std::remove((folder + (utf8 ? "0.txt" : "0.utf")).c_str());
    FILE* file = std::fopen((folder + (utf8 ? "0.utf" : "0.txt")).c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(bytes, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// Stores `bytes` as the file `name` of the game folder.
inline void writeGameFile(const char* name, const void* bytes, size_t size)
{
    FILE* file = std::fopen((gameFolder() + name).c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(bytes, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// Loads the script stored by writeScript; false when the loader refused
// it. Naming the file spares the search through a hundred numbered parts,
// which would otherwise take most of each run.
inline bool loadScript(ScriptHandler& script, bool utf8)
{
    DirPaths paths(gameFolder());
    script.save_dir = gameFolder();
    try {
        return script.readScript(&paths, utf8 ? "0.utf" : "0.txt") == 0;
    } catch (const ProgramExit&) {
        return false;
    }
}

// The engine reports every script fault on standard error and some on
// standard output. libFuzzer keeps its own copy of standard error for its
// statistics and the sanitizer reports when asked to close the target's
// streams, so that is asked for unless the command line says otherwise.
inline void quietStandardStreams(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0) return;
    static std::vector<char*> arguments;
    static char close_both[] = "-close_fd_mask=3";
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(close_both);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
}

}  // namespace script_fuzz
