/*
 * Produces the member formats that Decoders.h reads back. BitWriter packs bits most significant
 * first. encodeLZSS mirrors the decoder's 256-byte window and picks the longest match greedily at
 * each position. encodeNBZ prefixes a big-endian size to a bzip2 stream. encodeSPB writes width
 * and height, then codes each colour plane in a snake-shaped scan as groups of four samples.
 */
#include "archive/Encoders.h"

#include "archive/Decoders.h"

#include <bzlib.h>

#include <algorithm>
#include <stdexcept>

void BitWriter::put(unsigned value, int bits)
{
    // For example, put(5, 3) appends the bits 1, 0, 1; a byte is flushed each time eight bits have
    // collected.
    for (int i = bits - 1; i >= 0; --i) {
        current_ = (current_ << 1) | ((value >> i) & 1);
        if (++used_ == 8) {
            bytes_.push_back(static_cast<unsigned char>(current_));
            current_ = 0;
            used_ = 0;
        }
    }
}

std::vector<unsigned char> BitWriter::finish()
{
    // Zero bits fill the last byte. bytes_ is moved out, leaving it valid but unspecified, so
    // finish is meant to be called once.
    if (used_ > 0) put(0, 8 - used_);
    return std::move(bytes_);
}

namespace {

// The 4-bit field holds 0-15, so a copy runs 2 to 17 bytes.
constexpr int LZSS_MAX_COPY = 17;  // 4-bit count + 2

// The longest copy from window position q that reproduces data[0..]. The
// decoder writes each copied byte into the window before reading the next,
// so positions the copy has already written hold the bytes it just emitted.
int matchLength(const unsigned char* window, const bool* valid, unsigned r, unsigned q, const unsigned char* data,
                int limit)
{
    int length = 0;
    for (int j = 0; j < limit; ++j) {
        unsigned p = (q + j) & 0xff;
        // written counts how far p lies past the write position r. When it is below j, this copy
        // has already overwritten p. For example, with r=10, q=8 and j=2, p=10 and written=0, so
        // the byte is data[0]; this lets a copy repeat a short pattern.
        unsigned written = (p - r) & 0xff;
        unsigned char byte;
        if (written < static_cast<unsigned>(j))
            byte = data[written];
        else if (valid[p])
            byte = window[p];
        else
            break;
        if (byte != data[j]) break;
        ++length;
    }
    return length;
}

// Records the emitted bytes in the window and marks them valid, advancing r modulo 256, exactly as
// the decoder writes them.
void putLzss(BitWriter& out, unsigned char* window, bool* valid, unsigned& r, const unsigned char* data, int count)
{
    for (int j = 0; j < count; ++j) {
        window[r] = data[j];
        valid[r] = true;
        r = (r + 1) & 0xff;
    }
}

}  // namespace

std::vector<unsigned char> encodeLZSS(const unsigned char* data, size_t size)
{
    unsigned char window[LZSS_WINDOW_SIZE] = {};
    bool valid[LZSS_WINDOW_SIZE] = {};
    // Positions 0-238 start valid and zero, matching the decoder's zeroed window.
    std::fill(valid, valid + LZSS_WINDOW_START, true);
    unsigned r = LZSS_WINDOW_START;
    BitWriter out;
    size_t i = 0;
    while (i < size) {
        int limit = static_cast<int>(std::min<size_t>(LZSS_MAX_COPY, size - i));
        int best = 0;
        unsigned best_q = 0;
        // Every window position is tried, and the search stops once a full-length match is found.
        // Because the test is a strict ">", ties keep the lowest q.
        for (unsigned q = 0; q < LZSS_WINDOW_SIZE && best < limit; ++q) {
            if (!valid[q] || window[q] != data[i]) continue;
            int length = matchLength(window, valid, r, q, data + i, limit);
            if (length > best) {
                best = length;
                best_q = q;
            }
        }
        // A copy costs 13 bits: a 0 flag, an 8-bit position and the length minus 2. A literal
        // costs 9 bits: a 1 flag and the byte. A one-byte match cannot be coded, so it becomes a
        // literal.
        if (best >= 2) {
            out.put(0, 1);
            out.put(best_q, 8);
            out.put(static_cast<unsigned>(best - 2), 4);
        } else {
            best = 1;
            out.put(1, 1);
            out.put(data[i], 8);
        }
        putLzss(out, window, valid, r, data + i, best);
        i += static_cast<size_t>(best);
    }
    return out.finish();
}

std::vector<unsigned char> encodeNBZ(const unsigned char* data, size_t size)
{
    if (size > 0xffffffffu) throw std::length_error("NBZ members hold at most 4 GiB");
    // The capacity is the input size plus 1% plus 600 bytes, the output bound bzlib documents,
    // plus the 4-byte header.
    std::vector<unsigned char> out(4 + size + size / 100 + 600);
    out[0] = static_cast<unsigned char>(size >> 24);
    out[1] = static_cast<unsigned char>(size >> 16);
    out[2] = static_cast<unsigned char>(size >> 8);
    out[3] = static_cast<unsigned char>(size);
    // compressed passes in the capacity and comes back holding the compressed size.
    unsigned int compressed = static_cast<unsigned int>(out.size() - 4);
    int status = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data() + 4), &compressed,
                                          const_cast<char*>(reinterpret_cast<const char*>(data)),
                                          static_cast<unsigned int>(size), 9, 0, 0);
    if (status != BZ_OK) throw std::runtime_error("bzip2 compression failed");
    out.resize(4 + compressed);
    return out;
}

namespace {

// Smallest bit width m (1-7) whose code reaches delta, 8 for a literal.
int spbWidth(int delta)
{
    // m bits reach positive deltas 1 to 2^(m-1) and non-positive ones down to -(2^(m-1)-1). For
    // m=3 that is 1..4 and -3..0, coded as 1, 3, 5, 7 and 0, 2, 4, 6.
    for (int m = 1; m <= 7; ++m) {
        int reach = 1 << (m - 1);
        if ((delta > 0 && delta <= reach) || (delta <= 0 && -delta < reach)) return m;
    }
    return 8;
}

void encodeSpbPlane(BitWriter& out, const std::vector<unsigned char>& samples)
{
    // The first sample is written raw; c then tracks the last sample coded.
    unsigned c = samples[0];
    out.put(c, 8);
    for (size_t n = 1; n < samples.size(); n += 4) {
        unsigned char group[4];
        // The final group is filled by repeating the last sample.
        for (size_t j = 0; j < 4; ++j) group[j] = samples[std::min(n + j, samples.size() - 1)];
        // A group equal to the previous sample costs only the 3-bit code 0.
        if (std::all_of(group, group + 4, [c](unsigned char s) { return s == c; })) {
            out.put(0, 3);
            continue;
        }
        int deltas[4];
        int m = 1;
        unsigned previous = c;
        for (int j = 0; j < 4; ++j) {
            // Deltas wrap into -128..127; for example, 250 after 5 gives 245, which becomes -11.
            deltas[j] = static_cast<signed char>(static_cast<unsigned char>(group[j] - previous));
            m = std::max(m, spbWidth(deltas[j]));
            previous = group[j];
        }
        // The 3-bit header uses 7 followed by one bit for widths 1 and 2, and m-2 (1 to 6) for
        // widths 3 to 8. Width 8 means raw bytes, and 0 stays reserved for unchanged groups.
        if (m <= 2) {
            out.put(7, 3);
            out.put(static_cast<unsigned>(m - 1), 1);
        } else {
            out.put(static_cast<unsigned>(m - 2), 3);
        }
        for (int j = 0; j < 4; ++j) {
            if (m == 8)
                out.put(group[j], 8);
            else
                out.put(deltas[j] > 0 ? static_cast<unsigned>(((deltas[j] - 1) << 1) | 1)
                                      : static_cast<unsigned>(-deltas[j] << 1),
                        m);
        }
        c = group[3];
    }
}

}  // namespace

std::vector<unsigned char> encodeSPB(unsigned width, unsigned height, const unsigned char* pixels)
{
    if (width > 0xffff || height > 0xffff) throw std::length_error("SPB pictures are at most 65535 pixels wide and high");
    BitWriter out;
    for (unsigned value : {width >> 8, width, height >> 8, height}) out.put(value & 0xff, 8);
    size_t count = static_cast<size_t>(width) * height;
    // At least one sample exists, so samples[0] can be read even for an empty picture.
    std::vector<unsigned char> samples(std::max<size_t>(count, 1), 0);
    for (int plane = 0; plane < 3; ++plane) {
        for (unsigned y = 0; y < height; ++y) {
            const unsigned char* row = pixels + static_cast<size_t>(y) * width * 3;
            for (unsigned x = 0; x < width; ++x) {
                // Odd rows are read right to left, so consecutive samples stay neighbours across
                // row ends.
                unsigned source_x = (y % 2 == 0) ? x : width - 1 - x;
                samples[static_cast<size_t>(y) * width + x] = row[static_cast<size_t>(source_x) * 3 + plane];
            }
        }
        encodeSpbPlane(out, samples);
    }
    return out.finish();
}
