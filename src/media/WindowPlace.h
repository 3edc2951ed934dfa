#pragma once

#include "graphics/Surface.h"

struct SDL_Window;

namespace media {

// Where a window really is, asked of the display server itself. SDL keeps
// its own record of a window's size, which it updates on the assumption
// that a window manager honours every request: on X11 without one, a
// switch to full screen leaves the window as it was while SDL records the
// whole display. False where the server cannot be asked (not X11).
bool displayServerPlace(SDL_Window* window, Rect& place);

// Moves and resizes the window on the display server directly, as a window
// manager would have; SDL learns of it from the server's notice. False
// where that cannot be done.
bool placeOnDisplayServer(SDL_Window* window, const Rect& place);

}  // namespace media
