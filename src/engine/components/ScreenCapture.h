#pragma once

#include "graphics/Surface.h"

#include <memory>

// What the screen shows, kept on our side, and what a script captured of
// it. The picture is composed in software, so the engine keeps its own copy
// of every rectangle it hands the window instead of reading the video
// driver back; ofscopy and the screenshots read that copy.
struct ScreenCapture {
    // What the window was last handed, at the logical screen size:
    // flushDirect copies each presented rectangle here, and blt's
    // same-size copy draws here directly. Made with the work surfaces at
    // start-up (opaque black), kept to the end.
    std::unique_ptr<ImageBuffer> screen_surface;
    // The picture of getscreenshot, reused while its size stays; none
    // after deletescreenshot.
    std::unique_ptr<ImageBuffer> screenshot_surface;

    // The engine reset starts a game afresh: like the sprites, bars and
    // numbers the script made, its screenshot goes. The screen copy stays,
    // since the window still shows it.
    void reset() { screenshot_surface.reset(); }
};
