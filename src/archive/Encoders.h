#pragma once

#include <cstddef>
#include <vector>

// Encoders for the member compressions, used by the archive tool and by the
// tests to make fixtures. Their output decodes with Decoders.h to exactly
// the input. No key table is applied here (ArchiveWriter does that).

// LZSS stream for the 256-byte window that starts zeroed at positions 0-238
// with the first write at 239. The decoder needs the input size separately.
std::vector<unsigned char> encodeLZSS(const unsigned char* data, size_t size);

// NBZ member: the 4-byte big-endian input size, then a bzip2 stream.
std::vector<unsigned char> encodeNBZ(const unsigned char* data, size_t size);

// SPB member: 2-byte big-endian width and height, then the three colour
// planes. pixels holds height rows top to bottom of width × 3 bytes in
// blue, green, red order (no row padding). width and height must be
// below 65536.
std::vector<unsigned char> encodeSPB(unsigned width, unsigned height, const unsigned char* pixels);

// Writes bits most significant first; the last byte is padded with zeros.
class BitWriter {
public:
    void put(unsigned value, int bits);
    std::vector<unsigned char> finish();
    std::vector<unsigned char>& bytes() { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
    unsigned current_ = 0;
    int used_ = 0;
};
