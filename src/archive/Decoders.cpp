#include "archive/Decoders.h"

#include "archive/BaseReader.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>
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

// One colour plane as a run of samples in serpentine order. Returns how many
// samples were decoded (fewer than `count` when the input ends). Writes up
// to three samples past `count`: the last group always yields four.
size_t decodeSpbPlane(BitReader& bits, ByteInput& in, unsigned char* samples, size_t count)
{
    int c = bits.getbit(in, 8);
    if (c < 0) return 0;
    samples[0] = static_cast<unsigned char>(c);
    size_t n = 1;
    while (n < count) {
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
            if (m == 8)
                c = k;
            else if (k & 1)
                c = (c + (k >> 1) + 1) & 0xff;
            else
                c = (c - (k >> 1)) & 0xff;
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

size_t decodeLzssStream(BitReader& bits, ByteInput& in, unsigned char* out, size_t decoded_length)
{
    // The whole window starts zeroed, not only positions 0-238, so that a
    // stream reading 239-255 before writing them gets zeros rather than
    // whatever an earlier member left there.
    unsigned char window[LZSS_WINDOW_SIZE] = {};
    unsigned r = LZSS_WINDOW_START;
    size_t count = 0;
    while (count < decoded_length) {
        int flag = bits.getbit(in, 1);
        if (flag < 0) break;
        if (flag == 1) {
            int c = bits.getbit(in, 8);
            if (c < 0) break;
            out[count++] = static_cast<unsigned char>(c);
            window[r] = static_cast<unsigned char>(c);
            r = (r + 1) & 0xff;
            continue;
        }
        int q = bits.getbit(in, 8);
        if (q < 0) break;
        int k = bits.getbit(in, 4);
        if (k < 0) break;
        for (int j = 0; j <= k + 1 && count < decoded_length; ++j) {
            unsigned char c = window[(q + j) & 0xff];
            out[count++] = c;
            window[r] = c;
            r = (r + 1) & 0xff;
        }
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
