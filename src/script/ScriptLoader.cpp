// Finding the script files, undoing their scrambling and reading the header
// line. The result is one buffer of LF-terminated lines.

#include "script/ScriptHandler.h"

#include "archive/GameFiles.h"
#include "platform/FileSystem.h"
#include "script/LabelFinder.h"
#include "script/ScriptCipher.h"
#include "script/ScriptEncoding.h"
#include "script/LineEnds.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Script files are read and decoded in pieces of this size, small enough
// to stay in the processor's cache between the read and the decoding.
constexpr size_t READ_BLOCK_SIZE = 64 * 1024;

// Says why a script file that is there cannot be used; false then.
bool usable(const GameFileStream& file, const CBString& name)
{
    if (file.info.ok()) return true;
    std::fprintf(stderr, "Can't read script file %s: %s\n",
                 file.info.path.empty() ? name.c_str() : file.info.path.c_str(), file.info.reason());
    return false;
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

}  // namespace

size_t ScriptHandler::readScriptSub(GameFileStream& file, ByteBuffer& out, int encryption_mode, bool strip_bom,
                                    LabelFinder& labels)
{
    if (encryption_mode == 3 && !key_table_flag)
        errorAndExit("readScriptSub: the EXE file must be specified with --key-exe option.");

    labels.scanAll(out.data(), out.size());
    const int64_t first_line_end = labels.lineEnds();
    std::vector<unsigned char> block(READ_BLOCK_SIZE + LineEndNormaliser::READ_SLACK);
    ScriptCipher cipher(encryption_mode, &key_table);
    LineEndNormaliser lines(out, strip_bom);
    while (const size_t read = file.read(block.data(), READ_BLOCK_SIZE)) {
        cipher.decodeBlock(block.data(), read);
        lines.append(block.data(), read);
        // While the piece just stored is still in the cache.
        labels.scan(out.data(), lines.settled());
    }
    lines.finish();
    out.push_back('\n');
    labels.scanAll(out.data(), out.size());
    return static_cast<size_t>(labels.lineEnds() - first_line_end);
}

// Plain scripts may be split into 0.txt, 1.txt, ... 99.txt (or 00.txt ...);
// gaps in the numbering are skipped, and "n" wins over "0n". `first` is part
// 0, already read. Each part is decoded as soon as it is read, and all of
// them together are held to the script cap. False after printing why.
bool ScriptHandler::readNumberedScripts(const CBString& dir, const char* extension, bool strip_bom,
                                        GameFileStream first, ByteBuffer& buffer, LabelFinder& labels)
{
    const GameFiles files(archive_path, nullptr);
    // The folder is read once: a name that none of its entries has (in any
    // letter case) is not looked for, which would read it once per name.
    std::set<CBString> present;
    for (const std::string& entry : platform::folderEntries(dir)) present.insert(toLowerAscii(entry));
    const auto open = [&](const CBString& name) {
        if (!present.count(toLowerAscii(name))) return GameFileStream();
        return files.openInFolder(dir, name, GameFileKind::SCRIPT);
    };
    for (int n = 0; n < 100; ++n) {
        GameFileStream part;
        CBString name = formatString("%d.%s", n, extension);
        if (n == 0) {
            part = std::move(first);
        } else {
            part = open(name);
            if (part.info.status == GameFileRead::NOT_FOUND) {
                name = formatString("%02d.%s", n, extension);
                part = open(name);
            }
            if (part.info.status == GameFileRead::NOT_FOUND) continue;
        }
        if (part.info.ok() && buffer.size() + part.info.size > gameFileCap(GameFileKind::SCRIPT))
            part.info.status = GameFileRead::TOO_LARGE;
        if (!usable(part, name)) return false;
        // Room for this part (a single file gets exactly its size and what
        // decoding writes past it), growing by half at least so that many
        // parts are not copied again and again.
        buffer.reserveMore(static_cast<size_t>(part.info.size) + 2 + LineEndNormaliser::WRITE_SLACK);
        appendScriptFile(dir + name, part, buffer, 0, strip_bom, labels);
        // A part that could not be read to its end is reported as one that
        // could not be read at all.
        if (!usable(part, name)) return false;
    }
    return true;
}

int ScriptHandler::readScript(DirPaths* search_paths, const CBString& filename)
{
    archive_path = search_paths;
    current_script = next_script = nullptr;  // errors while loading show line 0

    const GameFiles files(search_paths, nullptr);
    GameFileStream found;
    CBString found_name;
    ScriptKind kind{0, false};
    for (int i = 0; i < search_paths->get_num_paths() && found.info.status == GameFileRead::NOT_FOUND; ++i) {
        script_path = search_paths->get_path(i);
        if (filename.empty()) {
            for (const ScriptFilename& candidate : scriptFilenames()) {
                found = files.openInFolder(script_path, candidate.filename, GameFileKind::SCRIPT);
                if (found.info.status != GameFileRead::NOT_FOUND) {
                    found_name = candidate.filename;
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
        // The player named this file: it may lie anywhere.
        found = GameFiles::openHostPath(path, GameFileKind::SCRIPT);
        found_name = path;
        if (found.info.status == GameFileRead::NOT_FOUND) {
            std::fprintf(stderr, "Can't find script named `%s'\n", filename.c_str());
            return -1;
        }
        kind = kindFromName(path);
        if (preferred) break;
    }
    if (found.info.status == GameFileRead::NOT_FOUND) {
        std::fprintf(stderr, "Can't find a Tavrel game script.\n");
        return -1;
    }

    utf8_file_flag = !kind.is_cp932;
    script_text::useEncodingOf(kind.is_cp932);
    ByteBuffer buffer;
    LabelFinder labels;
    script_files.clear();
    if (kind.encryption_mode == 0 && filename.empty()) {
        // The candidate found is part 0 of the numbered files.
        if (!readNumberedScripts(script_path, kind.is_cp932 ? "txt" : "utf", !kind.is_cp932, std::move(found),
                                 buffer, labels))
            return -1;
    } else {
        if (!usable(found, found_name)) return -1;
        buffer.reserve(static_cast<size_t>(found.info.size) + 2 + LineEndNormaliser::WRITE_SLACK);
        appendScriptFile(found_name, found, buffer, kind.encryption_mode, false, labels);
        if (!usable(found, found_name)) return -1;
    }
    script_length = static_cast<int>(buffer.size());
    buffer.push_back('\0');  // sentinel: every scan stops at a zero byte
    script_buffer = std::move(buffer);
    current_script = next_script = script_buffer.data();

    if (game_identifier.empty()) readGameIdFile();
    readHeader();
    labels.finish(scriptStart(), static_cast<size_t>(script_length));
    buildLabels(labels);
    return 0;
}

void ScriptHandler::appendScriptFile(const CBString& name, GameFileStream& file, ByteBuffer& buffer,
                                     int encryption_mode, bool strip_bom, LabelFinder& labels)
{
    // Every line of the buffer so far ends with its LF.
    const int first_line = script_files.empty() ? 0 : buffered_lines;
    script_files.push_back({file.info.path.empty() ? name : file.info.path, first_line});
    buffered_lines = first_line + static_cast<int>(readScriptSub(file, buffer, encryption_mode, strip_bom, labels));
}

const ScriptHandler::ScriptFile* ScriptHandler::fileOfLine(int line, int* file_line) const
{
    // The last file starting at or before the zero-based line.
    auto after = std::upper_bound(script_files.begin(), script_files.end(), line - 1,
                                  [](int wanted, const ScriptFile& file) { return wanted < file.first_line; });
    if (after == script_files.begin()) return nullptr;
    const ScriptFile& file = *(after - 1);
    if (file_line) *file_line = line - file.first_line;
    return &file;
}

void ScriptHandler::readGameIdFile()
{
    const GameFileRead file = GameFiles(archive_path, nullptr).readInFolder(script_path, "game.id", GameFileKind::CONFIG);
    if (file.status == GameFileRead::NOT_FOUND) return;
    CBString line;
    for (unsigned char c : file.bytes) {
        if (c == '\r' || c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!file.ok() || line.empty())
        std::fprintf(stderr, "Warning: couldn't read game ID from game.id\n");
    else
        game_identifier = line;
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
