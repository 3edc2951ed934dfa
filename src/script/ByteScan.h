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

// Bit i set where p[i] == first, and where p[i] == second, for the 64
// bytes at p: the bytes are loaded once.
struct Masks2 {
    uint64_t first, second;
};
inline Masks2 matchMasks64(const unsigned char* p, unsigned char first, unsigned char second)
{
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(static_cast<char>(first));
    const __m128i b = _mm_set1_epi8(static_cast<char>(second));
    // Written out: the compiler keeps a loop of four, with shifts by a
    // counter.
    const __m128i block0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i block1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i block2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i block3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const auto mask = [](__m128i block, __m128i value, int shift) {
        return uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, value)))) << shift;
    };
    return {mask(block0, a, 0) | mask(block1, a, 16) | mask(block2, a, 32) | mask(block3, a, 48),
            mask(block0, b, 0) | mask(block1, b, 16) | mask(block2, b, 32) | mask(block3, b, 48)};
#else
    return {matchMask64Portable(p, first), matchMask64Portable(p, second)};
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

}  // namespace byte_scan
