// Commands that stood for platform services: a registry lookup and a
// plug-in call, both answered from small text files in the game folder;
// the desktop's open action; the engine version.

#include "interp/ScriptParser.h"

#include "platform/DesktopOpener.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace {

// One line without its LF (and without a CR before it, so files written
// on Windows read the same). False at the end of the file.
bool readLine(FILE* file, CBString& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

const char* const TRIMMED = " \t\v\f\r\n";

CBString trimStart(const CBString& text)
{
    size_t start = text.find_first_not_of(TRIMMED);
    return start == CBString::npos ? CBString() : text.substr(start);
}

CBString trim(const CBString& text)
{
    CBString start_trimmed = trimStart(text);
    size_t end = start_trimmed.find_last_not_of(TRIMMED);
    return end == CBString::npos ? CBString() : start_trimmed.substr(0, end + 1);
}

// The value of key from a registry line `"name"="value"`: true when the
// line's first quoted text is key and a third quote opens a value, which
// runs to the next quote or the end of the line.
bool registryValue(const CBString& line, const CBString& key, CBString& value)
{
    size_t open = line.find('"');
    if (open == CBString::npos) return false;
    size_t close = line.find('"', open + 1);
    if (close == CBString::npos) return false;
    if (line.compare(open + 1, close - open - 1, key) != 0 || close - open - 1 != key.size()) return false;
    size_t value_open = line.find('"', close + 1);
    if (value_open == CBString::npos) return false;
    size_t value_close = line.find('"', value_open + 1);
    value = line.substr(value_open + 1, value_close == CBString::npos ? CBString::npos : value_close - value_open - 1);
    return true;
}

// The file as named (from the working folder), else in the first search
// directory; "Cannot open file [%s]" when neither opens.
FILE* openDataFile(const DirPaths& paths, const CBString& name)
{
    FILE* file = platform::openFile(name, "r");
    if (!file && paths.get_num_paths() > 0) file = platform::openFile(paths.get_path(0) + name, "r");
    if (!file) std::fprintf(stderr, "Cannot open file [%s]\n", name.c_str());
    return file;
}

}  // namespace

int ScriptParser::getregCommand(const CBString&)
{
    Expression destination = script_h.readStrExpr();
    CBString section = script_h.readStrValue();
    CBString key = script_h.readStrValue();

    FILE* file = openDataFile(archive_path, options.registry_file);
    if (!file) return RESULT_CONTINUE;
    const CBString header = "[" + section + "]";
    CBString line;
    bool in_section = false;
    while (readLine(file, line)) {
        if (!in_section) {
            in_section = line == header;
            continue;
        }
        // The search runs on past later section headers, as it always has.
        CBString value;
        if (registryValue(line, key, value)) {
            std::fclose(file);
            destination.mutate(value);
            return RESULT_CONTINUE;
        }
    }
    std::fclose(file);
    std::fprintf(stderr, "Registry key %s\\%s not found.\n", section.c_str(), key.c_str());
    return RESULT_CONTINUE;
}

// No code is loaded: the plug-in file holds, per plug-in name, the results
// the plug-in would have produced ("str" and "ret" lines).
int ScriptParser::exec_dllCommand(const CBString&)
{
    CBString text = script_h.readStrValue();
    const CBString header = "[" + text.substr(0, text.find('/')) + "]";

    FILE* file = openDataFile(archive_path, options.dll_file);
    if (!file) return RESULT_CONTINUE;
    CBString line;
    bool found = false;
    while (!found && readLine(file, line)) found = trim(line) == header;
    if (!found) {
        std::fprintf(stderr, "The DLL is not found in %s.\n", options.dll_file.c_str());
        std::fclose(file);
        return RESULT_CONTINUE;
    }
    interp.dll_str.clear();
    interp.dll_ret = 0;
    while (readLine(file, line)) {
        CBString entry = trimStart(line);
        if (!entry.empty() && entry[0] == '[') break;
        size_t equals = entry.find('=');
        if (equals == CBString::npos) continue;
        CBString name = trim(entry.substr(0, equals));
        CBString value = trim(entry.substr(equals + 1));
        if (name == "str") {
            if (!value.empty() && value.front() == '"') value.erase(0, 1);
            if (!value.empty() && value.back() == '"') value.pop_back();
            interp.dll_str = value;
        } else if (name == "ret") {
            interp.dll_ret = leadingInteger(value);
        }
    }
    std::fclose(file);
    return RESULT_CONTINUE;
}

int ScriptParser::getretCommand(const CBString&)
{
    Expression destination = script_h.readExpr();
    if (destination.is_textual()) destination.mutate(interp.dll_str);
    else destination.mutate(interp.dll_ret);
    return RESULT_CONTINUE;
}

// The text goes to the desktop opener as one argument, never through a
// shell; failures are silent, as the script has no way to react to them.
int ScriptParser::shellCommand(const CBString&)
{
    const CBString document = script_h.readStrValue();
    // A headless run has no desktop to open anything on (a server, a test
    // machine): it says what would have been opened instead.
    if (options.headless_flag) {
        std::printf("shell: would open %s\n", document.c_str());
        std::fflush(stdout);
        return RESULT_CONTINUE;
    }
    platform::openWithDesktop(document);
    return RESULT_CONTINUE;
}

int ScriptParser::getversionCommand(const CBString&)
{
    script_h.readIntExpr().mutate(281);
    return RESULT_CONTINUE;
}
