#pragma once

#include "common/StringUtil.h"
#include "graphics/Surface.h"

// The one-line entry box of `input` while the player types: what is typed
// so far (prefilled with the default), what an input method is still
// composing, and where the box stands. The keys go to it while it is
// open; Enter or Escape ends it and the waiting command stores the text.
struct LineEntry {
    bool active = false;   // the box is shown and takes the keys
    bool done = false;     // Enter or Escape ended it; `input` runs again and stores `text`
    CBString text;         // UTF-8
    CBString composition;  // UTF-8, shown after the text until the input method commits it
    CBString prompt;       // UTF-8, shown above the box
    CBString fallback;     // the default, which Escape gives back
    Rect box;              // screen pixels
    // The compositor draws the box through an overlay layer added with the
    // first box; it stays registered (it draws nothing while no box is
    // open), so the reset keeps this.
    bool overlay_added = false;

    // Removes the last character typed (UTF-8 continuation bytes with it).
    void eraseLast()
    {
        while (!text.empty()) {
            const unsigned char last = static_cast<unsigned char>(text.back());
            text.pop_back();
            if ((last & 0xC0) != 0x80) break;
        }
    }

    // The engine reset closes a box left open.
    void reset()
    {
        const bool added = overlay_added;
        *this = LineEntry{};
        overlay_added = added;
    }
};
