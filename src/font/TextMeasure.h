#pragma once

#include "common/StringUtil.h"
#include "font/Fontinfo.h"

#include <cstdint>
#include <set>

// The height a text takes when it is set in a text area, as `k_textheight`
// answers it: laid out from the pen at the area's top-left, lines broken
// where the text display breaks them (a word that does not fit moves to the
// next line with the break character before it).
struct TextHeight {
    int height_px = 0;
    bool page_wait = false;  // the text holds "\\", which has no height to measure
};

// `layout` is a copy of the area's state (the pen is moved to its origin);
// `text` holds display text with control codes, its lines ended by LF.
TextHeight measureTextHeight(Fontinfo layout, const CBString& text, const std::set<uint16_t>& break_chars);
