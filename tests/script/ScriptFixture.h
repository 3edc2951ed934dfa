#pragma once

#include "script/ScriptHandler.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// A temporary game folder and a script store that loads from it.
class ScriptFixture : public ::testing::Test {
protected:
    // Loads the script from the game folder; returns readScript's result.
    int load(const std::string& script_name = "")
    {
        paths.clear();
        ::testing::internal::CaptureStderr();
        paths.add(dir.path());
        ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        int result = script.readScript(&paths, script_name);
        errors = ::testing::internal::GetCapturedStderr();
        return result;
    }
    // The loaded buffer without the sentinel.
    std::string buffer() const { return std::string(script.scriptStart(), script.scriptEnd()); }

    TempDir dir;
    DirPaths paths;
    ScriptHandler script;
    std::string errors;
};
