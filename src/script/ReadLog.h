#pragma once

#include "common/StringUtil.h"

#include <set>
#include <vector>

class ScriptHandler;

// A log of names the player has seen (labels visited, image files shown),
// kept across runs in a file of the save folder. Names are normalised
// before they are added or looked up: one leading "*" removed, ASCII
// letters upper-cased, one-byte "/" turned into "\\".
class LogInfo {
public:
    explicit LogInfo(const char* file_name) : filename_(file_name) {}

    void add(const CBString& name, const ScriptHandler& store);
    bool find(const CBString& name, const ScriptHandler& store) const;
    void clear();
    // Replaces the log with the file's entries. A missing file leaves it
    // empty; a damaged one is reported and ignored.
    void read(const ScriptHandler& store);
    // Writes the file (through a temporary file and a rename). A log that
    // cannot be written stops the program.
    void write(const ScriptHandler& store) const;

    const CBString& filename() const { return filename_; }
    // Changes whenever names may have left the log (clear, read); between
    // two changes the log only grows, so a name added at a version is still
    // there while the version stays.
    unsigned version() const { return version_; }
    const std::vector<CBString>& entries() const { return ordered_; }

    // The file's bytes for a list of normalised names, and back; parse
    // returns false for bytes that are not a whole log.
    static CBString serialize(const std::vector<CBString>& names);
    static bool parse(const CBString& bytes, std::vector<CBString>& names);

private:
    CBString filename_;
    std::set<CBString> names_;
    std::vector<CBString> ordered_;
    unsigned version_ = 1;
};
