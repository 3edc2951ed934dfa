/*
 * Draws one frame of a screen transition from an EffectStep and the old picture, new picture, mask
 * and screen held in EffectSurfaces. drawEffectStep chooses by kind: fades go through
 * alphaMaskBlend and its row blenders (SSE2 when the build has it, scalar otherwise), mosaics
 * through generateMosaic, quakes through drawEffect at a shifted rectangle, and shutter, curtain
 * and scroll kinds through the list of rectangle copies that effectStepCopies builds. Progress is
 * counter_ms over duration_ms with products taken in 64 bits, and an unimplemented kind is drawn
 * as a crossfade. The copy, fill and blend helpers cut their rectangles to the surfaces before
 * touching pixels.
 */
#include "graphics/TransitionDraw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Set whenever SSE2 is available, by compiler flag or by an x64 MSVC target, and selects the
// vector row blenders below.
#define TAVREL_TRANSITION_SSE2 1
#endif

namespace {

// The stripe width of the shutters (16) and curtains (24) on this screen;
// never 0, so a tiny ratio cannot divide by zero.
int stripeWidth(int base, int ratio1, int ratio2)
{
    // A zero ratio2 keeps the base width instead of dividing. Example: base 16, ratio 640 / 800
    // gives 12; a ratio that would give 0 gives 1.
    if (ratio2 == 0) return base;
    return std::max(1, base * ratio1 / ratio2);
}

void shutterCopies(int kind, int c, int d, int w, int h, int s, std::vector<EffectCopy>& out)
{
    // g is how far each stripe has opened, from 0 at c = 0 to s at c = d. Example: s = 16, c =
    // 250, d = 1000 gives 4.
    const int g = int(int64_t(s) * c / d);  // 64 bits: long transitions must not wrap
    switch (kind) {
    case EFFECT_SHUTTER_LEFT:
        // Only w / s whole stripes are listed, so columns past the last multiple of s get no copy.
        for (int i = 0; i < w / s; ++i) out.push_back({{i * s, 0, g, h}, {}, true, true});
        break;
    case EFFECT_SHUTTER_RIGHT:
        // Right-hand stripes open from their right side. Example: s = 16, g = 4, i = 1 gives x =
        // 11, width 4, covering columns 11..14.
        for (int i = 1; i <= w / s; ++i) out.push_back({{i * s - g - 1, 0, g, h}, {}, true, true});
        break;
    case EFFECT_SHUTTER_TOP:
        for (int i = 0; i < h / s; ++i) out.push_back({{0, i * s, w, g}, {}, true, true});
        break;
    default:
        for (int i = 1; i <= h / s; ++i) out.push_back({{0, i * s - g - 1, w, g}, {}, true, true});
        break;
    }
}

void curtainCopies(int kind, int c, int d, int w, int h, int s, std::vector<EffectCopy>& out)
{
    // Curtains reach 2s at the end, and stripe k is held back by s x s x k / length, so later
    // stripes open later. Example: s = 24, length 480, g = 24: stripe 10 has size 24 - 12 = 12.
    const int g = int(2 * int64_t(s) * c / d);
    const bool horizontal = kind == EFFECT_CURTAIN_LEFT || kind == EFFECT_CURTAIN_RIGHT;
    const int length = horizontal ? w : h;
    for (int k = 0; k <= length / s; ++k) {
        const int size = g - s * s * k / length;
        // Stripes whose turn has not come (negative size) are skipped; size 0 is still listed.
        if (size < 0) continue;
        switch (kind) {
        case EFFECT_CURTAIN_LEFT:
            out.push_back({{s * k, 0, size, h}, {}, true, true});
            break;
        case EFFECT_CURTAIN_RIGHT: {
            // Capping at s and placing the rectangle at w - s x k - capped keeps its right edge at
            // w - s x k.
            const int capped = std::min(s, size);
            out.push_back({{w - s * k - capped, 0, capped, h}, {}, true, true});
            break;
        }
        case EFFECT_CURTAIN_TOP:
            out.push_back({{0, s * k, w, size}, {}, true, true});
            break;
        default:
            out.push_back({{0, h - s * k - size, w, size}, {}, true, true});
            break;
        }
    }
}

void scrollCopies(int kind, int c, int d, int w, int h, std::vector<EffectCopy>& out)
{
    switch (kind) {
    case EFFECT_SCROLL_RIGHT: {
        // x is how far the scroll has moved, 0..w. Example: w = 640, c = 250, d = 1000 gives x =
        // 160, so the two copies are 480 and 160 pixels wide.
        const int x = int(int64_t(w) * c / d);
        out.push_back({{x, 0, w - x, h}, {0, 0, w - x, h}, false, false});
        out.push_back({{0, 0, x, h}, {w - x - 1, 0, x, h}, false, true});
        break;
    }
    case EFFECT_SCROLL_LEFT: {
        const int x = int(int64_t(w) * c / d);
        out.push_back({{0, 0, w - x, h}, {x, 0, w - x, h}, false, false});
        out.push_back({{w - x - 1, 0, x, h}, {0, 0, x, h}, false, true});
        break;
    }
    case EFFECT_SCROLL_DOWN: {
        const int y = int(int64_t(h) * c / d);
        out.push_back({{0, y, w, h - y}, {0, 0, w, h - y}, false, false});
        out.push_back({{0, 0, w, y}, {0, h - y - 1, w, y}, false, true});
        break;
    }
    default: {
        const int y = int(int64_t(h) * c / d);
        out.push_back({{0, 0, w, h - y}, {0, y, w, h - y}, false, false});
        out.push_back({{0, h - y - 1, w, y}, {0, 0, w, y}, false, true});
        break;
    }
    }
}

// The part of r inside `bounds`; w or h <= 0 when nothing is left.
Rect intersect(const Rect& r, const Rect& bounds)
{
    // Edges stay in int, and a non-overlap comes back with w or h <= 0 rather than zeroed, so
    // every caller tests <= 0.
    const int x1 = std::max(r.x, bounds.x);
    const int y1 = std::max(r.y, bounds.y);
    const int x2 = std::min(r.x + r.w, bounds.x + bounds.w);
    const int y2 = std::min(r.y + r.h, bounds.y + bounds.h);
    return Rect{x1, y1, x2 - x1, y2 - y1};
}

Rect boundsOf(const SurfaceView& s)
{
    return Rect{0, 0, s.width_px, s.height_px};
}

#ifdef TAVREL_TRANSITION_SSE2

// Four pixels of old and new mixed with two weights per 16-bit lane group:
// w_lo holds the weights of pixels 0 and 1 (each repeated over its four
// channels), w_hi those of pixels 2 and 3. The alpha byte is cleared.
inline __m128i mixFour(__m128i old4, __m128i new4, __m128i w_lo, __m128i w_hi)
{
    // Bytes are widened to 16-bit lanes so old x (255 - w) + new x w, at most 255 x 255 = 65025,
    // fits unsigned 16 bits; the shift by 8 then divides by 256.
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(old4, zero), _mm_sub_epi16(c255, w_lo)),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(new4, zero), w_lo)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(old4, zero), _mm_sub_epi16(c255, w_hi)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(new4, zero), w_hi)),
        8);
    // The packed values are at most 254, so packus does not saturate; the andnot clears each
    // pixel's alpha byte.
    return _mm_andnot_si128(_mm_set1_epi32(int(ALPHA_MASK)), _mm_packus_epi16(lo, hi));
}

void blendRowUniform(uint32_t* d, const uint32_t* o, const uint32_t* n, int width, uint32_t w)
{
    // One weight in every lane; four pixels per pass with unaligned loads, and the last width % 4
    // pixels go through maskBlendPixel.
    const __m128i weight = _mm_set1_epi16(short(w));
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i old4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
        const __m128i new4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), mixFour(old4, new4, weight, weight));
    }
    for (; i < width; ++i) d[i] = maskBlendPixel(o[i], n[i], w);
}

// Weights of four mask pixels, as 32-bit lanes 0..255.
inline __m128i maskWeights4(__m128i mask4, MaskBlendKind kind, __m128i value32)
{
    // Only the mask's low (blue) byte counts. value - m decides the weight: a hard mask gives 255
    // where it is positive and 0 elsewhere, a soft mask gives it held to 0..255.
    const __m128i m = _mm_and_si128(mask4, _mm_set1_epi32(0xFF));
    const __m128i diff = _mm_sub_epi32(value32, m);  // -255 .. 512
    const __m128i positive = _mm_cmpgt_epi32(diff, _mm_setzero_si128());
    if (kind == MASK_BLEND_HARD) return _mm_and_si128(positive, _mm_set1_epi32(255));
    const __m128i c255 = _mm_set1_epi32(255);
    const __m128i above = _mm_cmpgt_epi32(diff, c255);
    // The compare selects 255 or diff, the SSE2 form of min(diff, 255). Example: value 300 with m
    // = 20 gives 255, with m = 100 gives 200.
    const __m128i held = _mm_or_si128(_mm_and_si128(above, c255), _mm_andnot_si128(above, diff));
    return _mm_and_si128(positive, held);
}

// The mask row is read from column mask_x on, wrapping at its width.
void blendRowMasked(uint32_t* d, const uint32_t* o, const uint32_t* n, int width,
                    const uint32_t* mask_row, int mask_w, int mask_x, MaskBlendKind kind, int value)
{
    const __m128i value32 = _mm_set1_epi32(value);
    int i = 0;
    while (i < width) {
        // run stops at the mask's right edge, and after the first run mask_x restarts at 0, so the
        // mask tiles along the row. Example: mask_w 100, mask_x 90, width 30 gives runs of 10 and
        // 20.
        const int run = std::min(width - i, mask_w - mask_x);
        int j = 0;
        for (; j + 4 <= run; j += 4) {
            const __m128i m4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask_row + mask_x + j));
            const __m128i w32 = maskWeights4(m4, kind, value32);
            // Each weight over its pixel's four 16-bit channels.
            const __m128i w16 = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
            // Unpacking w16 with itself pairs pixels 0 and 1 in w_lo and 2 and 3 in w_hi, the
            // order in which mixFour unpacks the pixels.
            const __m128i w_lo = _mm_unpacklo_epi32(w16, w16);
            const __m128i w_hi = _mm_unpackhi_epi32(w16, w16);
            const __m128i old4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i + j));
            const __m128i new4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + j), mixFour(old4, new4, w_lo, w_hi));
        }
        // The under-four pixels left in a run take the scalar weight and blend.
        for (; j < run; ++j) {
            const uint32_t w = maskWeight(kind, value, int(mask_row[mask_x + j] & 0xFF));
            d[i + j] = maskBlendPixel(o[i + j], n[i + j], w);
        }
        i += run;
        mask_x = 0;
    }
}

#else

void blendRowUniform(uint32_t* d, const uint32_t* o, const uint32_t* n, int width, uint32_t w)
{
    for (int i = 0; i < width; ++i) d[i] = maskBlendPixel(o[i], n[i], w);
}

void blendRowMasked(uint32_t* d, const uint32_t* o, const uint32_t* n, int width,
                    const uint32_t* mask_row, int mask_w, int mask_x, MaskBlendKind kind, int value)
{
    for (int i = 0; i < width; ++i) {
        d[i] = maskBlendPixel(o[i], n[i], maskWeight(kind, value, int(mask_row[mask_x] & 0xFF)));
        // mask_x wraps at mask_w, the same tiling as the SSE2 path.
        if (++mask_x == mask_w) mask_x = 0;
    }
}

#endif

}  // namespace

bool isImplementedEffectKind(int kind)
{
    // Kinds outside both ranges are drawn by drawEffectStep as a crossfade.
    return (kind >= EFFECT_NONE && kind <= EFFECT_SOFT_MASK_FADE) ||
           (kind >= EFFECT_QUAKE_VERTICAL && kind <= EFFECT_QUAKE_RANDOM);
}

std::vector<EffectCopy> effectStepCopies(int kind, int counter_ms, int duration_ms, int screen_w,
                                         int screen_h, int ratio1, int ratio2)
{
    std::vector<EffectCopy> out;
    // A non-positive duration or screen size gives an empty list, and a negative counter counts as
    // 0; kinds outside the three stripe families also give an empty list.
    if (duration_ms <= 0 || screen_w <= 0 || screen_h <= 0) return out;
    const int c = std::max(0, counter_ms);
    if (kind >= EFFECT_SHUTTER_LEFT && kind <= EFFECT_SHUTTER_BOTTOM)
        shutterCopies(kind, c, duration_ms, screen_w, screen_h, stripeWidth(16, ratio1, ratio2), out);
    else if (kind >= EFFECT_CURTAIN_LEFT && kind <= EFFECT_CURTAIN_BOTTOM)
        curtainCopies(kind, c, duration_ms, screen_w, screen_h, stripeWidth(24, ratio1, ratio2), out);
    else if (kind >= EFFECT_SCROLL_RIGHT && kind <= EFFECT_SCROLL_UP)
        scrollCopies(kind, c, duration_ms, screen_w, screen_h, out);
    return out;
}

void drawEffect(const SurfaceView& dst, const Rect& dst_rect, const Rect* src_rect,
                const SurfaceView& src, const Rect& box)
{
    if (dst.empty() || src.empty()) return;
    // box bounds what may change on the screen, and the source corner moves with the cut so source
    // and destination stay aligned.
    Rect cut = intersect(dst_rect, box);
    if (cut.w <= 0 || cut.h <= 0) return;
    Rect from = cut;
    // Example: dst_rect {0, 5, 640, 480}, box and src_rect {0, 0, 640, 480}: cut starts at y 5
    // with height 475 and from starts at y 0.
    if (src_rect != nullptr) from = Rect{src_rect->x + cut.x - dst_rect.x, src_rect->y + cut.y - dst_rect.y, cut.w, cut.h};
    // Both rectangles are now the same size; cut them together to what both
    // surfaces hold.
    const Rect in_dst = intersect(cut, boundsOf(dst));
    const int dx1 = in_dst.x - cut.x, dy1 = in_dst.y - cut.y;
    Rect moved_from{from.x + dx1, from.y + dy1, in_dst.w, in_dst.h};
    const Rect in_src = intersect(moved_from, boundsOf(src));
    if (in_src.w <= 0 || in_src.h <= 0) return;
    // to_x, to_y move by whatever the source cut trimmed, so the copy stays aligned when the
    // source rectangle starts off the picture.
    const int to_x = in_dst.x + (in_src.x - moved_from.x);
    const int to_y = in_dst.y + (in_src.y - moved_from.y);
    // memmove tolerates overlap within each row copy, so dst and src may share memory.
    for (int y = 0; y < in_src.h; ++y)
        std::memmove(dst.row(to_y + y) + to_x, src.row(in_src.y + y) + in_src.x, size_t(in_src.w) * 4);
}

void alphaMaskBlend(const SurfaceView* mask, MaskBlendKind kind, int value, const Rect& clip,
                    const SurfaceView& src1, const SurfaceView& src2, const SurfaceView& dst)
{
    if (src1.empty() || src2.empty() || dst.empty()) return;
    // Cutting to dst, clip and both sources keeps every row pointer below inside all three
    // surfaces.
    Rect area = intersect(boundsOf(dst), clip);
    area = intersect(area, boundsOf(src1));
    area = intersect(area, boundsOf(src2));
    if (area.w <= 0 || area.h <= 0) return;
    // A uniform kind or a null or empty mask uses one weight for the whole area.
    const bool masked = kind != MASK_BLEND_UNIFORM && mask != nullptr && !mask->empty();
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* d = dst.row(y) + area.x;
        const uint32_t* o = src1.row(y) + area.x;
        const uint32_t* n = src2.row(y) + area.x;
        // The mask tiles the screen: row y % height, starting at column area.x % width.
        if (masked)
            blendRowMasked(d, o, n, area.w, mask->row(y % mask->height_px), mask->width_px,
                           area.x % mask->width_px, kind, value);
        else
            blendRowUniform(d, o, n, area.w, uint32_t(value) & 0xFFu);
    }
}

int mosaicBlockSize(int level)
{
    // Levels 0..5 give 160, 80, 40, 20, 10, 5; anything outside is clamped.
    return 160 >> std::clamp(level, 0, 5);
}

void generateMosaic(const SurfaceView& src, const SurfaceView& dst, int level)
{
    if (src.empty() || dst.empty()) return;
    const int w = std::min(src.width_px, dst.width_px);
    const int h = std::min(src.height_px, dst.height_px);
    const int b = mosaicBlockSize(level);
    // Blocks are laid out from the bottom row up, so a partial block lands at the top, and each
    // block takes the colour of its bottom-left pixel. Example: h = 200, b = 160 gives rows
    // 40..199 sampled from row 199, then 0..39 sampled from row 39.
    for (int bottom = h - 1; bottom >= 0; bottom -= b) {
        const int top = std::max(0, bottom - b + 1);
        const uint32_t* sample_row = src.row(bottom);
        for (int x = 0; x < w; x += b) {
            const int width = std::min(b, w - x);
            const uint32_t colour = sample_row[x];
            for (int y = top; y <= bottom; ++y) std::fill_n(dst.row(y) + x, width, colour);
        }
    }
}

int16_t quakeOffset(int amplitude, int counter_ms, int duration_ms, int ratio1, int ratio2)
{
    // A zero duration or ratio2 gives no shake instead of dividing by zero.
    if (duration_ms <= 0 || ratio2 == 0) return 0;
    const double pi = std::acos(-1.0);
    const double a = amplitude;
    const double c = counter_ms;
    const double d = duration_ms;
    // A sine that completes `amplitude` cycles over the duration, scaled by 12 x ratio1 / ratio2
    // (integer division) and amplitude, fading linearly to 0 as c reaches d. Example: amplitude 1,
    // ratio 1 / 1, c = d / 4 gives 1 x 12 x 3 / 4 = 9.
    const double value = std::sin(a * 2 * pi * c / d) * double(12 * ratio1 / ratio2) * a * (d - c) / d;
    // Held to the int range first: converting a larger double is undefined.
    const double held = std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX));
    return static_cast<int16_t>(static_cast<int>(held));
}

void fillRect(const SurfaceView& surface, const Rect& rect, uint32_t pixel)
{
    if (surface.empty()) return;
    const Rect r = intersect(rect, boundsOf(surface));
    // A rect off the surface leaves w or h <= 0, and then nothing is filled, since fill_n does
    // nothing for a count <= 0.
    for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(surface.row(y) + r.x, r.w, pixel);
}

void drawEffectStep(const EffectStep& step, const EffectSurfaces& s)
{
    const int c = step.counter_ms;
    const int d = step.duration_ms;
    // Zero duration, no effect or an instant change draws nothing here.
    if (d <= 0 || step.kind == EFFECT_NONE || step.kind == EFFECT_INSTANT) return;
    const int kind = isImplementedEffectKind(step.kind) ? step.kind : EFFECT_CROSSFADE;
    const int w = s.screen.width_px, h = s.screen.height_px;
    const Rect whole{0, 0, w, h};
    switch (kind) {
    case EFFECT_CROSSFADE:
        // The weight grows with c from 0 toward 256 over the duration.
        alphaMaskBlend(nullptr, MASK_BLEND_UNIFORM, int(int64_t(c) * 256 / d), step.box, s.old_picture,
                       s.new_picture, s.screen);
        break;
    case EFFECT_MASK_FADE:
        alphaMaskBlend(s.mask, MASK_BLEND_HARD, int(int64_t(c) * 256 / d), step.box, s.old_picture, s.new_picture,
                       s.screen);
        break;
    case EFFECT_SOFT_MASK_FADE:
        // value runs to 512 so that at c = d even a mask byte of 255 gives 512 - 255, held to full
        // weight.
        alphaMaskBlend(s.mask, MASK_BLEND_SOFT, int(int64_t(c) * 512 / d), step.box, s.old_picture, s.new_picture,
                       s.screen);
        break;
    case EFFECT_MOSAIC_OUT:
        // Levels fall from 5 toward 0 as c grows, so blocks grow from 5 to 160 pixels; at c = d
        // the level is -1 and mosaicBlockSize clamps it.
        generateMosaic(s.old_picture, s.screen, 5 - int(int64_t(c) * 6 / d));
        break;
    case EFFECT_MOSAIC_IN:
        generateMosaic(s.new_picture, s.screen, int(int64_t(c) * 6 / d));
        break;
    case EFFECT_QUAKE_VERTICAL: {
        // The screen inside box is cleared to opaque black first, so rows the shifted picture
        // leaves uncovered show black; the horizontal quake skips this clear.
        fillRect(s.screen, intersect(whole, step.box), 0xFF000000u);
        const int q = quakeOffset(step.amplitude, c, d, step.ratio1, step.ratio2);
        drawEffect(s.screen, Rect{0, q, w, h}, &whole, s.new_picture, step.box);
        break;
    }
    case EFFECT_QUAKE_HORIZONTAL: {
        const int q = quakeOffset(step.amplitude, c, d, step.ratio1, step.ratio2);
        drawEffect(s.screen, Rect{q, 0, w, h}, &whole, s.new_picture, step.box);
        break;
    }
    case EFFECT_QUAKE_RANDOM: {
        fillRect(s.screen, intersect(whole, step.box), 0xFF000000u);
        // Held to the screen: a larger shift shows nothing either, and a
        // huge amplitude must not overflow.
        auto shift = [&](int r, int limit) {
            // Example: amplitude 3, random_x 2, w 640 gives 12; amplitude 1000, random_x 5 would
            // give 10000 and is held to 640.
            return int(std::clamp<int64_t>(2 * int64_t(step.amplitude) * r, -limit, limit));
        };
        const int dx = shift(step.random_x, w), dy = shift(step.random_y, h);
        drawEffect(s.screen, Rect{dx, dy, w, h}, &whole, s.new_picture, step.box);
        break;
    }
    default:
        // The copies are drawn in list order, so a later copy overwrites an earlier one where they
        // meet.
        for (const EffectCopy& copy : effectStepCopies(kind, c, d, w, h, step.ratio1, step.ratio2))
            drawEffect(s.screen, copy.dst, copy.same_rect ? nullptr : &copy.src,
                       copy.from_new ? s.new_picture : s.old_picture, step.box);
        break;
    }
}
