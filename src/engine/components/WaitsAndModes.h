#pragma once

#include <cstdint>

// What the engine waits for and the modes that change how waits end: skip,
// page-at-once, Ctrl, auto and auto-click; and the answer a wait returns.
struct WaitsAndModes {
    uint32_t wait_state = 0;       // TavrelLabel::WaitState bits
    int32_t remaining_time = -1;   // ms left of the timed wait; -1: no limit
    uint32_t timer_base = 0;       // origin of gettimer and waittimer (ticks)
    bool skip_mode = false;        // fast-forward: on while the player skips read text
    bool page_skip_mode = false;   // page-at-once
    int32_t ctrl_keys = 0;         // bit 0 right Ctrl held, bit 1 left
    int32_t shift_keys = 0;        // bit 0 right Shift held, bit 1 left
    bool auto_mode = false;
    int32_t automode_time = 3000;  // negative: ms per character shown
    int32_t autoclick_time = 0;    // > 0: text waits end by themselves
    bool key_consumed = false;     // the current wait was already answered by a key
    int32_t button_result = 0;     // what the current wait returns
    int32_t wait_input = 0;        // the input that ended it; -1 asks for a system call
    bool button_down = false;      // the accepted input was a press
    int text_wait_state = 0;       // 0 none, 1 click wait, 2 page wait, 3 after "_"
    int text_speed_no = 1;         // speed class of the text: 0 slow, 1 normal, 2 fast
    int effect_counter = 0;        // ms the running transition has progressed
    int btnwait_time = 0;          // duration of the last completed button wait
    bool skip_to_wait = false;     // a skip ended at a wait: bring the screen up to date
    int display_mode = 0;          // how the text display draws the current line (for the trace)
    bool resume_queued = false;    // a long run handed the loop its turn; its timer event is queued

    // Skipping: skip mode, page-at-once or a Ctrl key held.
    bool isSkipping() const { return skip_mode || page_skip_mode || ctrl_keys != 0; }

    // The waits and modes of a fresh game. The clock origin counts from
    // start-up, and the speed class is the player's choice (the number
    // keys): neither is the script's to reset.
    void reset()
    {
        WaitsAndModes fresh;
        fresh.timer_base = timer_base;
        fresh.text_speed_no = text_speed_no;
        *this = fresh;
    }
};
