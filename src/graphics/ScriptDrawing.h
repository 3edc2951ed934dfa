#pragma once

#include "graphics/Surface.h"

// The arithmetic of the pictures a script makes by hand: bar widths, the
// matrix that drawsp3 gives, and the copies of blt and the screenshots.
// Every number here may come straight from a script, so products are taken
// in 64 bits and results are held to what a picture can be.

// A bar's width: full_width x value / full_value, truncated toward zero.
// 0 (no picture) when full_value is 0 or the width is not positive; never
// more than MAX_IMAGE_SIDE_PX.
int barWidthPx(int full_width, int value, int full_value);

// The inverse of a transform given times 1000, as drawsp3 takes it:
// d = (m00 x m11 - m01 x m10) / 1000, then inv = (m11 x 1000 / d,
// m01 x -1000 / d; m10 x -1000 / d, m00 x 1000 / d), each held to 32 bits.
// False, with inv untouched, when d is 0.
bool invertMatrix1000(const int mat[2][2], int inv[2][2]);

// The corners of a w x h cell turned by `mat` (times 1000) about its centre
// placed at (centre_x, centre_y), in the order the affine blend walks them
// (top-left, bottom-left, bottom-right, top-right before turning), and
// their bounding box. A mirroring matrix mirrors the offsets too, so the
// corners keep their winding and the blend's span scan stays valid.
void transformCellCorners(const int mat[2][2], int w, int h, int centre_x, int centre_y, int corners[4][2],
                          Rect* bounding);

// Copies `from` of src (cut to src) to (x, y) of dst, pixels verbatim.
// Returns the rectangle of dst written (w = 0 when none).
Rect copyPixels(const SurfaceView& src, const Rect& from, const SurfaceView& dst, int x, int y);

// Stretches `from` of src over `to` of dst by nearest neighbour. A negative
// width or height of `to` mirrors the picture; the pixels written are the
// rows and columns between to.x and to.x + to.w (likewise y), cut to dst.
// The source of destination pixel (x, y) is (from.x + (x - to.x) x from.w /
// to.w, (y - to.y) x from.h / to.h + from.y), truncated; outside src it is
// 0 (transparent black). Returns the rectangle of dst written.
Rect stretchPixels(const SurfaceView& src, const Rect& from, const SurfaceView& dst, const Rect& to);

// Fills dst with src scaled to dst's size: an exact copy when the sizes
// agree, else the cell-aware resize of the picture records (one cell).
void scalePicture(const SurfaceView& src, const SurfaceView& dst);
