#pragma once

#include "archive/DirPaths.h"
#include "common/StringUtil.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

// The script store: the whole game script in one byte buffer, the labels
// that index it, and the questions about positions in it (which label and
// line an address belongs to, where a line starts). Every later stage works
// on addresses into this buffer, which is built once at start-up and never
// changes afterwards.
class ScriptHandler {
public:
    // One of the fixed file names under which a game's script may be stored.
    struct ScriptFilename {
        const char* filename;
        int encryption_mode;  // 0 plain, 1 mask, 2 cycling key, 3 key table + mask
        bool is_cp932;
    };
    static const std::array<ScriptFilename, 8>& scriptFilenames();

    struct LabelInfo {
        CBString name;                       // without "*", lower case
        const char* label_header = nullptr;  // the "*" that begins the label
        const char* start_address = nullptr; // where its first statement begins
        int start_line = 0;                  // zero-based line of the "*" line
        int num_of_lines = 0;
    };

    ScriptHandler();

    // Finds, unscrambles and indexes the script. `filename` is the
    // "--script" name or empty. Returns 0, or -1 after printing why.
    int readScript(DirPaths* search_paths, const CBString& filename);
    // Appends one decoded file to `out` (the script's line-end and byte-order
    // rules applied). Mode 3 without a key table is fatal.
    int readScriptSub(FILE* file, std::vector<char>& out, int encryption_mode, bool strip_bom);
    int labelScript();

    LabelInfo findLabel(CBString name);
    LabelInfo lookupLabel(const CBString& name);
    LabelInfo lookupLabelNext(const CBString& name);
    LabelInfo getLabelByAddress(const char* address) const;
    LabelInfo getLabelByLine(int line) const;
    int getLineByAddress(const char* address, bool absolute) const;
    const char* getAddressByLine(int line) const;
    int getOffset(const char* address) const { return static_cast<int>(address - scriptStart()); }
    const char* getAddress(int offset) const { return scriptStart() + offset; }
    const std::vector<LabelInfo>& labels() const { return label_info; }

    // root + name, plain concatenation.
    FILE* fileopen(const CBString& root, const CBString& name, const char* mode) const;
    // In the save folder, or in the first search directory where it opens.
    enum class Where { SEARCH_PATHS, SAVE_FOLDER };
    FILE* fileopen(const CBString& name, const char* mode, Where where = Where::SEARCH_PATHS) const;

    // Installs a 256-byte substitution table for encryption mode 3; with
    // nullptr, restores the identity and clears the flag.
    void setKeyTable(const unsigned char* table);
    bool hasKeyTable() const { return key_table_flag; }

    // Reporters of the script store; both print to standard error.
    [[noreturn]] void errorAndExit(const CBString& message) const;
    void errorWarning(const CBString& message) const;

    const char* scriptStart() const { return script_buffer.data(); }
    // One past the last script byte; a zero byte sits there as a sentinel.
    const char* scriptEnd() const { return script_buffer.data() + script_length; }
    bool isUtf8File() const { return utf8_file_flag; }
    int screenMode() const { return screen_mode; }
    int globalVariableBorder() const { return global_variable_border; }

    // Where the script was found; "game.id" is looked up there.
    CBString script_path;
    CBString game_identifier;
    // The save folder, ending with the path separator; set by start-up.
    CBString save_dir;
    int script_length = 0;

    // Read positions; the tokenizer moves them.
    const char* current_script = nullptr;
    const char* next_script = nullptr;
    CBString string_buffer;

private:
    void readHeader();
    void readGameIdFile();
    int scriptLineForErrors() const;
    std::vector<char> readNumberedScripts(const CBString& dir, const char* extension, bool strip_bom);

    std::vector<char> script_buffer;
    std::vector<LabelInfo> label_info;
    std::map<CBString, size_t> label_index;
    DirPaths* archive_path = nullptr;
    int screen_mode = 0;
    int global_variable_border = 200;
    bool utf8_file_flag = true;
    std::array<unsigned char, 256> key_table{};
    bool key_table_flag = false;
};

// Derives the mode-3 key table from an EXE: the inverse of the first run of
// 256 distinct consecutive byte values. False when the bytes hold no such run.
bool deriveKeyTable(const std::vector<unsigned char>& exe_bytes, std::array<unsigned char, 256>& table);
