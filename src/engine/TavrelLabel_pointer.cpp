// The pointer and the buttons under it, and the script commands of input:
// which keys a button wait reports, the click trap, the pointer position,
// the text-wait cursors.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "media/MediaWindow.h"

#include <cstdio>

namespace {

// Both conversions multiply in 64 bits before dividing. With screen_ratio1 at 2 and screen_ratio2
// at 1, toScreen(100) is 200 and toScript(200) is 100.
int toScreen(int v) { return int(int64_t(v) * screen_ratio1 / screen_ratio2); }
int toScript(int v) { return int(int64_t(v) * screen_ratio2 / screen_ratio1); }

// In 64 bits: button areas come from the script and may reach past INT_MAX.
bool contains(const Rect& r, int x, int y)
{
    // The rectangle is half-open: x from r.x up to but not including r.x + r.w.
    return x >= r.x && y >= r.y && int64_t(x) < int64_t(r.x) + r.w && int64_t(y) < int64_t(r.y) + r.h;
}

}  // namespace

int TavrelLabel::buttonAt(int x, int y) const
{
    // Walks keys from highest to lowest, so where button areas overlap the highest-numbered button
    // wins. 0 is returned when no area holds the point.
    for (auto it = buttons.button_map.rbegin(); it != buttons.button_map.rend(); ++it)
        if (contains(it->second.select_rect, x, y)) return it->first;
    return 0;
}

// Resets every capture setting at once, the key flags, spclclk and btndown included.
void TavrelLabel::disableGetButtonFlag() { capture = InputCapture{}; }

// The looks of a button as the pointer leaves it or enters it, with the
// hover sound and the control strings. Only the areas these change are
// shown now; what was dirty before stays dirty for the next flush.
void TavrelLabel::mouseOverCheck(int x, int y)
{
    const int hovered = buttonAt(x, y);
    // With no buttons, or with the pointer still over the same button, only the current button is
    // recorded and nothing is redrawn.
    if (buttons.button_map.empty() || hovered == buttons.current_button) {
        buttons.current_button = hovered;
        return;
    }
    // The dirty areas are set aside and restored after the flush, so this flush redraws only the
    // button areas and earlier changes wait for the next one.
    DirtyRect saved = compositor.dirty_rect;
    compositor.dirty_rect.clear();
    auto setLook = [this](ButtonElt& button, bool on) {
        const int cell = on ? 1 : 0;
        switch (button.button_type) {
        case ButtonElt::SPRITE_BUTTON:
        case ButtonElt::EX_SPRITE_BUTTON:
            refreshSprite(button.sprite_no, true, cell, nullptr, nullptr);
            break;
        case ButtonElt::TEXT_BUTTON:
            button.show_flag = 1;
            if (button.anim[0]) {
                button.anim[0]->setCell(cell);
                button.anim[0]->visible = true;
                button.anim[0]->update_showing();
            }
            break;
        default:
            // Other buttons show image 1 when hovered; when left they show image 2 if there is
            // one, else nothing (drawButtons draws anim[show_flag - 1]).
            button.show_flag = on ? 1 : (button.anim[1] ? 2 : 0);
            break;
        }
        compositor.dirty_rect.add(button.image_rect);
    };
    const Rect* old_area = nullptr;
    auto old = buttons.button_map.find(buttons.current_button);
    if (buttons.current_button != 0 && old != buttons.button_map.end()) {
        old->second.show_flag = 0;
        setLook(old->second, false);
        old_area = &old->second.image_rect;
    }
    // The exbtn_d control string runs on every change of hovered button, given only the area that
    // was left.
    if (!buttons.exbtn_d_button.exbtn_ctl.empty())
        decodeExbtnControl(buttons.exbtn_d_button.exbtn_ctl, old_area, nullptr, "exbtn_d");
    auto now = buttons.button_map.find(hovered);
    if (hovered != 0 && now != buttons.button_map.end()) {
        // Inside a system call the menu's hover sound plays, otherwise the game's.
        playVoiceOnce(input.in_system_call ? sound.menu_select_voices[2] : sound.select_voices[1]);
        ButtonElt& button = now->second;
        setLook(button, true);
        if (button.button_type == ButtonElt::EX_SPRITE_BUTTON && !button.exbtn_ctl.empty())
            decodeExbtnControl(button.exbtn_ctl, old_area, &button.image_rect, "exbtn");
        buttons.shortcut_button = hovered;
    }
    flush(refreshMode());
    compositor.dirty_rect = saved;
    buttons.current_button = hovered;
}

int TavrelLabel::getkeyCommand(const CBString& word)
{
    if (word == "getzxc") capture.getzxc_flag = true;
    else if (word == "gettab") capture.gettab_flag = true;
    else if (word == "getpageup") capture.getpageup_flag = true;
    else if (word == "getpage") capture.getpageup_flag = capture.getpagedown_flag = true;
    else if (word == "getinsert") capture.getinsert_flag = true;
    else if (word == "getfunction") capture.getfunction_flag = true;
    // These two would take keys the player relies on; the start-up option
    // keeps them for the player.
    else if (word == "getenter") capture.getenter_flag = capture.getenter_flag || !options.force_button_shortcut_flag;
    else if (word == "getcursor")
        capture.getcursor_flag = capture.getcursor_flag || !options.force_button_shortcut_flag;
    return RESULT_CONTINUE;
}

int TavrelLabel::spclclkCommand(const CBString&)
{
    // Ignored under force_button_shortcut_flag.
    if (!options.force_button_shortcut_flag) capture.spclclk_mode = true;
    return RESULT_CONTINUE;
}

int TavrelLabel::btndownCommand(const CBString&)
{
    // Only exactly 1 turns the mode on; any other value turns it off.
    capture.btndown_mode = script_h.readIntValue() == 1;
    return RESULT_CONTINUE;
}

int TavrelLabel::isdownCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(waits.button_down ? 1 : 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::getmouseposCommand(const CBString&)
{
    Expression x = script_h.readIntExpr();
    // The pointer is kept in screen coordinates and handed to the script in script coordinates.
    x.mutate(toScript(input.mouse_x));
    Expression y = script_h.readIntExpr();
    y.mutate(toScript(input.mouse_y));
    return RESULT_CONTINUE;
}

int TavrelLabel::getcursorposCommand(const CBString&)
{
    Expression x = script_h.readIntExpr();
    // The text pen is kept in script coordinates (placedRect scales it), so it is stored without
    // conversion.
    x.mutate(layers.text_pen_x);
    Expression y = script_h.readIntExpr();
    y.mutate(layers.text_pen_y);
    return RESULT_CONTINUE;
}

int TavrelLabel::movemousecursorCommand(const CBString&)
{
    // After scaling, only the low 16 bits are kept: -1 at a 1:1 ratio becomes 65535.
    const int x = toScreen(script_h.readIntValue()) & 0xFFFF;
    const int y = toScreen(script_h.readIntValue()) & 0xFFFF;
    // Without a window the pointer is not moved, but the stored position still changes.
    if (window) window->warpPointer(x, y);
    input.mouse_x = x;
    input.mouse_y = y;
    return RESULT_CONTINUE;
}

int TavrelLabel::trapCommand(const CBString& word)
{
    input.trap_mode = word == "lr_trap" ? 3 : 1;
    Expression target = script_h.readExpr();
    // "off" turns the trap off. A target that is neither a label nor a string is reported, and the
    // trap stays on with its previous label.
    if (target.is_bareword("off")) {
        input.trap_mode = 0;
    } else if (target.type() == Expression::ET_LABEL || target.type() == Expression::ET_STRING) {
        input.trap_label = target.as_string();
    } else {
        std::printf("%s: [%s] is not supported\n", word.c_str(), target.debug_string().c_str());
        std::fflush(stdout);
    }
    return RESULT_CONTINUE;
}

int TavrelLabel::setcursorCommand(const CBString& word)
{
    const bool absolute = word == "abssetcursor";
    const int number = script_h.readIntValue();
    const CBString image = script_h.readStrValue();
    const int x = script_h.readIntValue();
    const int y = script_h.readIntValue();
    // All four arguments are read before this check, so a bad number still passes over the rest of
    // the statement.
    if (number < 0 || number > 1) {
        errorAndCont(word + ": cursor number must be 0 or 1", formatString("%d", number));
        return RESULT_CONTINUE;
    }
    loadCursor(number, image, toScreen(x), toScreen(y), absolute);
    return RESULT_CONTINUE;
}

void TavrelLabel::loadCursor(int number, const CBString& image, int x, int y, bool absolute)
{
    // Checked again here because loadCursor can be called without setcursorCommand's check.
    if (number < 0 || number > 1) return;
    AnimationInfo& cursor = layers.cursor_info[number];
    cursor.image_name = image;
    cursor.pos.x = x;
    cursor.pos.y = y;
    parseTaggedString(&cursor);
    setupAnimationInfo(&cursor);
    cursor.is_absolute = absolute;
    // If the image did not load, the cursor is removed and hidden rather than left showing an old
    // image.
    if (cursor.image_surface) {
        cursor.visible = true;
        cursor.update_showing();
    } else {
        cursor.remove();
        cursor.visible = false;
        cursor.update_showing();
    }
}
