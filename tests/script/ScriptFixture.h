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
    // Loads `text` as the game's UTF-8 script (or code page 932 with
    // cp932) and puts the read position at its start.
    void loadText(const std::string& text, bool cp932 = false)
    {
        dir.write(cp932 ? "0.txt" : "0.utf", text);
        ASSERT_EQ(load(), 0) << errors;
        script.setCurrent(script.scriptStart());
    }
    // The unread rest of the current line.
    std::string restOfLine() const
    {
        const char* p = script.getNext();
        const char* lf = p;
        while (*lf && *lf != '\n') ++lf;
        return std::string(p, lf);
    }
    // The loaded buffer without the sentinel.
    std::string buffer() const { return std::string(script.scriptStart(), script.scriptEnd()); }

    TempDir dir;
    DirPaths paths;
    ScriptHandler script;
    std::string errors;
};
