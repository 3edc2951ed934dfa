#include "archive/Decoders.h"

#include "archive/BaseReader.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint64_t MIB = 1024 * 1024;

void putLittle16(unsigned char* p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void putLittle32(unsigned char* p, uint32_t value)
{
    putLittle16(p, value & 0xffff);
    putLittle16(p + 2, value >> 16);
}

void writeBmpHeader(unsigned char* out, unsigned width, unsigned height, uint32_t total)
{
    std::memset(out, 0, BMP_HEADER_SIZE);
    out[0] = 'B';
    out[1] = 'M';
    putLittle32(out + 2, total);
    putLittle32(out + 10, BMP_HEADER_SIZE);
    putLittle32(out + 14, 40);
    putLittle32(out + 18, width);
    putLittle32(out + 22, height);
    putLittle16(out + 26, 1);
    putLittle16(out + 28, 24);
    putLittle32(out + 34, total - static_cast<uint32_t>(BMP_HEADER_SIZE));
}

// The next sample after `c` from a delta of m bits (m < 8), or a new
// value when m is 8. Written without branches: the sign bit of a delta is
// as good as random, and a mispredicted branch per sample costs more than
// the arithmetic.
inline int nextSpbSample(int c, int m, int k)
{
    // An odd k adds (k >> 1) + 1, an even one subtracts k >> 1:
    // c - (k >> 1) + k gives the first, c - (k >> 1) the second.
    const int delta_sum = (c - (k >> 1) + (k & -(k & 1))) & 0xff;
    return m == 8 ? k : delta_sum;
}

// The most bits one group takes: a 3-bit kind, a 1-bit width extension and
// four 8-bit samples.
constexpr int SPB_GROUP_BITS = 3 + 1 + 4 * 8;

// Sample width by group kind; kind 0 is a run (width 0: four unchanged
// samples), kind 7 takes one more bit that adds to its width.
constexpr int SPB_SAMPLE_BITS[8] = {0, 3, 4, 5, 6, 7, 8, 1};

// Decodes the groups whose bits are all in the reader's accumulator, while
// fewer than `count` samples are out. Returns the new sample count; the
// last sample is in *c.
size_t decodeSpbGroups(BitReader& bits, int* c, unsigned char* samples, size_t n, size_t count)
{
    BitReader::Window window = bits.window();
    int sample = *c;
    while (window.available >= SPB_GROUP_BITS && n < count) {
        const unsigned t = window.take(3);
        const int m = SPB_SAMPLE_BITS[t] + static_cast<int>(window.take(t == 7 ? 1 : 0));
        for (int j = 0; j < 4; ++j) {
            sample = nextSpbSample(sample, m, static_cast<int>(window.take(m)));
            samples[n++] = static_cast<unsigned char>(sample);
        }
    }
    bits.commit(window);
    *c = sample;
    return n;
}

// One colour plane as a run of samples in serpentine order. Returns how many
// samples were decoded (fewer than `count` when the input ends). Writes up
// to three samples past `count`: the last group always yields four. Groups
// are read with one check each while the input lasts; the groups near its
// end go through getbit(), which stops at the exact bit where it runs out.
size_t decodeSpbPlane(BitReader& bits, ByteInput& in, unsigned char* samples, size_t count)
{
    int c = bits.getbit(in, 8);
    if (c < 0) return 0;
    samples[0] = static_cast<unsigned char>(c);
    size_t n = 1;
    while (n < count) {
        if (bits.ensure(in, SPB_GROUP_BITS)) {
            n = decodeSpbGroups(bits, &c, samples, n, count);
            continue;
        }
        int t = bits.getbit(in, 3);
        if (t < 0) return n;
        if (t == 0) {
            std::memset(samples + n, c, 4);
            n += 4;
            continue;
        }
        int m;
        if (t == 7) {
            int extra = bits.getbit(in, 1);
            if (extra < 0) return n;
            m = extra + 1;
        } else {
            m = t + 2;
        }
        for (int j = 0; j < 4; ++j) {
            int k = bits.getbit(in, m);
            if (k < 0) return n;
            c = nextSpbSample(c, m, k);
            samples[n++] = static_cast<unsigned char>(c);
        }
    }
    return std::min(n, count);
}

// Scatters a plane into byte `plane` of each pixel: rows top to bottom, even
// rows left to right, odd rows right to left; the BMP stores rows bottom-up.
void placeSpbPlane(const unsigned char* samples, unsigned width, unsigned height, int plane, unsigned char* pixels,
                   size_t stride)
{
    for (unsigned y = 0; y < height; ++y) {
        unsigned char* row = pixels + static_cast<size_t>(height - 1 - y) * stride;
        const unsigned char* src = samples + static_cast<size_t>(y) * width;
        if (y % 2 == 0) {
            for (unsigned x = 0; x < width; ++x) row[static_cast<size_t>(x) * 3 + plane] = src[x];
        } else {
            for (unsigned x = 0; x < width; ++x) row[static_cast<size_t>(width - 1 - x) * 3 + plane] = src[x];
        }
    }
}

unsigned readBig16(const unsigned char* p, const unsigned char* key)
{
    return (static_cast<unsigned>(key[p[0]]) << 8) | key[p[1]];
}

uint32_t readBig32(const unsigned char* p, const unsigned char* key)
{
    return (static_cast<uint32_t>(readBig16(p, key)) << 16) | readBig16(p + 2, key);
}

}  // namespace

uint64_t decodedLengthLimit(int compression_type, uint64_t stored_bytes)
{
    switch (compression_type) {
    case BaseReader::COMPRESSION_SPB: return 32 * stored_bytes + 1024;
    case BaseReader::COMPRESSION_LZSS: return 16 * stored_bytes + 64;
    case BaseReader::COMPRESSION_NBZ: return std::min(512 * MIB, std::max(16 * MIB, 1024 * stored_bytes));
    default: return stored_bytes;
    }
}

size_t decodeSpbPlanes(BitReader& bits, ByteInput& in, unsigned width, unsigned height, unsigned char* out,
                       size_t capacity, std::vector<unsigned char>& scratch)
{
    uint64_t total = spbDecodedSize(width, height);
    if (total > capacity || total > UINT32_MAX) return 0;
    writeBmpHeader(out, width, height, static_cast<uint32_t>(total));

    size_t stride = static_cast<size_t>(spbStride(width));
    unsigned char* pixels = out + BMP_HEADER_SIZE;
    size_t row_bytes = static_cast<size_t>(width) * 3;
    for (unsigned y = 0; y < height; ++y) std::memset(pixels + y * stride + row_bytes, 0, stride - row_bytes);

    size_t count = static_cast<size_t>(width) * height;
    if (scratch.size() < count + 4) {
        scratch.clear();
        scratch.resize(count + 4);
    }
    for (int plane = 0; plane < 3; ++plane) {
        size_t decoded = decodeSpbPlane(bits, in, scratch.data(), count);
        if (decoded < count) std::memset(scratch.data() + decoded, 0, count - decoded);
        placeSpbPlane(scratch.data(), width, height, plane, pixels, stride);
    }
    return static_cast<size_t>(total);
}

namespace {

// The most bits one LZSS token takes: a flag, then a literal byte or a
// window position and a 4-bit length.
constexpr int LZSS_TOKEN_BITS = 1 + 8 + 4;
// The longest copy.
constexpr size_t LZSS_MAX_COPY = 17;
// A copy may write its full LZSS_MAX_COPY bytes, past its own end, when
// the tokens after it are sure to overwrite the extra bytes: with this many
// bits fetched after it, the next 15 tokens (each writes at least one byte)
// are complete, however soon the input ends. The bytes a decode leaves
// behind are then exactly those of a byte-by-byte copy.
constexpr size_t LZSS_OVERSHOOT_BITS = 16 * LZSS_TOKEN_BITS;

// How far back from out[count] window position p was last written: 1 to 256.
inline size_t lzssDistance(size_t count, unsigned position)
{
    const size_t back = (LZSS_WINDOW_START + count - position) & (LZSS_WINDOW_SIZE - 1);
    return back == 0 ? LZSS_WINDOW_SIZE : back;
}

// Copies `length` bytes of a window reference to out[count...]. The window
// is the last 256 bytes written: position p was last written `distance`
// bytes back, and before the stream wrote it at all it still holds its
// initial zero. Byte by byte, so that a copy may read what it writes.
inline void copyLzssMatch(unsigned char* out, size_t count, size_t distance, size_t length)
{
    unsigned char* dst = out + count;
    if (count >= distance) {
        const unsigned char* src = dst - distance;
        for (size_t j = 0; j < length; ++j) dst[j] = src[j];
        return;
    }
    // Signed: for the first bytes the source lies before dst (never before
    // out), and an unsigned j - distance would wrap.
    const std::ptrdiff_t back = std::ptrdiff_t(distance);
    for (size_t j = 0; j < length; ++j) dst[j] = count + j >= distance ? dst[std::ptrdiff_t(j) - back] : 0;
}

// The same copy where LZSS_MAX_COPY bytes may be written: all of them are,
// so that the work does not depend on the length. A source at least 16
// bytes back is complete for a block copy of 16, and its 17th byte is
// behind it too. A nearer one repeats with a period of `distance`: once
// eight bytes are out (one at a time when the period is shorter), the rest
// are copied from a whole number of periods back, at least eight, so that
// each block of eight reads only bytes already final.
inline void copyLzssMatchWide(unsigned char* out, size_t count, size_t distance, size_t length)
{
    if (count < distance) return copyLzssMatch(out, count, distance, length);
    unsigned char* dst = out + count;
    // Backwards from dst through a pointer: an unsigned index j - distance
    // would wrap past dst, which is undefined even where the byte is fine.
    const unsigned char* src = dst - distance;
    if (distance >= 16) {
        std::memcpy(dst, src, 16);
        dst[16] = src[16];
        return;
    }
    // The smallest whole number of periods that is at least 8.
    static constexpr unsigned char PERIODS_BACK[8] = {0, 8, 8, 9, 8, 10, 12, 14};
    size_t back = distance;
    if (distance < 8) {
        for (size_t j = 0; j < 8; ++j) dst[j] = src[j];
        back = PERIODS_BACK[distance];
    } else {
        std::memcpy(dst, src, 8);
    }
    std::memcpy(dst + 8, dst + 8 - back, 8);
    dst[16] = dst[16 - back];
}

// Input bytes a group of four tokens needs left in the block: after its
// last token the overshoot rule still holds (four tokens take at most 52
// bits), and the eight bytes a refill loads are there.
constexpr ptrdiff_t LZSS_GROUP_MARGIN_BYTES = (LZSS_OVERSHOOT_BITS + 4 * LZSS_TOKEN_BITS + 7) / 8;

// The tokens far from both ends, four per refill (which leaves at least 56
// bits; four tokens take at most 52): far from the block's end no token
// needs a check of its bits, every copy may write its full 17 bytes, and
// far from decoded_length no copy is cut short. Returns the new count.
size_t decodeLzssGroups(BitReader& bits, unsigned char* out, size_t count, size_t decoded_length)
{
    BitReader::Cursor cursor = bits.cursor();
    while (cursor.end - cursor.next >= LZSS_GROUP_MARGIN_BYTES && decoded_length - count >= 4 * LZSS_MAX_COPY) {
        cursor.refill();
        for (int token = 0; token < 4; ++token) {
            // flag, then 8 bits of literal or window position, then 4 of length
            const uint32_t head = cursor.peek(LZSS_TOKEN_BITS);
            if (head >> 12) {
                out[count++] = static_cast<unsigned char>(head >> 4);
                cursor.skip(9);
                continue;
            }
            cursor.skip(LZSS_TOKEN_BITS);
            const size_t length = (head & 15) + 2;
            copyLzssMatchWide(out, count, lzssDistance(count, (head >> 4) & 0xFF), length);
            count += length;
        }
    }
    bits.commit(cursor);
    return count;
}

// Decodes the tokens whose bits are all in the reader's accumulator, up to
// decoded_length. Returns the new count.
size_t decodeLzssTokens(BitReader& bits, unsigned char* out, size_t count, size_t decoded_length)
{
    BitReader::Window window = bits.window();
    // Bits fetched beyond the accumulator, for the overshoot rule.
    const size_t beyond = bits.bufferedBits() - static_cast<size_t>(window.available);
    while (window.available >= LZSS_TOKEN_BITS && count < decoded_length) {
        if (window.take(1) == 1) {
            out[count++] = static_cast<unsigned char>(window.take(8));
            continue;
        }
        const unsigned position = window.take(8);
        const size_t length = std::min<size_t>(window.take(4) + 2, decoded_length - count);
        const size_t distance = lzssDistance(count, position);
        if (decoded_length - count >= LZSS_MAX_COPY &&
            beyond + static_cast<size_t>(window.available) >= LZSS_OVERSHOOT_BITS)
            copyLzssMatchWide(out, count, distance, length);
        else
            copyLzssMatch(out, count, distance, length);
        count += length;
    }
    bits.commit(window);
    return count;
}

}  // namespace

size_t decodeLzssStream(BitReader& bits, ByteInput& in, unsigned char* out, size_t decoded_length)
{
    // The window is not kept as such: it is the output's last 256 bytes,
    // with the stream's first write at position 239, so position p holds
    // the byte written (239 + count - p) mod 256 bytes back (256 for 0).
    // The whole window starts zeroed, not only positions 0-238, so that a
    // stream reading 239-255 before writing them gets zeros rather than
    // whatever an earlier member left there.
    size_t count = 0;
    while (count < decoded_length) {
        if (bits.ensure(in, LZSS_TOKEN_BITS)) {
            count = decodeLzssGroups(bits, out, count, decoded_length);
            count = decodeLzssTokens(bits, out, count, decoded_length);
            continue;
        }
        // The stream's last bits: each field is checked.
        int flag = bits.getbit(in, 1);
        if (flag < 0) break;
        if (flag == 1) {
            int c = bits.getbit(in, 8);
            if (c < 0) break;
            out[count++] = static_cast<unsigned char>(c);
            continue;
        }
        int q = bits.getbit(in, 8);
        if (q < 0) break;
        int k = bits.getbit(in, 4);
        if (k < 0) break;
        const size_t length = std::min<size_t>(static_cast<size_t>(k) + 2, decoded_length - count);
        copyLzssMatch(out, count, lzssDistance(count, static_cast<unsigned>(q)), length);
        count += length;
    }
    return count;
}

size_t decodeBzip2Stream(ByteInput& in, unsigned char* out, size_t length)
{
    bz_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return 0;

    unsigned char input[BitReader::BUFFER_SIZE];
    size_t produced = 0;
    while (produced < length) {
        if (stream.avail_in == 0) {
            size_t got = in.read(input, sizeof input);
            if (got == 0) break;
            stream.next_in = reinterpret_cast<char*>(input);
            stream.avail_in = static_cast<unsigned>(got);
        }
        size_t room = std::min<size_t>(length - produced, UINT_MAX);
        stream.next_out = reinterpret_cast<char*>(out + produced);
        stream.avail_out = static_cast<unsigned>(room);
        int status = BZ2_bzDecompress(&stream);
        produced += room - stream.avail_out;
        if (status != BZ_OK) break;  // end of stream or a corrupt one
    }
    BZ2_bzDecompressEnd(&stream);
    return produced;
}

size_t spbMemberLength(const unsigned char* data, size_t size, const unsigned char* key_table)
{
    if (!key_table) key_table = identityKeyTable();
    if (size < 4) return 0;
    uint64_t total = spbDecodedSize(readBig16(data, key_table), readBig16(data + 2, key_table));
    if (total > decodedLengthLimit(BaseReader::COMPRESSION_SPB, size)) return 0;
    return static_cast<size_t>(total);
}

size_t decodeSpbMember(const unsigned char* data, size_t size, const unsigned char* key_table, unsigned char* out,
                       size_t capacity)
{
    if (!key_table) key_table = identityKeyTable();
    if (size < 4) return 0;
    BitReader bits(key_table);
    MemoryInput in(data + 4, size - 4);
    std::vector<unsigned char> scratch;
    return decodeSpbPlanes(bits, in, readBig16(data, key_table), readBig16(data + 2, key_table), out, capacity,
                           scratch);
}

size_t nbzMemberLength(const unsigned char* data, size_t size, const unsigned char* key_table)
{
    if (!key_table) key_table = identityKeyTable();
    if (size < 4) return 0;
    uint32_t length = readBig32(data, key_table);
    if (length > decodedLengthLimit(BaseReader::COMPRESSION_NBZ, size - 4)) return 0;
    return length;
}

size_t decodeNbzMember(const unsigned char* data, size_t size, const unsigned char* key_table, unsigned char* out,
                       size_t capacity)
{
    if (!key_table) key_table = identityKeyTable();
    if (size < 4) return 0;
    MemoryInput in(data + 4, size - 4);
    return decodeBzip2Stream(in, out, std::min<size_t>(readBig32(data, key_table), capacity));
}

size_t decodeLzssMember(const unsigned char* data, size_t size, const unsigned char* key_table, unsigned char* out,
                        size_t decoded_length)
{
    if (!key_table) key_table = identityKeyTable();
    BitReader bits(key_table);
    MemoryInput in(data, size);
    return decodeLzssStream(bits, in, out, decoded_length);
}
