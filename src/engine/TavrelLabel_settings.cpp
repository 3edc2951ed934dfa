// Definition-section settings that the engine keeps: the window title and
// the entries of the right-click menu.

#include "engine/TavrelLabel.h"

#include "script/ScriptEncoding.h"

int TavrelLabel::captionCommand(const CBString&)
{
    window_title = script_text::toUtf8(script_h.readStrValue());
    applyWindowTitle();
    return RESULT_CONTINUE;
}

// Replaces the whole menu: pairs of label and system call name. A name
// the menu does not know gives entry -1 after its message.
int TavrelLabel::rmenuCommand(const CBString&)
{
    settings.rmenu_entries.clear();
    do {
        RMenuElt entry;
        entry.label = script_h.readStrValue();
        entry.system_call_no = getSystemCallNo(script_h.readStrValue());
        settings.rmenu_entries.push_back(entry);
    } while (script_h.hasMoreArgs());
    return RESULT_CONTINUE;
}
