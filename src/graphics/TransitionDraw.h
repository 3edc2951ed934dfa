#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Surface.h"

// The pixel side of the transitions: which rectangles one step of a stripe,
// curtain or scroll transition copies, the mask blend of the fades, the
// mosaic and the quake offset. Everything works on plain SurfaceViews so the
// arithmetic can be checked without a window; the engine decides when a step
// runs and which surfaces hold the old and the new picture.

// The transition kinds a script may name.
enum EffectKind {
    EFFECT_NONE = 0,
    EFFECT_INSTANT = 1,
    EFFECT_SHUTTER_LEFT = 2,
    EFFECT_SHUTTER_RIGHT = 3,
    EFFECT_SHUTTER_TOP = 4,
    EFFECT_SHUTTER_BOTTOM = 5,
    EFFECT_CURTAIN_LEFT = 6,
    EFFECT_CURTAIN_RIGHT = 7,
    EFFECT_CURTAIN_TOP = 8,
    EFFECT_CURTAIN_BOTTOM = 9,
    EFFECT_CROSSFADE = 10,
    EFFECT_SCROLL_RIGHT = 11,
    EFFECT_SCROLL_LEFT = 12,
    EFFECT_SCROLL_DOWN = 13,
    EFFECT_SCROLL_UP = 14,
    EFFECT_MASK_FADE = 15,
    EFFECT_MOSAIC_OUT = 16,
    EFFECT_MOSAIC_IN = 17,
    EFFECT_SOFT_MASK_FADE = 18,
    EFFECT_QUAKE_VERTICAL = 100,
    EFFECT_QUAKE_HORIZONTAL = 101,
    EFFECT_QUAKE_RANDOM = 102,
};

// True for the kinds that have a drawing of their own; every other number
// above 1 is run as a crossfade after a notice.
bool isImplementedEffectKind(int kind);

// One copy of a transition step: the part `src` of the old or the new
// picture goes to `dst` on the screen. When `same_rect` is set, src is dst
// (it is cut together with it).
struct EffectCopy {
    Rect dst;
    Rect src;
    bool same_rect = true;
    bool from_new = true;
};

// The copies of one step of the stripe, curtain and scroll kinds (2 to 9
// and 11 to 14) after counter_ms of duration_ms. ratio1 / ratio2 scales the
// stripe widths with the screen. Other kinds, and a duration of 0 or less,
// give no copies.
std::vector<EffectCopy> effectStepCopies(int kind, int counter_ms, int duration_ms, int screen_w,
                                         int screen_h, int ratio1, int ratio2);

// Copies the `src_rect` part of `src` to `dst_rect` of `dst`, both cut to
// `box` (the dirty box): the destination is cut first and the source is
// moved by the same amounts and given the cut size (when src_rect is null
// the source is the cut destination itself). Nothing is written or read
// outside either surface.
void drawEffect(const SurfaceView& dst, const Rect& dst_rect, const Rect* src_rect,
                const SurfaceView& src, const Rect& box);

// How a mask blend weighs the new picture.
enum MaskBlendKind {
    MASK_BLEND_UNIFORM = 0,  // the same weight everywhere (crossfade)
    MASK_BLEND_HARD = 1,     // all or nothing per pixel, by the mask
    MASK_BLEND_SOFT = 2,     // gradual per pixel, darker mask areas first
};

// Writes into `dst`, over the screen cut to `clip`, the old picture `src1`
// blended towards the new picture `src2`. With a mask (tiled from the
// screen's top-left, blue byte read) a pixel's weight is value - mask when
// the mask is below value (else 0), then 255 for any positive weight in the
// hard kind or held at 255 in the soft kind. Without a mask, or in the
// uniform kind, the weight is value & 0xFF everywhere. The three surfaces may
// differ in size: only the part common to all of them is touched. The
// alpha byte of every written pixel is 0.
void alphaMaskBlend(const SurfaceView* mask, MaskBlendKind kind, int value, const Rect& clip,
                    const SurfaceView& src1, const SurfaceView& src2, const SurfaceView& dst);

// One pixel of the blend above, with w the weight (0..255) of the new pixel.
inline uint32_t maskBlendPixel(uint32_t old_px, uint32_t new_px, uint32_t w)
{
    return ((((255 - w) * (old_px & 0xFF00FFu) + w * (new_px & 0xFF00FFu)) >> 8) & 0xFF00FFu) |
           ((((255 - w) * (old_px & 0xFF00u) + w * (new_px & 0xFF00u)) >> 8) & 0xFF00u);
}

// The weight of the new picture for one mask value m (0..255).
inline uint32_t maskWeight(MaskBlendKind kind, int value, int m)
{
    if (m >= value) return 0;
    const int w = value - m;
    if (kind == MASK_BLEND_HARD) return 255;
    return w > 255 ? 255u : uint32_t(w);
}

// Block size of a mosaic level 0..5: 160, 80, 40, 20, 10, 5 pixels. Levels
// outside the range are held to it.
int mosaicBlockSize(int level);

// Fills `dst` with the mosaic of `src` at `level`: blocks tiled from the
// bottom-left corner (the top band and the right column may be smaller),
// each the colour of the source pixel at its own bottom-left corner. Only
// the part common to both surfaces is written.
void generateMosaic(const SurfaceView& src, const SurfaceView& dst, int level);

// The offset of a vertical or horizontal quake after counter_ms of
// duration_ms with `amplitude` periods: a sine of that many periods whose
// size (12 x ratio1 / ratio2 x amplitude pixels) falls linearly to 0,
// truncated and kept as a 16-bit value. 0 for a duration of 0 or less.
int16_t quakeOffset(int amplitude, int counter_ms, int duration_ms, int ratio1, int ratio2);

// Sets every pixel of rect (cut to the surface) to `pixel`.
void fillRect(const SurfaceView& surface, const Rect& rect, uint32_t pixel);

// The pictures of a running transition. `mask` is the mask picture of the
// mask fades (none, or empty, when it could not be loaded).
struct EffectSurfaces {
    SurfaceView old_picture;
    SurfaceView new_picture;
    SurfaceView screen;
    const SurfaceView* mask = nullptr;
};

// What one step needs to know beyond the surfaces.
struct EffectStep {
    int kind = EFFECT_CROSSFADE;
    int amplitude = 0;  // quakes: the effect's number
    int counter_ms = 0;
    int duration_ms = 0;
    int ratio1 = 1;
    int ratio2 = 1;
    Rect box;           // the dirty box every drawing is cut to
    int random_x = 0;   // the random quake's -1..1 draws for this step
    int random_y = 0;
};

// Draws one step of a transition onto `screen`. Kinds 0 and 1 draw nothing;
// kinds without a drawing of their own are drawn as the crossfade. A
// duration of 0 or less draws nothing (the transition is over at once).
void drawEffectStep(const EffectStep& step, const EffectSurfaces& surfaces);
