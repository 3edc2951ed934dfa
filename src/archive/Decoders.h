#pragma once

#include "archive/BitReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The three member decoders, independent of files and readers: they pull
// bytes from a ByteInput and write into a caller buffer of known capacity,
// never past it. DirectReader drives them over archive files; tests, fuzz
// targets and benchmarks drive them over memory.

// Size of the BMP file header plus info header that SPB decoding produces.
constexpr size_t BMP_HEADER_SIZE = 54;
// LZSS window size and the position of its first write.
constexpr unsigned LZSS_WINDOW_SIZE = 256;
constexpr unsigned LZSS_WINDOW_START = 239;

// Row stride of a decoded SPB picture: 3 bytes a pixel, padded to 4 bytes.
inline uint64_t spbStride(uint64_t width) { return 3 * width + width % 4; }
// The full BMP size for a width × height SPB picture (64-bit: 65535² × 3
// does not fit in 32 bits).
inline uint64_t spbDecodedSize(uint64_t width, uint64_t height)
{
    return BMP_HEADER_SIZE + spbStride(width) * height;
}

// The largest decoded size a compressed member of `stored_bytes` bytes may
// claim before it is treated as corrupt. The limits sit well above the
// densest coding each format can reach (SPB: 2.25 bits a pixel, at most 4 BMP
// bytes a pixel, so about 14 bytes out per byte in; LZSS: 17 bytes from 13
// bits, about 10.5; bzip2 exceeds 10000:1 on blank pictures), so a genuine
// member always passes and a forged size cannot make the caller allocate
// gigabytes: SPB 32x + 1 KiB, LZSS 16x + 64 bytes, NBZ the larger of 1024x
// and 16 MiB but never above 512 MiB. Uncompressed: the stored size.
uint64_t decodedLengthLimit(int compression_type, uint64_t stored_bytes);

// Decodes the three SPB colour planes that follow the width/height header
// and writes a 24-bit BMP (header included) into out. Returns the BMP size,
// or 0 when it exceeds capacity. A stream that ends early leaves the rest of
// the picture black. scratch is reused between calls and only grows.
size_t decodeSpbPlanes(BitReader& bits, ByteInput& in, unsigned width, unsigned height, unsigned char* out,
                       size_t capacity, std::vector<unsigned char>& scratch);

// Decodes LZSS with the 256-byte window (positions 0-238 zeroed, first write
// at 239) until decoded_length bytes are out or the input ends. Returns the
// bytes produced.
size_t decodeLzssStream(BitReader& bits, ByteInput& in, unsigned char* out, size_t decoded_length);

// Inflates a bzip2 stream into out until length bytes are out, the stream
// ends or an error occurs. Returns the bytes produced; 0 when the stream
// cannot be opened.
size_t decodeBzip2Stream(ByteInput& in, unsigned char* out, size_t length);

// Whole-member decoders over memory, header included, for tools, fuzzing and
// benchmarks. The key table applies as it does in archives (NULL: none).
// Each returns the bytes written; the *Length forms return the size a member
// announces (0 when it is corrupt or implausible for its stored size).
size_t spbMemberLength(const unsigned char* data, size_t size, const unsigned char* key_table);
size_t decodeSpbMember(const unsigned char* data, size_t size, const unsigned char* key_table, unsigned char* out,
                       size_t capacity);
size_t nbzMemberLength(const unsigned char* data, size_t size, const unsigned char* key_table);
size_t decodeNbzMember(const unsigned char* data, size_t size, const unsigned char* key_table, unsigned char* out,
                       size_t capacity);
size_t decodeLzssMember(const unsigned char* data, size_t size, const unsigned char* key_table, unsigned char* out,
                        size_t decoded_length);
