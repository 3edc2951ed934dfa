// Arbitrary bytes as the game identifier, from each place it comes from:
// the "game.id" file, a "; gameid" header line, or the caption of the
// define section (first byte: which one, and the script's encoding). The
// save folder name made from it is one harmless, non-empty path component
// that fits in a folder name, and the same identifier always gives it.

#include "ScriptFuzz.h"

#include "engine/SavePath.h"
#include "script/GameId.h"
#include "script/ScriptEncoding.h"

#include <string>

using script_fuzz::check;

namespace {

std::string scriptFor(int source, const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string body = "*define\ngame\n*start\nend\n";
    if (source == 1) return "; gameid " + bytes + "\n" + body;
    if (source == 2) return "*define\ncaption \"" + bytes + "\"\ngame\n*start\nend\n";
    return body;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    script_fuzz::quietStandardStreams(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int source = data[0] % 3;
    const bool utf8 = (data[0] & 4) != 0;
    const std::string text = scriptFor(source, data + 1, size - 1);
    script_fuzz::writeScript(text.data(), text.size(), utf8);
    if (source == 0)
        script_fuzz::writeGameFile("game.id", data + 1, size - 1);
    else
        std::remove((script_fuzz::gameFolder() + "game.id").c_str());

    ScriptHandler script;
    if (!script_fuzz::loadScript(script, utf8)) return 0;
    CBString identifier;
    try {
        identifier = getGameId(script);
    } catch (const ProgramExit&) {
        return 0;  // a define section the scan cannot read is a script error at start-up
    }
    const CharSizeFunction char_size = [](const char* p) { return script_text::charSize(p); };
    const CBString folder = saveFolderName(identifier, char_size);
    check(!folder.empty() && folder.size() <= MAX_SAVE_FOLDER_NAME_BYTES);
    check(folder != "." && folder != "..");
    check(folder.find('/') == CBString::npos);
    check(folder.find('\0') == CBString::npos || identifier.find('\0') != CBString::npos);
    check(saveFolderName(identifier, char_size) == folder);
    return 0;
}
