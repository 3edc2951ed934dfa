#pragma once

#include "common/StringUtil.h"

#include <cstdint>

// Input beyond the answers of waits: the pointer, the system call input
// asked for, the trap, the variable editor, and the counts of unattended
// play.
struct InputState {
    // System calls that input requests (run by the system menu).
    enum { SYSTEM_LOOKBACK = 5, SYSTEM_WINDOWERASE = 6, SYSTEM_MENU = 7 };
    int system_call_mode = 0;     // requested system call, 0 none
    bool in_system_call = false;  // a system call is running
    int32_t trap_mode = 0;        // bit 0: left click, Enter, Space; bit 1: right click, Esc
    CBString trap_label;
    int32_t mouse_x = 0, mouse_y = 0;
    // The key whose press switched full screen (Alt+Enter, F11): its
    // release belongs to the switch, whatever modifiers are held by then.
    int32_t screen_switch_key = 0;
    // The variable editor: 0 off, 1 menu, 2 index, 3 variable, 4 music,
    // 5 voice, 6 sound-effect volume.
    int edit_state = 0;
    int edit_num = 0;
    int edit_sign = 1;
    int edit_index = 0;
    // Unattended play: statements run, waits answered, and the waiting
    // command that runs again (counted once).
    long autoplay_statements = 0;
    long autoplay_waits = 0;
    const char* rerun_statement = nullptr;

    // The engine reset: no trap, no system call, the editor off. The
    // pointer and the keys held stay as they are, the editor keeps its last entry, and the
    // unattended-play counts run over the whole program.
    void reset()
    {
        trap_mode = 0;
        trap_label.clear();
        system_call_mode = 0;
        in_system_call = false;
        edit_state = 0;
    }
};
