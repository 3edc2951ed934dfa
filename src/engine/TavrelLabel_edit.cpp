// The debugging editor for numeric variables and volumes ("--edit"). It
// takes key releases while open and shows its state in the window title;
// the script keeps running underneath.

#include "engine/TavrelLabel.h"
#include "media/MediaWindow.h"

#include <cstdint>
#include <cstdlib>

namespace {

enum EditState { EDIT_OFF = 0, EDIT_MENU, EDIT_INDEX, EDIT_VARIABLE, EDIT_MUSIC, EDIT_VOICE, EDIT_EFFECT };

// The digit of a main-row or keypad key, or -1.
int digitOf(int32_t key)
{
    // Main-row digits are matched by character code, keypad ones by key code; KEY_KP_3 gives 3.
    if (key >= '0' && key <= '9') return key - '0';
    if (key == media::KEY_KP_0) return 0;
    if (key >= media::KEY_KP_1 && key <= media::KEY_KP_9) return key - media::KEY_KP_1 + 1;
    return -1;
}

// Volumes are kept to 0..100: -5 gives 0, 250 gives 100.
int clampVolume(int64_t v) { return v < 0 ? 0 : v > 100 ? 100 : int(v); }

}  // namespace

void TavrelLabel::variableEditMode(const media::MediaEvent& event)
{
    const int32_t key = event.key;
    const int digit = digitOf(key);
    // The signed value is taken before this key changes anything, so Return commits the number the
    // title showed.
    const int64_t value = int64_t(input.edit_num) * input.edit_sign;

    if (digit >= 0) {
        const int64_t grown = int64_t(input.edit_num) * 10 + digit;
        // Typing saturates instead of overflowing: 214748364 followed by 9 gives 2147483647.
        input.edit_num = grown > INT32_MAX ? INT32_MAX : int(grown);
    } else if (key == media::KEY_BACKSPACE) {
        // Backspace drops the last digit; at 0 it clears the minus sign instead.
        if (input.edit_num != 0) input.edit_num /= 10;
        else input.edit_sign = 1;
    } else if ((key == media::KEY_MINUS || key == media::KEY_KP_MINUS) && input.edit_state == EDIT_VARIABLE &&
               input.edit_num == 0) {
        input.edit_sign = -1;
    } else if (key == media::KEY_ESCAPE) {
        // Escape from the menu closes the editor and restores the normal title; from any other
        // step it goes back to the menu.
        if (input.edit_state == EDIT_MENU) {
            input.edit_state = EDIT_OFF;
            applyWindowTitle();
            return;
        }
        input.edit_state = EDIT_MENU;
    } else if (input.edit_state == EDIT_MENU) {
        auto start = [this](int state, int number) {
            input.edit_state = state;
            input.edit_num = number;
            input.edit_sign = 1;
        };
        // Volume steps start from the current volume, the index step from 0, each with a plus
        // sign.
        if (key == 'm') start(EDIT_MUSIC, sound.music_volume);
        else if (key == 's') start(EDIT_EFFECT, sound.effect_volume);
        else if (key == 'v') start(EDIT_VOICE, sound.voice_volume);
        else if (key == 'n') start(EDIT_INDEX, 0);
    } else if (key == media::KEY_RETURN || key == media::KEY_KP_ENTER) {
        switch (input.edit_state) {
        case EDIT_INDEX:
            // An index outside the variable range falls back to the menu without a message.
            if (value < 0 || value >= VARIABLE_RANGE) {
                input.edit_state = EDIT_MENU;
                break;
            }
            input.edit_index = int(value);
            {
                const int current = script_h.getVariableData(input.edit_index).num;
                // Negating the smallest int would overflow, so the shown size is capped:
                // -2147483648 shows as -2147483647.
                input.edit_num =
                    current < 0 ? int(-int64_t(current) > INT32_MAX ? INT32_MAX : -int64_t(current)) : current;
                input.edit_sign = current < 0 ? -1 : 1;
            }
            input.edit_state = EDIT_VARIABLE;
            break;
        // The size is capped at INT32_MAX, so value fits an int here.
        case EDIT_VARIABLE: script_h.setNumVariable(input.edit_index, int(value)); input.edit_state = EDIT_MENU; break;
        // The new volume also reaches what is playing.
        case EDIT_MUSIC: setMusicVolume(clampVolume(value)); input.edit_state = EDIT_MENU; break;
        case EDIT_VOICE: setVoiceVolume(clampVolume(value)); input.edit_state = EDIT_MENU; break;
        case EDIT_EFFECT: setEffectVolume(clampVolume(value)); input.edit_state = EDIT_MENU; break;
        default: break;
        }
    }

    CBString caption;
    const int shown = int(int64_t(input.edit_num) * input.edit_sign);
    switch (input.edit_state) {
    case EDIT_MENU:
        caption = "[EDIT MODE]  MP3 vol (m)  SE vol (s)  Voice vol (v)  Numeric variable (n)";
        break;
    case EDIT_INDEX: caption = formatString("[EDIT MODE]  Variable Index?  %%%d", shown); break;
    case EDIT_VARIABLE:
        caption = formatString("[EDIT MODE]  Current %s=%d  New value? %d",
                               formatString("%%%d", input.edit_index).c_str(),
                               script_h.getVariableData(input.edit_index).num, shown);
        break;
    case EDIT_MUSIC:
        caption = formatString("[EDIT MODE]  Current %s=%d  New value? %d", "MP3 Volume", sound.music_volume, shown);
        break;
    case EDIT_VOICE:
        caption = formatString("[EDIT MODE]  Current %s=%d  New value? %d", "Voice Volume", sound.voice_volume, shown);
        break;
    case EDIT_EFFECT:
        caption = formatString("[EDIT MODE]  Current %s=%d  New value? %d", "Sound effect Volume", sound.effect_volume, shown);
        break;
    // When the editor is off, the window title is left as it is.
    default: return;
    }
    if (window) window->setTitle(caption);
}
