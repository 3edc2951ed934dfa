/*
 * Works out the game identifier: one already set on the script wins; else the define section is
 * read, without running it, for the caption and version string, and the shorter is used; else a
 * name is made from the script's length.
 */
#include "script/GameId.h"

#include "script/ScriptHandler.h"
#include "text/WidthConversion.h"

namespace {

CBString trimWhitespace(const CBString& text)
{
    const char* blanks = " \t\v\f\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == CBString::npos) return CBString();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

struct DefineStrings {
    CBString caption;
    CBString version;
};

// Reads the caption and version string that the define section sets,
// without running anything: the game has not started yet.
DefineStrings scanDefineSection(ScriptHandler& script)
{
    DefineStrings found;
    if (!script.hasLabel("define")) return found;
    ScriptHandler::LabelInfo define = script.findLabel("define");
    // Paired with popCurrent below so that the caller's reading position is left as it was.
    script.pushCurrent(define.start_address);
    // Stops once the reading position leaves the define label's lines (counted from that label) or
    // reaches the zero byte.
    while (script.getLineByAddress(script.getNext(), false) < define.num_of_lines && *script.getNext() != '\0') {
        const char* before = script.getNext();
        CBString token = trimWhitespace(script.readToken(true));
        if (token == "caption") found.caption = script.readStr();
        else if (token == "versionstr") found.version = script.readStr();

        if (token.empty() || token[0] == ';' || script.getNext() == before) {
            script.skipLine(1);
        } else if (token == "game") {
            break;
        } else {
            script.skipToken();
        }
        if (script.getNext() <= before) script.skipLine(1);  // never stand still
    }
    script.popCurrent();
    return found;
}

}  // namespace

CBString getGameId(ScriptHandler& script)
{
    if (!script.game_identifier.empty()) return script.game_identifier;

    DefineStrings strings = scanDefineSection(script);
    CBString caption = trimWhitespace(strings.caption);
    CBString version = trimWhitespace(strings.version);
    if (!caption.empty() || !version.empty()) {
        CBString shorter = caption;
        // Ties go to the caption: caption "Tale" against version "v1.2" keeps "Tale", while
        // version "1.0" wins.
        if (caption.empty() || (!version.empty() && version.size() < caption.size())) shorter = version;
        return zentohan(shorter);
    }
    // A script 4096 bytes long gives "Tavrel-1000".
    return formatString("Tavrel-%x", static_cast<unsigned>(script.script_length));
}
