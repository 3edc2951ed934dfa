// The save and load menus: one text button per slot, its label and date
// laid out in columns by the slot format language (engine/SaveMessage).

#include "engine/SaveMessage.h"
#include "engine/TavrelLabel.h"
#include "text/Tags.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

// Formats one slot line through processMessage, with a context tied to the font the menu currently
// draws with: the menu font while menu_font_current is set, otherwise the sentence font. This
// keeps the widths measured in measureSaveMenu equal to what createSaveLoadMenu later draws. The
// columns pointer and measuring flag are passed straight through, and the returned width comes
// from processMessage unchanged.
float TavrelLabel::processSaveMessage(CBString& out, const CBString& format, const SaveFileInfo& info,
                                      SaveMessageColumns* columns, bool measuring)
{
    Fontinfo& font = system_call.menu_font_current ? system_call.menu_font : text_display.sentence_font;
    SaveMessageContext context;
    context.locale = &locale;
    context.slot_name = settings.savename.slot;
    context.utf8 = script_h.isUtf8File();
    // The lambda holds the font by reference, so it is valid only while this call runs.
    context.advance = [&font](const CBString& s) { return font.StringAdvance(s); };
    const float width = processMessage(out, format, info, context, columns, measuring);
    if (debug_level > 0) {
        std::printf("processMessage: made '%s'\n", out.c_str());
        std::fflush(stdout);
    }
    return width;
}

// Runs twice per menu. The first run, without WAIT_BUTTON, builds the menu and waits. The run
// after a click reads button_result: a negative value leaves the system call, and a slot number
// goes on to the yes/no confirmation.
void TavrelLabel::executeSystemSave()
{
    menuFont();
    if (!(waits.wait_state & WAIT_BUTTON)) {
        input.system_call_mode = SYSTEM_SAVE;
        createSaveLoadMenu(true);
        return;
    }
    const int result = waits.button_result;
    // Zero is no answer yet; it is also the number of the title button, so the wait and the menu
    // stay as they are.
    if (result == 0) return;
    waits.wait_state = 0;
    deleteButtons();
    if (result < 0) {
        leaveSystemCall(true);
        return;
    }
    // Only a slot line can answer; anything else builds the menu again.
    if (result > settings.savenumber) {
        advancePhase(0);
        return;
    }
    // The yes/no step reads the slot and caller from system_call, so both must be set before the
    // mode switch.
    system_call.confirm_slot = result;
    system_call.confirm_caller = SYSTEM_SAVE;
    input.system_call_mode = SYSTEM_YESNO;
    advancePhase(0);
}

// Same two-run shape as executeSystemSave, but the buttons are deleted only once a loadable slot
// is picked. The menu can then go on waiting without being rebuilt.
void TavrelLabel::executeSystemLoad()
{
    menuFont();
    if (!(waits.wait_state & WAIT_BUTTON)) {
        input.system_call_mode = SYSTEM_LOAD;
        createSaveLoadMenu(false);
        return;
    }
    const int result = waits.button_result;
    if (result == 0) return;
    waits.wait_state = 0;
    if (result < 0) {
        deleteButtons();
        leaveSystemCall(true);
        return;
    }
    SaveFileInfo info;
    // Only real slot numbers are searched; a higher number leaves info as default-constructed.
    if (result <= settings.savenumber) searchSaveFile(info, result);
    if (!info.exists) {
        // An empty slot (or no slot) cannot be loaded: the menu stays.
        waits.wait_state = WAIT_BUTTON;
        refreshMouseOverButton();
        return;
    }
    deleteButtons();
    system_call.confirm_slot = result;
    system_call.confirm_caller = SYSTEM_LOAD;
    input.system_call_mode = SYSTEM_YESNO;
    advancePhase(0);
}

// The label width is the widest label over every slot, while the date width is taken only over
// slots that exist. Empty slots show a filler string instead of a date: the text marker followed
// by copies of message_empty, grown until it is at least as wide as the date column. When no slot
// exists, the filler alone sets the date width.
SaveMenuLayout TavrelLabel::measureSaveMenu(Fontinfo& font, SaveMessageColumns& label_columns,
                                            SaveMessageColumns& date_columns)
{
    SaveMenuLayout layout;
    const CBString marker(1, file_encoding->text_marker);
    bool any = false;
    CBString scratch;
    for (int i = 1; i <= settings.savenumber; ++i) {
        SaveFileInfo info;
        searchSaveFile(info, i);
        layout.label_width =
            std::max(layout.label_width, processSaveMessage(scratch, locale.message_save_label, info, &label_columns, true));
        if (!info.exists) continue;
        any = true;
        layout.date_width =
            std::max(layout.date_width, processSaveMessage(scratch, locale.message_save_exist, info, &date_columns, true));
    }
    layout.filler = marker;
    if (any) {
        // An empty message_empty would never reach the width.
        if (!locale.message_empty.empty() && font.StringAdvance(locale.message_empty) > 0)
            while (font.StringAdvance(layout.filler) < layout.date_width)
                for (int j = 0; j < 6; ++j) layout.filler += locale.message_empty;
        layout.date_width = std::max(layout.date_width, font.StringAdvance(layout.filler));
    } else {
        // With no saved slot there is no date width to match, so 24 copies fix the column width
        // instead.
        for (int j = 0; j < 24; ++j) layout.filler += locale.message_empty;
        layout.date_width = font.StringAdvance(layout.filler);
    }
    // Two 16-pixel margins: one between the label and date columns (the gap saveMenuGap makes) and
    // one after. For example, a label width of 120.3 and a date width of 200 give ceil(352.3) =
    // 353.
    layout.total_width = int(std::ceil(layout.label_width + 16 + layout.date_width + 16));
    return layout;
}

CBString TavrelLabel::saveMenuGap(Fontinfo& font, float label_width)
{
    // What the tag "~xN~" becomes: the rest of the line starts N pixels
    // from the line's start.
    if (script_h.isUtf8File()) return controlCodeBytes(CODE_X_SET, std::min(int(label_width + 16), CONTROL_VALUE_MASK));
    CBString gap;
    const float space = font.StringAdvance(locale.message_space);
    // Other encodings get enough message_space copies to cover 16 pixels; for example, a 5-pixel
    // space gives ceil(3.2) = 4 copies. A zero-width space gives no gap at all.
    const int copies = space > 0 ? int(std::ceil(16 / space)) : 0;
    for (int j = 0; j < copies; ++j) gap += locale.message_space;
    return gap;
}

void TavrelLabel::createSaveLoadMenu(bool save)
{
    Fontinfo& font = menuFont();
    clearTextLayer();
    SaveMessageColumns label_columns, date_columns;
    const SaveMenuLayout layout = measureSaveMenu(font, label_columns, date_columns);
    const int line = font.line_space() + font.pitch_y;
    font.area_width = layout.total_width;
    // One line per slot plus two. For example, 10 slots with 30-pixel lines make an area 360
    // pixels high.
    font.area_height = (settings.savenumber + 2) * line;
    // Centres the area; for example, a 640-wide screen and a 353-wide menu give int(143.5) = 143.
    font.top_x = int((scriptScreenWidth() - layout.total_width) * 0.5);
    font.top_y = (scriptScreenHeight() - font.area_height) / 2;

    const CBString& title = save ? settings.savename.save : settings.savename.load;
    font.SetXY((float(layout.total_width) - font.StringAdvance(title)) * 0.5f, 0);
    // The title is button 0, which is why the execute methods treat a zero result as no answer.
    buttons.button_map[0] = getSelectableSentence(title, &font, false);
    font.newLine();
    flush(refreshMode());

    const CBString gap = saveMenuGap(font, layout.label_width);
    for (int i = 1; i <= settings.savenumber; ++i) {
        SaveFileInfo info;
        searchSaveFile(info, i);
        CBString text, date;
        processSaveMessage(text, locale.message_save_label, info, &label_columns, false);
        font.SetXY(0, -1);
        text += gap;
        if (info.exists) {
            processSaveMessage(date, locale.message_save_exist, info, &date_columns, false);
            text += date;
        } else {
            text += layout.filler;
        }
        // Button numbers equal slot numbers. The third argument is true only for an empty slot in
        // the load menu.
        buttons.button_map[i] = getSelectableSentence(text, &font, !save && !info.exists);
        flush(refreshMode());
    }
    // The menu is left waiting on its buttons; the next run of executeSystemSave or
    // executeSystemLoad reads the answer.
    waits.wait_state = WAIT_BUTTON;
    refreshMouseOverButton();
}
