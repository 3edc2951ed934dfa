#pragma once

#include "graphics/Surface.h"

#include <string>

// Screenshots are written as the plainest Windows bitmap every viewer
// reads: a 14-byte file header, a 40-byte information header, then 24-bit
// pixels (blue, green, red) with the bottom row first and every row padded
// to a multiple of 4 bytes. The alpha byte of the picture is dropped.
//
// Returns the bytes of the whole file; empty when the picture is empty or
// too large for the format's 32-bit sizes.
std::string encodeBmp24(const SurfaceView& picture);
