#include "graphics/BlendRows.h"

#include "graphics/PixelOps.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVREL_BLEND_SSE2 1
#endif

namespace {

void blendRowScalar(uint32_t* d, const uint32_t* s, int w, uint32_t alpha)
{
    for (int i = 0; i < w; ++i) d[i] = blendNormalPixel(d[i], s[i], alpha);
}

void copyRowOpaqueScalar(uint32_t* d, const uint32_t* s, int w)
{
    for (int i = 0; i < w; ++i) d[i] = s[i] | ALPHA_MASK;
}

#ifdef TAVREL_BLEND_SSE2

// Two pixels widened to 16 bits per channel: (d * (255 - k) + s * k) >> 8 per
// channel, the same value the packed red-blue/green formula gives, because no
// channel's sum exceeds 16 bits.
// At full opacity the weight is the source alpha itself.
template <bool FULL>
__m128i mixTwo(__m128i d16, __m128i s16, __m128i alpha16)
{
    __m128i sa = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    sa = _mm_shufflehi_epi16(sa, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i k = FULL ? sa : _mm_srli_epi16(_mm_mullo_epi16(sa, alpha16), 8);
    const __m128i inv_k = _mm_sub_epi16(_mm_set1_epi16(255), k);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d16, inv_k), _mm_mullo_epi16(s16, k));
    return _mm_srli_epi16(sum, 8);
}

// Four pixels: all transparent leave the target, all opaque at full opacity
// are stored as they are, anything else is mixed and then merged per pixel.
template <bool FULL>
inline void blendFour(uint32_t* d, __m128i src, __m128i alpha16)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(int(ALPHA_MASK));
    const __m128i sa = _mm_and_si128(src, alpha_mask);
    const __m128i transparent = _mm_cmpeq_epi32(sa, zero);
    if (_mm_movemask_epi8(transparent) == 0xFFFF) return;
    const __m128i opaque = FULL ? _mm_cmpeq_epi32(sa, alpha_mask) : zero;
    if (FULL && _mm_movemask_epi8(opaque) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), src);
        return;
    }
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = mixTwo<FULL>(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(src, zero), alpha16);
    const __m128i hi = mixTwo<FULL>(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(src, zero), alpha16);
    __m128i mixed = _mm_andnot_si128(alpha_mask, _mm_packus_epi16(lo, hi));
    if (FULL) mixed = _mm_or_si128(_mm_and_si128(opaque, src), _mm_andnot_si128(opaque, mixed));
    mixed = _mm_or_si128(_mm_and_si128(transparent, dst), _mm_andnot_si128(transparent, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), mixed);
}

template <bool FULL>
void blendRowSse2(uint32_t* d, const uint32_t* s, int w, uint32_t alpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(int(ALPHA_MASK));
    const __m128i alpha16 = _mm_set1_epi16(short(alpha));
    int i = 0;
    // Eight at a time first: large transparent and opaque areas are the
    // common case of sprites and cost one test per eight pixels.
    for (; i + 8 <= w; i += 8) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
        const __m128i any = _mm_and_si128(_mm_or_si128(s0, s1), alpha_mask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xFFFF) continue;
        if (FULL) {
            const __m128i all = _mm_and_si128(_mm_and_si128(s0, s1), alpha_mask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(all, alpha_mask)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), s0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), s1);
                continue;
            }
        }
        blendFour<FULL>(d + i, s0, alpha16);
        blendFour<FULL>(d + i + 4, s1, alpha16);
    }
    for (; i + 4 <= w; i += 4)
        blendFour<FULL>(d + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), alpha16);
    blendRowScalar(d + i, s + i, w - i, alpha);
}

// Backgrounds are copied whole at every full refresh: four pixels per step.
void copyRowOpaqueSse2(uint32_t* d, const uint32_t* s, int w)
{
    const __m128i alpha_mask = _mm_set1_epi32(int(ALPHA_MASK));
    int i = 0;
    for (; i + 4 <= w; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(src, alpha_mask));
    }
    copyRowOpaqueScalar(d + i, s + i, w - i);
}

#endif

}  // namespace

void blendRowNormal(uint32_t* d, const uint32_t* s, int width_px, uint32_t alpha)
{
#ifdef TAVREL_BLEND_SSE2
    if (alpha == 256)
        blendRowSse2<true>(d, s, width_px, alpha);
    else
        blendRowSse2<false>(d, s, width_px, alpha);
#else
    blendRowScalar(d, s, width_px, alpha);
#endif
}

void copyRowOpaque(uint32_t* d, const uint32_t* s, int width_px)
{
#ifdef TAVREL_BLEND_SSE2
    copyRowOpaqueSse2(d, s, width_px);
#else
    copyRowOpaqueScalar(d, s, width_px);
#endif
}
