// System calls: the game set aside while an engine-owned screen runs (the
// right-click menu, skip and auto mode, window erase, reset and end with
// their questions), and given back exactly as it was when the call ends.
// The save and load menus are in TavrelLabel_savemenu.cpp, the text log
// viewer in TavrelLabel_lookback.cpp.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "media/MediaWindow.h"

#include <cmath>
#include <cstdio>

namespace {

// Engine-owned screens run inside a system call. enterSystemCall swaps the game's buttons and
// select links into shelter fields and stores the mouse position, wait state, display mode and
// cursor. executeSystemCall then dispatches on input.system_call_mode, and the screens are
// re-entered through advancePhase until a button result arrives. Reset and end first set
// confirm_caller to their mode and switch to SYSTEM_YESNO, whose answer either acts or returns to
// the caller's mode. leaveSystemCall gives back the sheltered state when restore is true, and
// passes false after a reset or a successful load. Menus are drawn as selectable sentences in
// menuFont, which is refreshed from the settings on each use.
Rgb rgbOf(const RGBColor& c) { return Rgb{c.r, c.g, c.b}; }

}  // namespace

// These are screen sizes in script units; for example, a screen 1280 wide with ratios 2 and 1
// gives 640.
int TavrelLabel::scriptScreenWidth() const { return screen_width * screen_ratio2 / screen_ratio1; }
int TavrelLabel::scriptScreenHeight() const { return screen_height * screen_ratio2 / screen_ratio1; }

Fontinfo& TavrelLabel::menuFont()
{
    // The menu definition commands may have changed since the last menu.
    const MenuFontSettings& s = settings.menu_font_settings;
    Fontinfo& f = system_call.menu_font;
    f.select_on_color = rgbOf(s.select_on_color);
    f.select_off_color = rgbOf(s.select_off_color);
    f.nofile_color = rgbOf(s.nofile_color);
    f.window_color = rgbOf(s.window_color);
    f.base_size = s.base_size;
    f.size_override = s.size_override;
    f.pitch_x = s.pitch_x;
    f.pitch_y = s.pitch_y;
    f.bold = s.bold;
    f.shadow = s.shadow;
    // menu_font_current is cleared again by leaveSystemCall and before a load.
    system_call.menu_font_current = true;
    return f;
}

void TavrelLabel::playMenuVoice(int index)
{
    // Indices outside the list play nothing; the callers here pass 0, 1, 3, 5 and 6.
    if (index >= 0 && index < int(sound.menu_select_voices.size()))
        playVoiceOnce(sound.menu_select_voices[size_t(index)]);
}

void TavrelLabel::enterSystemCall()
{
    // Swapping moves the game's buttons into the shelter, and the shelter's old content, now in
    // button_map, is cleared next.
    std::swap(buttons.button_map, system_call.shelter_button_map);
    buttons.clearMap();
    std::swap(buttons.select_links, system_call.shelter_select_links);
    buttons.select_links.clear();
    // executeSystemCall checks this flag, so later passes of the same call do not shelter the
    // state a second time.
    input.in_system_call = true;
    system_call.confirm_caller = 0;
    system_call.shelter_mouse_x = input.mouse_x;
    system_call.shelter_mouse_y = input.mouse_y;
    system_call.shelter_wait_state = waits.wait_state;
    waits.wait_state = 0;
    system_call.shelter_display_mode = waits.display_mode;
    waits.display_mode = 1;
    system_call.shelter_cursor_shown = text_display.cursor_shown;
    text_display.cursor_shown = false;
}

void TavrelLabel::leaveSystemCall(bool restore)
{
    // These fields are reset whether or not the game is restored.
    input.in_system_call = false;
    waits.key_consumed = false;
    system_call.menu_font_current = false;
    waits.display_mode = system_call.shelter_display_mode;
    input.system_call_mode = 0;
    system_call.confirm_caller = 0;
    if (restore) {
        text_log.current_text_buffer = text_log.shelter_text_buffer;
        restoreTextBuffer();
        deleteButtons();
        std::swap(buttons.button_map, system_call.shelter_button_map);
        std::swap(buttons.select_links, system_call.shelter_select_links);
        waits.wait_state = system_call.shelter_wait_state;
        text_display.cursor_shown = system_call.shelter_cursor_shown;
        // The pointer is put back only when the game was waiting on a button, so the mouse returns
        // to where that wait left it.
        if (waits.wait_state & WAIT_BUTTON) {
            input.mouse_x = system_call.shelter_mouse_x;
            input.mouse_y = system_call.shelter_mouse_y;
            if (window) window->warpPointer(input.mouse_x, input.mouse_y);
        }
    }
    // A reset or a load has replaced the game: what was set aside is gone.
    system_call.shelter_button_map.clear();
    system_call.shelter_select_links.clear();
    markWholeScreenDirty();
    flush(refreshMode());
    refreshMouseOverButton();
    advancePhase(0);
}

void TavrelLabel::executeSystemCall()
{
    // The whole screen is marked on every pass, so each screen is redrawn in full.
    markWholeScreenDirty();
    if (!input.in_system_call) enterSystemCall();
    const int mode = input.system_call_mode;
    switch (mode) {
    case SYSTEM_SKIP:
        setSkipMode(true);
        // The game's timer wait is dropped from the saved state, unless the game was waiting on a
        // button, so skipping does not resume inside that timer wait.
        if (!(system_call.shelter_wait_state & WAIT_BUTTON)) system_call.shelter_wait_state &= ~uint32_t(WAIT_TIMER);
        leaveSystemCall(true);
        break;
    case SYSTEM_RESET:
    case SYSTEM_END:
        // Back here after the question was answered "no".
        if (system_call.confirm_caller == mode) {
            leaveSystemCall(true);
            break;
        }
        // confirm_caller tells the yes/no screen which question to ask and lets a "no" return to
        // the check above.
        system_call.confirm_caller = mode;
        input.system_call_mode = SYSTEM_YESNO;
        advancePhase(0);
        break;
    case SYSTEM_SAVE: executeSystemSave(); break;
    case SYSTEM_LOAD: executeSystemLoad(); break;
    case SYSTEM_LOOKBACK: executeSystemLookback(); break;
    case SYSTEM_WINDOWERASE: executeWindowErase(); break;
    case SYSTEM_MENU: executeSystemMenu(); break;
    case SYSTEM_YESNO: executeSystemYesNo(); break;
    case SYSTEM_AUTOMODE:
        setAutoMode(true);
        std::printf("systemcall_automode: change to automode\n");
        std::fflush(stdout);
        leaveSystemCall(true);
        break;
    default: leaveSystemCall(true); break;
    }
}

void TavrelLabel::executeWindowErase()
{
    // A pass while the window is erased, that is while waiting on a button, ends the erase and
    // gives the game back.
    if (waits.wait_state & WAIT_BUTTON) {
        waits.wait_state = 0;
        leaveSystemCall(true);
        return;
    }
    waits.display_mode = 0;
    // The refresh mode here depends on mode_saya.
    flush(settings.mode_saya ? int(REFRESH_WINDOW_ERASED) : int(REFRESH_BASE));
    waits.wait_state = WAIT_BUTTON;
}

void TavrelLabel::executeSystemMenu()
{
    Fontinfo& font = menuFont();
    if (!(waits.wait_state & WAIT_BUTTON)) {
        showSystemMenu(font);
        return;
    }
    // A button_result of 0 means no choice yet, -1 leaves the menu, and n picks the n-th entry.
    // For example, 2 switches to the second entry's system_call_no.
    const int result = waits.button_result;
    if (result == 0) return;
    waits.wait_state = 0;
    deleteButtons();
    if (result == -1) {
        playMenuVoice(1);
        leaveSystemCall(true);
        return;
    }
    playMenuVoice(3);
    // An answer that names no entry leaves the menu to be built again.
    if (result >= 1 && result <= int(settings.rmenu_entries.size()))
        input.system_call_mode = settings.rmenu_entries[size_t(result - 1)].system_call_no;
    advancePhase(0);
}

void TavrelLabel::showSystemMenu(Fontinfo& font)
{
    playMenuVoice(0);
    system_call.confirm_caller = SYSTEM_MENU;
    input.system_call_mode = SYSTEM_MENU;
    clearTextLayer();
    flush(refreshMode());

    const int width = scriptScreenWidth();
    font.area_width = width;
    // The height is one line plus pitch_y per entry, and the block is centred vertically.
    font.area_height = int(settings.rmenu_entries.size()) * (font.line_space() + font.pitch_y);
    font.top_x = 0;
    font.top_y = (scriptScreenHeight() - font.area_height) / 2;
    font.SetXY(0, 0);
    // Buttons are numbered from 1 in entry order, which matches the result test in
    // executeSystemMenu.
    int number = 1;
    for (const RMenuElt& entry : settings.rmenu_entries) {
        font.SetXY((float(width) - font.StringAdvance(entry.label)) * 0.5f, -1);
        buttons.button_map[number++] = getSelectableSentence(entry.label, &font, false);
        flush(refreshMode());
    }
    flushEvent();
    waits.wait_state = WAIT_BUTTON;
    refreshMouseOverButton();
}

void TavrelLabel::executeSystemYesNo()
{
    Fontinfo& font = menuFont();
    if (!(waits.wait_state & WAIT_BUTTON)) {
        showYesNoDialog(font);
        return;
    }
    const int result = waits.button_result;
    // Result 1 is yes and 2 is no; button 0 is the question text.
    if (result == 0) return;
    waits.wait_state = 0;
    deleteButtons();
    if (result == 1) {
        playMenuVoice(5);
        answerYes();
        return;
    }
    playMenuVoice(6);
    // On "no" the mode returns to the caller. Reset leaves at once; end passes through
    // advancePhase to the confirm_caller check in executeSystemCall and leaves there; save and
    // load re-enter their own screens.
    input.system_call_mode = system_call.confirm_caller;
    if (system_call.confirm_caller == SYSTEM_RESET) {
        leaveSystemCall(true);
        return;
    }
    advancePhase(0);
}

CBString TavrelLabel::confirmQuestion()
{
    SaveFileInfo info;
    CBString question;
    switch (system_call.confirm_caller) {
    case SYSTEM_SAVE:
    case SYSTEM_LOAD:
        // For save and load, the question is filled in from the chosen slot's file information.
        searchSaveFile(info, system_call.confirm_slot);
        processSaveMessage(question,
                           system_call.confirm_caller == SYSTEM_SAVE ? locale.message_save_confirm
                                                                     : locale.message_load_confirm,
                           info, nullptr, false);
        break;
    case SYSTEM_RESET: question = locale.message_reset_confirm; break;
    default: question = locale.message_end_confirm; break;
    }
    return question;
}

void TavrelLabel::showYesNoDialog(Fontinfo& font)
{
    clearTextLayer();
    const CBString question = confirmQuestion();
    const int line = font.line_space() + font.pitch_y;
    font.area_width = int(std::ceil(font.StringAdvance(question)));
    font.area_height = 4 * line;
    font.top_x = (scriptScreenWidth() - font.area_width) / 2;
    font.top_y = (scriptScreenHeight() - font.area_height) / 2;
    font.SetXY(0, 0);
    buttons.button_map[0] = getSelectableSentence(question, &font, false);
    flush(refreshMode());

    font.SetXY(float(font.area_width) / 4 - font.StringAdvance(locale.message_yes) / 2, 2 * line);
    buttons.button_map[1] = getSelectableSentence(locale.message_yes, &font, false);
    font.SetXY(3 * float(font.area_width) / 4 - font.StringAdvance(locale.message_no) / 2, 2 * line);
    buttons.button_map[2] = getSelectableSentence(locale.message_no, &font, false);
    flush(refreshMode());
    waits.wait_state = WAIT_BUTTON;
    refreshMouseOverButton();
}

void TavrelLabel::answerYes()
{
    switch (system_call.confirm_caller) {
    case SYSTEM_RESET:
        resetCommand("reset");
        // After the reset a token is read so the script starts from its new position, and
        // leaveSystemCall(false) discards the sheltered game.
        readToken();
        waits.wait_state = 0;
        leaveSystemCall(false);
        break;
    case SYSTEM_SAVE:
        // The same writer as savegame: the slot is replaced whole or not at all.
        saveSaveFile(system_call.confirm_slot);
        leaveSystemCall(true);
        break;
    case SYSTEM_LOAD:
        system_call.menu_font_current = false;
        if (loadSaveFile(system_call.confirm_slot) != 0) {
            // Nothing of the file was applied: back to the load menu.
            input.system_call_mode = SYSTEM_LOAD;
            advancePhase(0);
            return;
        }
        leaveSystemCall(false);
        // Text and interpreter state left from the old game is reset before the loaded game runs
        // on.
        text_display.saveon_flag = true;
        text_display.snapshot_pending = true;
        text_display.pretext_state = 0;
        interp.string_buffer_offset = 0;
        interp.string_buffer_restore = -1;
        interp.break_flag = false;
        // When a loadgosub label is set, it is called with the current position as its return
        // point.
        if (!interp.loadgosub_label.empty()) gosubReal(interp.loadgosub_label, script_h.getCurrent());
        readToken();
        break;
    default: endCommand("end"); break;
    }
}

// ---- Commands ----

int TavrelLabel::systemcallCommand(const CBString&)
{
    input.system_call_mode = getSystemCallNo(script_h.readStrValue());
    // Unattended play answers the call at once, as a player dismissing it
    // would: the game goes on where it was.
    if (options.autoplay_flag) {
        // The mode is cleared, so no system call stays pending.
        input.system_call_mode = 0;
        return RESULT_CONTINUE;
    }
    enterSystemCall();
    advancePhase(0);
    // RESULT_WAIT holds the script while the system screens run.
    return RESULT_WAIT;
}

int TavrelLabel::rmodeCommand(const CBString&)
{
    // Only the value 1 turns the right-click mode on; any other value turns it off.
    settings.rmode = script_h.readIntValue() == 1;
    return RESULT_CONTINUE;
}
