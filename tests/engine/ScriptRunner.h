#pragma once

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

// Runs a script through the real engine, headless, from start-up to its end,
// and keeps what a script author would see: the standard output (where
// `say` writes), the standard error and the exit status.
struct ScriptRun {
    std::string out;
    std::string err;
    int status = 1000;  // none: the script did not end
    std::unique_ptr<TavrelLabel> engine;

    // `say` output lines, without the quotes of single-item lines.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream stream(out);
        std::string line;
        while (std::getline(stream, line)) result.push_back(line);
        return result;
    }
};

class ScriptRunner {
public:
    ScriptRunner() { dir_.makeDir("save"); }

    // Writes `script` as the game's 0.utf (or 0.txt with cp932), then starts
    // the engine and runs until the program ends.
    ScriptRun run(const std::string& script, bool cp932 = false, int debug_level = 0)
    {
        dir_.write(cp932 ? "game/0.txt" : "game/0.utf", script);
        return runGame(debug_level);
    }

    // Runs the game folder as it is (for second runs over saved data).
    ScriptRun runGame(int debug_level = 0)
    {
        ScriptRun result;
        result.engine = std::make_unique<TavrelLabel>();
        TavrelLabel& engine = *result.engine;
        for (int i = 0; i < debug_level; ++i) engine.setDebugMode();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        try {
            engine.setArchivePath(dir_.path() + "game");
            engine.setSavePath(dir_.path() + "save");
            if (engine.init("") != 0) {
                result.status = -1;
            } else {
                // Nothing in these scripts waits for the player; a bound
                // keeps a broken loop from hanging the suite.
                for (int pass = 0; pass < 1000; ++pass) engine.executeLabel();
            }
        } catch (const ProgramExit& exit) {
            result.status = exit.status;
        }
        result.out = ::testing::internal::GetCapturedStdout();
        result.err = ::testing::internal::GetCapturedStderr();
        // The start-up lines about search directories are not the script's.
        const std::string announce = "archive_path: " + dir_.path() + "game/\n";
        if (result.out.compare(0, announce.size(), announce) == 0) result.out.erase(0, announce.size());
        const std::string adding = "Adding: " + dir_.path() + "game\n";
        if (result.err.compare(0, adding.size(), adding) == 0) result.err.erase(0, adding.size());
        return result;
    }

    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};
