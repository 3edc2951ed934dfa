/*
 * Adds float samples into a device buffer of any supported integer or float layout. Each existing
 * sample is loaded byte by byte in its byte order, the scaled source sample is added, and the
 * clipped sum is stored back. Integer samples go through IntegerFormat, which maps unsigned
 * formats onto signed values so that one clamp serves every width.
 */
#include "movie/AudioMix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace movie {
namespace {

// The sample's bits as an unsigned integer of `bytes` bytes.
uint32_t loadBits(const uint8_t* p, int bytes, bool big_endian)
{
    uint32_t bits = 0;
    for (int i = 0; i < bytes; ++i) {
        // Example: with 2 bytes big-endian, p[0] goes to shift 8 and p[1] to shift 0.
        const int shift = big_endian ? 8 * (bytes - 1 - i) : 8 * i;
        bits |= uint32_t(p[i]) << shift;
    }
    return bits;
}

void storeBits(uint8_t* p, int bytes, bool big_endian, uint32_t bits)
{
    for (int i = 0; i < bytes; ++i) {
        const int shift = big_endian ? 8 * (bytes - 1 - i) : 8 * i;
        p[i] = static_cast<uint8_t>(bits >> shift);
    }
}

// Integer samples are handled as signed values in 64 bits: unsigned
// formats are offset by half their range.
struct IntegerFormat {
    int bytes;
    bool is_signed;
    bool big_endian;

    // The top of the signed range: for 2 bytes, 32767, with the range running from -32768 to
    // 32767.
    int64_t limit() const { return (int64_t(1) << (8 * bytes - 1)) - 1; }
    int64_t load(const uint8_t* p) const
    {
        const uint32_t bits = loadBits(p, bytes, big_endian);
        const int64_t offset = int64_t(1) << (8 * bytes - 1);
        // Unsigned 8-bit 0x80 loads as 0, and 0x00 loads as -128.
        if (!is_signed) return int64_t(bits) - offset;
        const int64_t value = int64_t(bits);
        // Sign extension by hand: 16-bit 0xFFFF is 65535, which is at least 32768, so it loads as
        // -1.
        return value >= offset ? value - 2 * offset : value;
    }
    void store(uint8_t* p, int64_t value) const
    {
        const int64_t offset = int64_t(1) << (8 * bytes - 1);
        const int64_t bits = is_signed ? value : value + offset;
        // The cast keeps the low bits, which for a negative signed value is its two's-complement
        // pattern.
        storeBits(p, bytes, big_endian, static_cast<uint32_t>(bits));
    }
};

void mixIntegers(const float* src, size_t count, uint8_t* dst, const IntegerFormat& f, float gain)
{
    const int64_t limit = f.limit();
    const double scale = double(gain) * double(limit);
    for (size_t i = 0; i < count; ++i, dst += f.bytes) {
        const double added = std::nearbyint(double(src[i]) * scale);
        // Example at 16 bits, gain 1: a source of 0.5 adds nearbyint(16383.5) = 16384, and a sum
        // of 40000 is stored as 32767.
        const double sum = double(f.load(dst)) + std::clamp(added, double(-limit - 1), double(limit));
        f.store(dst, static_cast<int64_t>(std::clamp(sum, double(-limit - 1), double(limit))));
    }
}

void mixFloats(const float* src, size_t count, uint8_t* dst, bool big_endian, float gain)
{
    for (size_t i = 0; i < count; ++i, dst += 4) {
        float value;
        uint32_t bits = loadBits(dst, 4, big_endian);
        std::memcpy(&value, &bits, 4);
        value = std::clamp(value + src[i] * gain, -1.0f, 1.0f);
        std::memcpy(&bits, &value, 4);
        storeBits(dst, 4, big_endian, bits);
    }
}

}  // namespace

int bytesPerSample(int format)
{
    const int bits = format & AUDIO_SIZE_MASK;
    // Floats are accepted only as signed 32-bit.
    if (format & AUDIO_FLOAT_BIT) return bits == 32 && (format & AUDIO_SIGNED_BIT) ? 4 : 0;
    return bits == 8 || bits == 16 || bits == 32 ? bits / 8 : 0;
}

float volumeGain(int volume)
{
    volume = std::clamp(volume, 0, 100);
    // Integer division truncates: volume 50 gives 64/128 = 0.5, volume 1 gives 1/128, and volume
    // 100 gives exactly 1.
    return float(volume * 128 / 100) / 128.0f;
}

void mixSamples(const float* src, size_t count, uint8_t* dst, int format, float gain)
{
    const int bytes = bytesPerSample(format);
    // At zero gain nothing is added, so the buffer stays exactly as it was.
    if (bytes == 0 || gain <= 0) return;
    // 8-bit samples have no byte order; the big-endian bit means nothing there.
    const bool big_endian = bytes > 1 && (format & AUDIO_BIG_ENDIAN_BIT) != 0;
    if (format & AUDIO_FLOAT_BIT) {
        mixFloats(src, count, dst, big_endian, gain);
        return;
    }
    mixIntegers(src, count, dst, IntegerFormat{bytes, (format & AUDIO_SIGNED_BIT) != 0, big_endian}, gain);
}

}  // namespace movie
