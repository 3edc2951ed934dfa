// Definition-section settings that the engine keeps: the window title and
// the entries of the right-click menu.

#include "engine/TavrelLabel.h"

#include "script/ScriptEncoding.h"
#include "text/Encoding.h"

namespace {

// Window systems take titles in UTF-8; a code page 932 script's text is
// converted character by character.
CBString toUtf8(const CBString& text)
{
    if (!script_text::isCp932()) return text;
    static const UTF8Encoding utf8;
    CBString out;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        int length = 0;
        uint16_t code = file_encoding->DecodeChar(p, end, length);
        p += length > 0 ? length : 1;
        out += utf8.Encode(code);
    }
    return out;
}

}  // namespace

int TavrelLabel::captionCommand(const CBString&)
{
    window_title = toUtf8(script_h.readStrValue());
    return RESULT_CONTINUE;
}

// Replaces the whole menu: pairs of label and system call name. A name
// the menu does not know gives entry -1 after its message.
int TavrelLabel::rmenuCommand(const CBString&)
{
    rmenu_entries.clear();
    do {
        RMenuElt entry;
        entry.label = script_h.readStrValue();
        entry.system_call_no = getSystemCallNo(script_h.readStrValue());
        rmenu_entries.push_back(entry);
    } while (script_h.hasMoreArgs());
    return RESULT_CONTINUE;
}
