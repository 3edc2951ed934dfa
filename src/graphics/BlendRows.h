#pragma once

#include <cstdint>

// The inner loop of the normal blend, the hottest loop of the renderer: every
// dirty rectangle of every frame passes through it. Per pixel with source
// alpha sa: at opacity 256 an opaque pixel (sa 255) is copied whole, sa 0
// leaves the target, anything else is mixed with weight (sa * alpha) >> 8 and
// gets alpha byte 0. alpha must be 1..256.
void blendRowNormal(uint32_t* d, const uint32_t* s, int width_px, uint32_t alpha);

// The normal blend of a copy-mode picture at full opacity: every source
// pixel is stored with its alpha byte set to 255.
void copyRowOpaque(uint32_t* d, const uint32_t* s, int width_px);
