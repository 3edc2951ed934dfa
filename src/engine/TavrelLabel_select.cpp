// Waiting for the player's answer: the button waits and the choice menus
// (select, selgosub, selnum, and the custom choices that scripts lay out
// themselves). Each is a command that waits and runs again: the first run
// shows what can be chosen, the run after the answer reads it.

#include "engine/TavrelLabel.h"
#include "media/MediaSystem.h"

#include <cmath>

namespace {

// Newlines are deliberately not blanks here; continueArgumentsOnNextLine skips them separately.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// Forgets the hovered button, then checks the last known pointer position again. This is used
// after buttons are built or restored so hover state matches them without the mouse moving.
void TavrelLabel::refreshMouseOverButton()
{
    buttons.current_button = 0;
    mouseOverCheck(input.mouse_x, input.mouse_y);
}

bool TavrelLabel::skippingButtonWait() const
{
    // True in skip mode, while any ctrl key is held, or in page-skip mode at text_wait_state 1.
    return waits.skip_mode || waits.ctrl_keys != 0 || (waits.page_skip_mode && waits.text_wait_state == 1);
}

// Text buttons get show_flag 1, while normal and lookback buttons with a second animation image
// get 2; every other button gets 0. Only buttons whose flag changes are added to the dirty
// rectangle, so unchanged ones are not redrawn.
void TavrelLabel::showButtonsForWait()
{
    for (auto& entry : buttons.button_map) {
        ButtonElt& button = entry.second;
        int flag = 0;
        if (button.button_type == ButtonElt::TEXT_BUTTON) flag = 1;
        else if ((button.button_type == ButtonElt::NORMAL_BUTTON || button.button_type == ButtonElt::LOOKBACK_BUTTON) &&
                 button.anim[1])
            flag = 2;
        if (flag != button.show_flag) compositor.dirty_rect.add(button.image_rect);
        button.show_flag = flag;
    }
}

// The first run shows the buttons and starts the wait, returning RESULT_WAIT | RESULT_REREAD so
// the command is read again. The rerun, or a textbtnwait while skipping, takes the answer. It
// stores the elapsed time and button_result into the variable argument, then clears the wait.
int TavrelLabel::btnwaitCommand(const CBString& word)
{
    const bool text_wait = word == "textbtnwait";
    // A plain button wait takes the text window off the screen as a picture
    // change would; the choice and text forms keep it.
    if ((word == "btnwait" || word == "btnwait2") && transition.erase_text_window > 0) waits.display_mode = 0;
    Expression result = script_h.readIntExpr();
    const bool skipping = skippingButtonWait();

    if ((waits.wait_state & WAIT_BUTTON) || (text_wait && skipping)) {
        waits.btnwait_time = int(media::getTicks() - buttons.btnwait_start_time);
        buttons.btntime_value = 0;
        text_display.chars_since_wait = 0;
        // A textbtnwait that is skipped never waits: it answers 0 at once.
        if (text_wait && skipping) waits.button_result = 0;
        result.mutate(waits.button_result);
        // Only plain btnwait removes the buttons, and only when one was chosen. btnwait2 and
        // textbtnwait keep them for the next wait.
        if (word == "btnwait" && waits.button_result > 0) deleteButtons();
        waits.wait_state = 0;
        disableGetButtonFlag();
        for (auto& entry : buttons.button_map) entry.second.show_flag = 0;
        return RESULT_CONTINUE;
    }

    // The shortcut defaults to the first entry of button_map, or 0 when there are no buttons.
    buttons.shortcut_button = buttons.button_map.empty() ? 0 : buttons.button_map.begin()->first;
    setSkipMode(false);
    if (!buttons.exbtn_d_button.exbtn_ctl.empty()) {
        const Rect screen{0, 0, screen_width, screen_height};
        decodeExbtnControl(buttons.exbtn_d_button.exbtn_ctl, &screen, nullptr, word);
    }
    showButtonsForWait();
    flush(refreshMode());
    waits.wait_state = WAIT_BUTTON;
    // A time limit left by an earlier wait that was answered early must not
    // end this one.
    waits.remaining_time = -1;
    refreshMouseOverButton();

    // Unattended play answers with a button before any time limit would.
    const bool unattended_choice = options.autoplay_flag && !buttons.button_map.empty();
    // btntime2_flag makes the timed wait also wait on voice.
    if (buttons.btntime_value > 0 && !unattended_choice) {
        if (buttons.btntime2_flag) waits.wait_state |= WAIT_VOICE;
        startTimer(buttons.btntime_value);
    }
    if (text_wait) {
        waits.wait_state |= WAIT_TEXT_BUTTON;
        if (buttons.btntime_value == 0) {
            if (waits.auto_mode) {
                waits.wait_state |= WAIT_VOICE;
                // A non-negative automode_time is used as it is. A negative one is a per-character
                // rate: for example, -50 with 40 characters since the last wait gives 2000 ms. The
                // product is computed in 64 bits and clamped to INT32_MAX.
                const int64_t per_char = -int64_t(waits.automode_time) * text_display.chars_since_wait;
                startTimer(int(waits.automode_time >= 0 ? waits.automode_time : std::min<int64_t>(per_char, INT32_MAX)));
            } else if (waits.autoclick_time > 0) {
                startTimer(waits.autoclick_time);
            }
        }
    }
    // This is the start point for btnwait_time, which is computed when the answer is read.
    buttons.btnwait_start_time = media::getTicks();
    // If no timer was started above, the flag is set here and advancePhase(0) is called instead,
    // so the wait still gets a phase to run in.
    if (!(waits.wait_state & WAIT_TIMER)) {
        waits.wait_state |= WAIT_TIMER;
        advancePhase(0);
    }
    return RESULT_WAIT | RESULT_REREAD;
}

// Readers of a choice's argument list: a line ending in a comma goes on
// with the next line.
void TavrelLabel::continueArgumentsOnNextLine()
{
    // Skips blanks and newlines from the next read position. The cursor is moved only when
    // something was skipped.
    const char* p = script_h.getNext();
    while (isBlank(*p) || *p == '\n') ++p;
    if (p != script_h.getNext()) script_h.setCurrent(p);
}

// Reads the list of choices into select_links, as text alone or as text and label pairs. An empty
// item (two commas in a row) or a text missing its label ends the program. The position after the
// list is kept for selgosub to return to and for selnum to resume at.
void TavrelLabel::readSelectEntries(const CBString& word, bool with_labels)
{
    buttons.select_links.clear();
    for (;;) {
        continueArgumentsOnNextLine();
        if (*script_h.getNext() == ',') errorAndExit(word + ": double comma.");
        SelectElt entry;
        entry.text = script_h.readStrValue();
        if (with_labels) {
            if (!script_h.hasMoreArgs()) errorAndExit(word + ": comma is needed here.");
            continueArgumentsOnNextLine();
            if (*script_h.getNext() == ',') errorAndExit(word + ": double comma.");
            entry.label = script_h.readStrValue();
        }
        buttons.select_links.push_back(std::move(entry));
        if (!script_h.hasMoreArgs()) break;
    }
    buttons.select_return_point = script_h.getNext();
}

void TavrelLabel::applySelectColours(Fontinfo& font) const
{
    // Colours are copied from the settings into the font each time, so a choice menu picks up the
    // current select colours.
    const RGBColor& on = settings.sentence_font_settings.select_on_color;
    const RGBColor& off = settings.sentence_font_settings.select_off_color;
    font.select_on_color = Rgb{on.r, on.g, on.b};
    font.select_off_color = Rgb{off.r, off.g, off.b};
}

// Two runs, like btnwait. The first run reads the entries and shows each text as a numbered
// button, or for csel hands layout to the script's customsel label. The rerun maps the 1-based
// button result to an entry and then jumps, calls or stores the index by kind.
int TavrelLabel::selectCommand(const CBString& word)
{
    enum { SELECT, SELGOSUB, SELNUM, CSEL } kind = SELECT;
    if (word == "selgosub") kind = SELGOSUB;
    else if (word == "selnum") kind = SELNUM;
    else if (word == "csel") kind = CSEL;

    // A nonzero result from entering text display mode is returned first; this command is then
    // read again.
    if (int result = enterTextDisplayMode(true)) return result;

    if (waits.wait_state & WAIT_BUTTON) {
        // Computed in 64 bits, so even the lowest int result cannot overflow when 1 is subtracted.
        const int64_t chosen = int64_t(waits.button_result) - 1;
        // No entry chosen (a click beside the lines, or on a button that is
        // not one of them): the menu goes on waiting.
        if (chosen < 0 || chosen >= int64_t(buttons.select_links.size())) {
            if (!(waits.wait_state & WAIT_TIMER)) {
                waits.wait_state |= WAIT_TIMER;
                advancePhase(0);
            }
            return RESULT_WAIT | RESULT_REREAD;
        }
        playVoiceOnce(sound.select_voices[2]);
        waits.wait_state = 0;
        deleteButtons();
        // A copy, because select_links is cleared below while the label is still in use.
        const SelectElt entry = buttons.select_links[size_t(chosen)];
        if (kind == SELGOSUB) {
            gosubReal(entry.label, buttons.select_return_point);
        } else if (kind == SELNUM) {
            // The command is being read again from its start, so the variable argument is read
            // anew; positionAt then skips over the entries. selnum stores the 0-based index, so
            // the first entry gives 0.
            Expression result = script_h.readIntExpr();
            result.mutate(int(chosen));
            positionAt(buttons.select_return_point);
        } else {
            setCurrentLabel(entry.label);
        }
        buttons.select_links.clear();
        newPage();
        return RESULT_CONTINUE;
    }

    if (kind == CSEL) text_display.saveon_flag = false;
    // The first run only steps past selnum's variable so that the entries come next.
    if (kind == SELNUM) script_h.readIntExpr();
    Fontinfo& font = text_display.sentence_font;
    const float pen_x = font.pos_x;
    // The pen position is saved before the choices are laid out and restored afterwards. This
    // leaves the text position where it was before the menu.
    const int pen_y = font.pos_y;
    buttons.shortcut_button = 0;
    playVoiceOnce(sound.select_voices[0]);
    readSelectEntries(word, kind != SELNUM);

    if (kind == CSEL) {
        // The entries stay in select_links for cselbtn, getcselstr and cselgoto to use from the
        // script.
        setCurrentLabel("customsel");
        return RESULT_CONTINUE;
    }
    applySelectColours(font);
    int number = 1;
    for (const SelectElt& entry : buttons.select_links) {
        // An entry with empty text gets no button but still uses up its number, so button n always
        // stands for entry n - 1.
        if (!entry.text.empty()) buttons.button_map[number] = getSelectableSentence(entry.text, &font, false);
        ++number;
    }
    setSkipMode(false);
    setAutoMode(false);
    font.pos_x = pen_x;
    font.pos_y = pen_y;
    flush(refreshMode());
    // The first run enters the menu wait directly with WAIT_TIMER already set, so advancePhase(0)
    // is called unconditionally here.
    waits.wait_state = WAIT_MENU_ALLOWED | WAIT_TIMER | WAIT_BUTTON;
    waits.remaining_time = -1;
    advancePhase(0);
    refreshMouseOverButton();
    return RESULT_WAIT | RESULT_REREAD;
}

// Arguments: entry index, button number, x and y. An index out of range or an empty text is
// ignored without a message. The button is laid out in a copy of the sentence font, so the main
// text position does not move.
int TavrelLabel::cselbtnCommand(const CBString&)
{
    const int index = script_h.readIntValue();
    const int number = script_h.readIntValue();
    const int x = script_h.readIntValue();
    const int y = script_h.readIntValue();
    if (index < 0 || index >= int(buttons.select_links.size())) return RESULT_CONTINUE;
    const CBString& text = buttons.select_links[size_t(index)].text;
    if (text.empty()) return RESULT_CONTINUE;

    // The line's own area: one line as wide as the text, at (x, y).
    Fontinfo font = text_display.sentence_font;
    applySelectColours(font);
    font.top_x = x;
    font.top_y = y;
    font.clear();
    // The area is sized to the text's advance, rounded up. fabs keeps the width non-negative even
    // if the advance is negative.
    font.setLineArea(int(std::ceil(std::fabs(font.StringAdvance(text)))));
    ButtonElt button = getSelectableSentence(text, &font, false);
    // sprite_no carries the entry index on the button.
    button.sprite_no = index;
    buttons.button_map[number] = std::move(button);
    return RESULT_CONTINUE;
}

const SelectElt& TavrelLabel::selectLink(const CBString& word, int index) const
{
    // An index outside the list ends the program with an error.
    if (index < 0 || index >= int(buttons.select_links.size())) errorAndExit(word + ": no select link");
    return buttons.select_links[size_t(index)];
}

int TavrelLabel::cselgotoCommand(const CBString& word)
{
    // The label is copied before the clear, since a reference would no longer be valid afterwards.
    const CBString label = selectLink(word, script_h.readIntValue()).label;
    buttons.select_links.clear();
    setCurrentLabel(label);
    newPage();
    return RESULT_CONTINUE;
}

int TavrelLabel::getcselnumCommand(const CBString&)
{
    Expression count = script_h.readIntExpr();
    // Stores the number of entries, counting those with empty text.
    count.mutate(int(buttons.select_links.size()));
    return RESULT_CONTINUE;
}

int TavrelLabel::getcselstrCommand(const CBString& word)
{
    Expression text = script_h.readStrExpr();
    const int index = script_h.readIntValue();
    text.mutate(selectLink(word, index).text);
    return RESULT_CONTINUE;
}
