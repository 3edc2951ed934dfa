#pragma once

#include <array>

#include "common/StringUtil.h"
#include "graphics/Surface.h"

// Small rules of the sprite and background commands that need no engine:
// sprite number ranges, where a standing character stands, the drawing
// order string, the gradient recolouring. Kept apart so they can be checked
// table by table.

// A range of sprite numbers first..last after the commands' rules: a
// reversed range is swapped and the end is cut to the set's last number.
// `valid` is false when nothing of the range lies in 0..count-1.
struct SpriteRange {
    int first = 0;
    int last = -1;
    bool valid = false;
};
SpriteRange normaliseSpriteRange(int first, int last, int count);

// True when n names a sprite of a set of `count` sprites.
inline bool isSpriteNumber(int n, int count)
{
    return n >= 0 && n < count;
}

// The top-left corner of a standing character `index` (0 left, 1 centre,
// 2 right) of the given size: centred on a quarter line of the screen and
// standing on row `underline`.
struct Point {
    int x = 0;
    int y = 0;
};
Point standingPosition(int index, int image_w, int image_h, int screen_w, int underline);

// The standing-character index a position word names ("l" 0, "c" 1, "r" 2),
// or -1. Case does not matter.
int standingIndex(const CBString& word);

// The drawing order of the standing characters from an order string: its
// first three characters (blanks when it is shorter) give entries 0, 1, 2;
// "l" 0, "c" 1, "r" 2, anything else -1. Entry 0 is drawn last (on top).
std::array<int, 3> parseHumanOrder(const CBString& order);

// Recolours the pixels of `image` whose colour bits equal `key` with a
// vertical gradient from `top` (the first row holding such a pixel) to
// `bottom` (the last such row); their alpha byte becomes `alpha`. Nothing
// happens when no pixel has the key colour.
void rgbGradation(const SurfaceView& image, const Rgb& top, const Rgb& bottom, const Rgb& key, uint8_t alpha);
