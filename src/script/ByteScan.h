#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Looking for one byte value in many bytes at once, for the passes over a
// whole script (tens of megabytes) that loading makes. SSE2 where the
// compiler has it (every x86-64), plain loops elsewhere; both give the
// same answers.
namespace byte_scan {

// Bit i set where p[i] == value, for the 64 bytes at p.
inline uint64_t matchMask64Portable(const unsigned char* p, unsigned char value)
{
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(p[i] == value) << i;
    return mask;
}

inline uint64_t matchMask64(const unsigned char* p, unsigned char value)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        mask |= static_cast<uint64_t>(bits) << (16 * i);
    }
    return mask;
#else
    return matchMask64Portable(p, value);
#endif
}

// Bit i set where p[i] == value, for the 16 bytes at p.
inline uint32_t matchMask16Portable(const unsigned char* p, unsigned char value)
{
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(p[i] == value) << i;
    return mask;
}

inline uint32_t matchMask16(const unsigned char* p, unsigned char value)
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(value)))));
#else
    return matchMask16Portable(p, value);
#endif
}

// matchMask64 for two values at once: the 64 bytes are loaded once.
struct Masks2 {
    uint64_t first, second;
};
inline Masks2 matchMasks64(const unsigned char* p, unsigned char first, unsigned char second)
{
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(static_cast<char>(first));
    const __m128i b = _mm_set1_epi8(static_cast<char>(second));
    Masks2 masks{0, 0};
    for (int i = 0; i < 4; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const int shift = 16 * i;
        masks.first |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, a)))) << shift;
        masks.second |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, b)))) << shift;
    }
    return masks;
#else
    return {matchMask64Portable(p, first), matchMask64Portable(p, second)};
#endif
}

// matchMask64 for three values at once.
struct Masks3 {
    uint64_t first, second, third;
};
inline Masks3 matchMasks64(const unsigned char* p, unsigned char first, unsigned char second, unsigned char third)
{
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(static_cast<char>(first));
    const __m128i b = _mm_set1_epi8(static_cast<char>(second));
    const __m128i c = _mm_set1_epi8(static_cast<char>(third));
    Masks3 masks{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const int shift = 16 * i;
        masks.first |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, a)))) << shift;
        masks.second |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, b)))) << shift;
        masks.third |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, c)))) << shift;
    }
    return masks;
#else
    return {matchMask64Portable(p, first), matchMask64Portable(p, second), matchMask64Portable(p, third)};
#endif
}

// How many bits of x are set. Without the processor's instruction in the
// build, the compiler's builtin is a library call: this takes a dozen
// plain operations instead.
inline unsigned popcount64Portable(uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

inline unsigned popcount64(uint64_t x)
{
#if defined(__POPCNT__)
    return static_cast<unsigned>(__builtin_popcountll(x));
#else
    return popcount64Portable(x);
#endif
}

// How many of the `count` bytes at p are `value`.
inline size_t countByte(const unsigned char* p, size_t count, unsigned char value)
{
    size_t total = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    const __m128i zero = _mm_setzero_si128();
    while (count - i >= 16) {
        // Per-lane counters of one byte each: add up at most 255 blocks
        // before they are summed.
        __m128i lanes = _mm_setzero_si128();
        const size_t blocks = (count - i) / 16 < 255 ? (count - i) / 16 : 255;
        for (size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        total += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < count; ++i) total += p[i] == value;
    return total;
}

}  // namespace byte_scan
