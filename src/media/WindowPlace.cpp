/*
 * Asks the X server where a window is and moves it there directly, using the native handles SDL
 * reports for the window. Both functions share x11Handles and return false when the window is not
 * an X11 one. Without X11 support at build time, both return false at once.
 */
#include "media/WindowPlace.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(TAVREL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#define TAVREL_ASK_X11 1
#endif

namespace media {

#ifdef TAVREL_ASK_X11

namespace {

// True only when SDL reports an X11 window with a non-null display and a non-zero window handle.
bool x11Handles(SDL_Window* window, Display*& display, ::Window& handle)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks info.version, so it must be filled before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    handle = info.info.x11.window;
    return display != nullptr && handle != 0;
}

}  // namespace

bool displayServerPlace(SDL_Window* window, Rect& place)
{
    Display* display = nullptr;
    ::Window handle = 0;
    if (!x11Handles(window, display, handle)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, handle, &attributes)) return false;
    // The position on the screen, whatever frame a window manager put
    // around the window.
    int x = 0, y = 0;
    ::Window child = 0;
    // Translating the window's own origin into root coordinates gives its place on the screen. The
    // x and y from XGetWindowAttributes are relative to the parent, which is the frame when a
    // window manager reparents the window.
    if (!XTranslateCoordinates(display, handle, attributes.root, 0, 0, &x, &y, &child)) return false;
    place = Rect{x, y, attributes.width, attributes.height};
    return true;
}

bool placeOnDisplayServer(SDL_Window* window, const Rect& place)
{
    Display* display = nullptr;
    ::Window handle = 0;
    // A zero or negative size is refused before the unsigned casts below could turn it into a huge
    // one.
    if (!x11Handles(window, display, handle) || place.w <= 0 || place.h <= 0) return false;
    XMoveResizeWindow(display, handle, place.x, place.y, unsigned(place.w), unsigned(place.h));
    XRaiseWindow(display, handle);
    // XSync waits until the server has handled the move, resize and raise.
    XSync(display, False);
    return true;
}

#else

bool displayServerPlace(SDL_Window*, Rect&) { return false; }
bool placeOnDisplayServer(SDL_Window*, const Rect&) { return false; }

#endif

}  // namespace media
