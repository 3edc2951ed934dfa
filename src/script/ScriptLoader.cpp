// Finding the script files, undoing their scrambling and reading the header
// line. The result is one buffer of LF-terminated lines.

#include "script/ScriptHandler.h"

#include "platform/FileSystem.h"
#include "script/ScriptCipher.h"
#include "script/ScriptEncoding.h"

#include <cstring>

namespace {

constexpr size_t READ_BLOCK_SIZE = 64 * 1024;

long fileLength(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return length > 0 ? length : 0;
}

struct ScriptKind {
    int encryption_mode;
    bool is_cp932;
};

// A script named with "--script" is told by its name.
ScriptKind kindFromName(const CBString& path)
{
    CBString lower = toLowerAscii(path);
    for (char& c : lower)
        if (c == '\\') c = '/';
    if (endsWith(lower, ".txt")) return {0, true};
    if (endsWith(lower, "/quelna.dat") || lower == "quelna.dat") return {1, true};
    if (endsWith(lower, "/pscript.dat") || lower == "pscript.dat") return {1, false};
    if (endsWith(lower, "/quelna_sec.dat") || lower == "quelna_sec.dat") return {2, true};
    if (endsWith(lower, ".___")) return {3, true};
    return {0, false};
}

// Follows the bytes of a UTF-8 numbered file and reports when the last three
// stored bytes form a byte-order mark.
class BomDetector {
public:
    bool feed(unsigned char byte)
    {
        if (byte == 0xef) state_ = 1;
        else if (byte == 0xbb && state_ == 1) state_ = 2;
        else if (byte == 0xbf && state_ == 2) {
            state_ = 0;
            return true;
        } else state_ = 0;
        return false;
    }

private:
    int state_ = 0;
};

}  // namespace

int ScriptHandler::readScriptSub(FILE* file, std::vector<char>& out, int encryption_mode, bool strip_bom)
{
    if (encryption_mode == 3 && !key_table_flag)
        errorAndExit("readScriptSub: the EXE file must be specified with --key-exe option.");

    std::vector<unsigned char> block(READ_BLOCK_SIZE);
    ScriptCipher cipher(encryption_mode, &key_table);
    bool pending_cr = false;
    BomDetector bom;
    size_t read;
    while ((read = std::fread(block.data(), 1, block.size(), file)) > 0) {
        cipher.decodeBlock(block.data(), read);
        // Each byte stores at most one byte, plus one LF for a CR pending
        // from the previous block: room enough to write without checks.
        size_t start = out.size();
        out.resize(start + read + 1);
        char* write = out.data() + start;
        for (size_t i = 0; i < read; ++i) {
            unsigned char byte = block[i];
            if (byte == '\r') {
                // A CR right after a CR is a second line end, not part of one.
                if (pending_cr) *write++ = '\n';
                pending_cr = true;
                continue;
            }
            if (pending_cr && byte != '\n') *write++ = '\n';
            pending_cr = false;
            *write++ = static_cast<char>(byte);
            if (strip_bom && bom.feed(byte)) write -= 3;
        }
        out.resize(static_cast<size_t>(write - out.data()));
    }
    if (pending_cr) out.push_back('\n');
    out.push_back('\n');
    return 0;
}

// Plain scripts may be split into 0.txt, 1.txt, ... 99.txt (or 00.txt ...);
// gaps in the numbering are skipped, and "n" wins over "0n".
std::vector<char> ScriptHandler::readNumberedScripts(const CBString& dir, const char* extension, bool strip_bom)
{
    std::vector<FILE*> files;
    size_t total = 0;
    for (int n = 0; n < 100; ++n) {
        FILE* file = fileopen(dir, formatString("%d.%s", n, extension), "rb");
        if (!file) file = fileopen(dir, formatString("%02d.%s", n, extension), "rb");
        if (!file) continue;
        total += static_cast<size_t>(fileLength(file)) + 1;
        files.push_back(file);
    }
    std::vector<char> buffer;
    buffer.reserve(total + 1);
    for (FILE* file : files) {
        readScriptSub(file, buffer, 0, strip_bom);
        std::fclose(file);
    }
    return buffer;
}

int ScriptHandler::readScript(DirPaths* search_paths, const CBString& filename)
{
    archive_path = search_paths;
    current_script = next_script = nullptr;  // errors while loading show line 0

    FILE* found = nullptr;
    ScriptKind kind{0, false};
    for (int i = 0; i < search_paths->get_num_paths() && !found; ++i) {
        script_path = search_paths->get_path(i);
        if (filename.empty()) {
            for (const ScriptFilename& candidate : scriptFilenames()) {
                found = fileopen(script_path, candidate.filename, "rb");
                if (found) {
                    kind = {candidate.encryption_mode, candidate.is_cp932};
                    break;
                }
            }
            continue;
        }

        CBString path = script_path + filename;
        size_t separator = filename.find_last_of("\\/");
        bool preferred = separator != CBString::npos;
        if (preferred) {
            // A name with a folder in it is opened as given, and that folder
            // (where "game.id" and the numbered parts would sit) becomes the
            // script folder.
            script_path = filename.substr(0, separator + 1);
            path = filename;
            std::printf("got preferred script_path '%s'\n", filename.substr(0, separator).c_str());
        }
        found = platform::openFile(path, "rb");
        if (!found) {
            std::fprintf(stderr, "Can't find script named `%s'\n", filename.c_str());
            return -1;
        }
        kind = kindFromName(path);
        if (preferred) break;
    }
    if (!found) {
        std::fprintf(stderr, "Can't find a Tavrel game script.\n");
        return -1;
    }

    utf8_file_flag = !kind.is_cp932;
    script_text::useEncodingOf(kind.is_cp932);
    std::vector<char> buffer;
    if (kind.encryption_mode == 0 && filename.empty()) {
        std::fclose(found);
        buffer = readNumberedScripts(script_path, kind.is_cp932 ? "txt" : "utf", !kind.is_cp932);
    } else {
        buffer.reserve(static_cast<size_t>(fileLength(found)) + 2);
        readScriptSub(found, buffer, kind.encryption_mode, false);
        std::fclose(found);
    }
    script_length = static_cast<int>(buffer.size());
    buffer.push_back('\0');  // sentinel: every scan stops at a zero byte
    script_buffer = std::move(buffer);
    current_script = next_script = script_buffer.data();

    if (game_identifier.empty()) readGameIdFile();
    readHeader();
    labelScript();
    return 0;
}

void ScriptHandler::readGameIdFile()
{
    FILE* file = fileopen(script_path, "game.id", "rb");
    if (!file) return;
    CBString line;
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\r' && c != '\n') line += static_cast<char>(c);
    if (std::ferror(file) || line.empty())
        std::fprintf(stderr, "Warning: couldn't read game ID from game.id\n");
    else
        game_identifier = line;
    std::fclose(file);
}

namespace {

bool startsWithAt(const char* p, const char* end, const char* word)
{
    size_t length = std::strlen(word);
    return static_cast<size_t>(end - p) >= length && std::memcmp(p, word, length) == 0;
}

const char* skipSpacesAndTabs(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

const char* nextLineStart(const char* p, const char* end)
{
    while (p < end && *p != '\n') ++p;
    return p < end ? p + 1 : end;
}

}  // namespace

// The optional first line ";mode800,value1000,-*- ... -*-" sets the screen
// mode and the global variable border; the line where its scan stops may
// carry "; gameid NAME".
void ScriptHandler::readHeader()
{
    const char* end = scriptEnd();
    const char* p = scriptStart() + 1;
    if (script_length > 0 && scriptStart()[0] == ';') {
        for (;;) {
            if (startsWithAt(p, end, "mode")) {
                p += 4;
                if (end - p < 3) {
                    screen_mode = 0;
                    p = end;
                } else {
                    if (std::memcmp(p, "800", 3) == 0) screen_mode = 1;
                    else if (std::memcmp(p, "400", 3) == 0) screen_mode = 2;
                    else if (std::memcmp(p, "320", 3) == 0) screen_mode = 3;
                    else screen_mode = 0;
                    p += 3;
                }
            } else if (startsWithAt(p, end, "value")) {
                p += 5;
                int border = 0;
                while (p < end && *p >= '0' && *p <= '9') {
                    if (border < 100000000) border = border * 10 + (*p - '0');
                    ++p;
                }
                global_variable_border = border;
            } else if (startsWithAt(p, end, "-*-")) {
                const char* close = p + 3;
                while (close < end && *close != '\n' && !startsWithAt(close, end, "-*-")) ++close;
                p = (close < end && *close != '\n') ? close + 3 : close;
            } else {
                break;
            }
            if (p < end && *p == ',') {
                p = skipSpacesAndTabs(p + 1, end);
                continue;
            }
            p = nextLineStart(p, end);
            break;
        }
    }

    if (p < end && *p == ';' && game_identifier.empty()) {
        p = skipSpacesAndTabs(p + 1, end);
        if (startsWithAt(p, end, "gameid ")) {
            p += 7;
            const char* start = p;
            while (p < end && static_cast<unsigned char>(*p) >= 32 && static_cast<unsigned char>(*p) < 128) ++p;
            game_identifier.assign(start, p);
        }
    }
}
