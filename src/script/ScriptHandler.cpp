#include "script/ScriptHandler.h"

#include "common/ProgramExit.h"
#include "platform/FileSystem.h"

#include <numeric>

const std::array<ScriptHandler::ScriptFilename, 8>& ScriptHandler::scriptFilenames()
{
    // Searched in this order in each search directory: UTF-8 before code
    // page 932, plain before scrambled.
    static const std::array<ScriptFilename, 8> names{{
        {"0.utf", 0, false},
        {"00.utf", 0, false},
        {"0.txt", 0, true},
        {"00.txt", 0, true},
        {"quelna_sec.dat", 2, true},
        {"quelna.___", 3, true},
        {"pscript.dat", 1, false},
        {"quelna.dat", 1, true},
    }};
    return names;
}

ScriptHandler::ScriptHandler()
{
    // An empty script is one LF and the sentinel.
    script_buffer.push_back('\n');
    script_buffer.push_back('\0');
    script_length = 1;
    setKeyTable(nullptr);
}

FILE* ScriptHandler::fileopen(const CBString& root, const CBString& name, const char* mode) const
{
    return platform::openFile(root + name, mode);
}

FILE* ScriptHandler::fileopen(const CBString& name, const char* mode, Where where) const
{
    if (where == Where::SAVE_FOLDER) return platform::openFile(save_dir + name, mode);
    if (!archive_path) return nullptr;
    for (int i = 0; i < archive_path->get_num_paths(); ++i) {
        if (FILE* file = platform::openFile(archive_path->get_path(i) + name, mode)) return file;
    }
    return nullptr;
}

void ScriptHandler::setKeyTable(const unsigned char* table)
{
    if (table) {
        std::copy(table, table + 256, key_table.begin());
        key_table_flag = true;
    } else {
        std::iota(key_table.begin(), key_table.end(), 0);
        key_table_flag = false;
    }
}

// Messages raised before any read position exists (while the script is
// still being loaded) show line 0.
int ScriptHandler::scriptLineForErrors() const
{
    if (!current_script || current_script < scriptStart() || current_script > scriptEnd()) return 0;
    return getLineByAddress(current_script, true);
}

void ScriptHandler::errorAndExit(const CBString& message) const
{
    std::fprintf(stderr, "Script error (line %d): %s\n(String buffer: [%s])\n", scriptLineForErrors(), message.c_str(),
                 token_->c_str());
    exitProgram(-1);
}

void ScriptHandler::errorWarning(const CBString& message) const
{
    ++warning_count;
    std::fprintf(stderr, "Warning (line %d): %s\n", scriptLineForErrors(), message.c_str());
}

bool deriveKeyTable(const std::vector<unsigned char>& exe_bytes, std::array<unsigned char, 256>& table)
{
    // A window of the most recent bytes in which no value repeats, kept in
    // a 256-entry ring. When a byte that is not in a full window of 255
    // arrives, those 256 bytes are all the byte values once each.
    std::array<unsigned char, 256> ring{};
    int head = 0;
    int tail = 0;  // one past the newest byte
    int count = 0;
    for (unsigned char byte : exe_bytes) {
        int found = -1;
        for (int i = 0, pos = head; i < count; ++i, pos = (pos + 1) & 0xff) {
            if (ring[pos] == byte) {
                found = pos;
                break;
            }
        }
        if (found >= 0) {
            int dropped = ((found - head) & 0xff) + 1;
            head = (found + 1) & 0xff;
            count -= dropped;
        } else if (count == 255) {
            ring[tail] = byte;
            for (int i = 0; i < 256; ++i) table[ring[(head + i) & 0xff]] = static_cast<unsigned char>(i);
            return true;
        }
        ring[tail] = byte;
        tail = (tail + 1) & 0xff;
        ++count;
    }
    return false;
}
