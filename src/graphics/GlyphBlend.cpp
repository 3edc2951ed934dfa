#include "graphics/GlyphBlend.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVREL_GLYPH_SSE2 1
#endif

namespace {

#ifdef TAVREL_GLYPH_SSE2

// Four pixels in 32-bit lanes. Every product fits 16 bits (both factors
// are bytes), so the 16-bit multiply serves. The division goes through
// single precision: q = x / oa is at most 255 (the formula never yields
// more), a non-integer q lies at least 1/255 below the next integer, and
// the reciprocal, the product and the added 1/1024 together move it by
// less than 2^-9, so truncating the sum gives q exactly.
class CoverFour {
public:
    explicit CoverFour(const Rgb& color)
        : red_(_mm_set1_epi32(color.r)), green_(_mm_set1_epi32(color.g)), blue_(_mm_set1_epi32(color.b))
    {
    }

    __m128i over(__m128i d, __m128i c) const
    {
        const __m128i da = _mm_srli_epi32(d, 24);
        const __m128i ic = _mm_sub_epi32(k255_, c);
        const __m128i w = _mm_srli_epi32(_mm_mullo_epi16(ic, da), 8);
        const __m128i oa = _mm_sub_epi32(k255_, _mm_srli_epi32(_mm_mullo_epi16(ic, _mm_sub_epi32(k255_, da)), 8));
        const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(oa));
        __m128i out = _mm_slli_epi32(oa, 24);
        out = _mm_or_si128(out, _mm_slli_epi32(channel(d, 16, red_, c, w, inverse), 16));
        out = _mm_or_si128(out, _mm_slli_epi32(channel(d, 8, green_, c, w, inverse), 8));
        out = _mm_or_si128(out, channel(d, 0, blue_, c, w, inverse));
        const __m128i keep = _mm_cmpeq_epi32(c, _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
    }

private:
    __m128i channel(__m128i d, int shift, __m128i colour, __m128i c, __m128i w, __m128 inverse) const
    {
        const __m128i old = _mm_and_si128(_mm_srl_epi32(d, _mm_cvtsi32_si128(shift)), k255_);
        const __m128i x = _mm_add_epi32(_mm_mullo_epi16(old, w), _mm_mullo_epi16(colour, c));
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(x), inverse), _mm_set1_ps(1.0f / 1024)));
    }

    const __m128i k255_ = _mm_set1_epi32(255);
    __m128i red_, green_, blue_;
};

int coverOverRowSse2(uint32_t* d, const uint8_t* coverage, int count, const Rgb& color)
{
    const CoverFour cover(color);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, coverage + i, 4);
        if (four == 0) continue;  // the blank margins of a glyph
        const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero), zero);
        __m128i* at = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(at, cover.over(_mm_loadu_si128(at), c));
    }
    return i;
}

#endif

}  // namespace

void coverOverRow(uint32_t* d, const uint8_t* coverage, int count, const Rgb& color)
{
    int i = 0;
#ifdef TAVREL_GLYPH_SSE2
    i = coverOverRowSse2(d, coverage, count, color);
#endif
    for (; i < count; ++i)
        if (coverage[i] != 0) d[i] = coverOverPixel(d[i], coverage[i], color);
}
