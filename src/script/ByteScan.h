#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Looking for byte values in many bytes at once, for the pass over a whole
// script (tens of megabytes) that loading makes. SSE2 where the compiler
// has it (every x86-64), plain loops elsewhere; both give the same answers
// (the plain ones are kept callable so that tests can hold them to it).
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

// The bytes of a label name among the 16 at p (ASCII letters, digits and
// "_"): bit i set where byte i is one. `lower` gets the 16 bytes with the
// letters in lower case, the other bytes as they are.
inline uint32_t nameBytes16Portable(const unsigned char* p, unsigned char* lower)
{
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) {
        const unsigned char c = p[i];
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        const bool name = letter || (c >= '0' && c <= '9') || c == '_';
        mask |= uint32_t(name) << i;
        lower[i] = letter ? static_cast<unsigned char>(c | 0x20) : c;
    }
    return mask;
}

inline uint32_t nameBytes16(const unsigned char* p, unsigned char* lower)
{
#if defined(__SSE2__)
    // x lies in [lo, lo + n] when max(x - lo, n) == n, unsigned.
    const auto within = [](__m128i x, char lo, char n) {
        const __m128i top = _mm_set1_epi8(n);
        return _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(x, _mm_set1_epi8(lo)), top), top);
    };
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i letter = within(_mm_or_si128(bytes, case_bit), 'a', 25);
    const __m128i name = _mm_or_si128(_mm_or_si128(letter, within(bytes, '0', 9)),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lower), _mm_or_si128(bytes, _mm_and_si128(letter, case_bit)));
    return static_cast<uint32_t>(_mm_movemask_epi8(name));
#else
    return nameBytes16Portable(p, lower);
#endif
}

// 64 bytes loaded once and asked about several values: where a value is,
// whether it is there at all, and how many times, each with no more work
// than the answer needs.
class Run64 {
public:
#if defined(__SSE2__)
    explicit Run64(const unsigned char* p)
        : block_{_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))}
    {
    }
    // Bit i set where byte i is `value`.
    uint64_t mask(unsigned char value) const
    {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
        const auto bits = [&](int i) {
            return uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block_[i], wanted)))) << (16 * i);
        };
        return bits(0) | bits(1) | bits(2) | bits(3);
    }
    bool any(unsigned char value) const
    {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block_[0], wanted), _mm_cmpeq_epi8(block_[1], wanted)),
                                           _mm_or_si128(_mm_cmpeq_epi8(block_[2], wanted), _mm_cmpeq_epi8(block_[3], wanted)));
        return _mm_movemask_epi8(found) != 0;
    }
    unsigned count(unsigned char value) const
    {
        // Each lane counts down by one per match (at most four), then the
        // lanes are summed.
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
        const __m128i zero = _mm_setzero_si128();
        __m128i lanes = _mm_sub_epi8(zero, _mm_cmpeq_epi8(block_[0], wanted));
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block_[1], wanted));
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block_[2], wanted));
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block_[3], wanted));
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        return static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    }

private:
    __m128i block_[4];
#else
    explicit Run64(const unsigned char* p) : p_(p) {}
    uint64_t mask(unsigned char value) const { return matchMask64Portable(p_, value); }
    bool any(unsigned char value) const { return mask(value) != 0; }
    unsigned count(unsigned char value) const { return popcount64Portable(mask(value)); }

private:
    const unsigned char* p_;
#endif
};

}  // namespace byte_scan
