#pragma once

#include <cstddef>
#include <cstdint>

// Microsoft code page 932 (Windows-31J) as generated from iconv by
// tools/cp932/gen_cp932_table.py. The raw data is split to stay compact;
// CP932Encoding expands it into the two lookup tables it uses.

// Trail bytes of a two-byte character: 0x40 to 0xFC without 0x7F.
constexpr int CP932_TRAIL_COUNT = 188;

// Index of a trail byte in a row, or -1 when the byte cannot be a trail.
constexpr int cp932TrailIndex(unsigned char trail)
{
    if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return -1;
    return trail < 0x7F ? trail - 0x40 : trail - 0x41;
}

constexpr bool isCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A row whose 188 cells map to consecutive code points (the user-defined area).
struct Cp932LinearRow {
    uint8_t lead;
    uint16_t first_code;
};

// A row written cell by cell; 0 marks an unmapped pair.
struct Cp932DenseRow {
    uint8_t lead;
    uint16_t cells[CP932_TRAIL_COUNT];
};

// Where several pairs decode to one code, the pair that encoding chooses
// (only listed when it is not the lowest such pair).
struct Cp932EncodePreference {
    uint16_t code;
    uint16_t sjis;
};

// Single bytes: 0 marks a lead byte or an unmapped byte.
extern const uint16_t cp932_single_byte[256];
extern const Cp932LinearRow cp932_linear_rows[];
extern const size_t cp932_linear_row_count;
extern const Cp932DenseRow cp932_dense_rows[];
extern const size_t cp932_dense_row_count;
extern const Cp932EncodePreference cp932_encode_preferences[];
extern const size_t cp932_encode_preference_count;
// Number of byte sequences with a mapping (single bytes and pairs).
extern const size_t cp932_mapped_count;
