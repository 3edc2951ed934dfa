#pragma once

#include "save/RecordSync.h"

#include <cstdint>

// The running transition's clock and the text window's going away before
// picture changes.
struct Transitions {
    int effect_timer_resolution = 0;  // ms since the previous step
    uint32_t effect_start_time = 0;   // ticks of the previous step
    int next_step_ms = 0;             // when the running transition wants its next step
    bool erase_pending = false;       // a window removal put off while skipping
    int erase_text_window = 1;        // picture changes take the text window off

    // The text display's reset: the window goes away with picture changes
    // again. The step clock is set by each transition as it starts.
    void reset()
    {
        erase_pending = false;
        erase_text_window = 1;
    }

    // A saved game keeps whether picture changes take the window off.
    void sync(RecordSync& s, SaveFileRecord& r) { s.value(r.erase_text_window_mode, erase_text_window); }
};
