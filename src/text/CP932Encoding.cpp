#include "text/Encoding.h"

#include <vector>

#include "text/Cp932Table.h"

namespace {

constexpr size_t TABLE_SIZE = 0x10000;

uint16_t pairCode(unsigned lead, unsigned trail) { return static_cast<uint16_t>(lead << 8 | trail); }

unsigned trailOfIndex(int index) { return static_cast<unsigned>(index < 0x3F ? 0x40 + index : 0x41 + index); }

// Byte sequence (one byte, or lead << 8 | trail) to code point; 0 = none.
std::vector<uint16_t> buildFromTable()
{
    std::vector<uint16_t> table(TABLE_SIZE, 0);
    for (unsigned byte = 0; byte < 0x100; ++byte) table[byte] = cp932_single_byte[byte];
    for (size_t row = 0; row < cp932_linear_row_count; ++row) {
        const Cp932LinearRow& linear = cp932_linear_rows[row];
        for (int index = 0; index < CP932_TRAIL_COUNT; ++index) {
            table[pairCode(linear.lead, trailOfIndex(index))] = static_cast<uint16_t>(linear.first_code + index);
        }
    }
    for (size_t row = 0; row < cp932_dense_row_count; ++row) {
        const Cp932DenseRow& dense = cp932_dense_rows[row];
        for (int index = 0; index < CP932_TRAIL_COUNT; ++index) {
            table[pairCode(dense.lead, trailOfIndex(index))] = dense.cells[index];
        }
    }
    return table;
}

// Code point to byte sequence; 0 = no mapping. Where several sequences
// decode to one code, the lowest wins unless the converter preferred another.
std::vector<uint16_t> buildToTable(const std::vector<uint16_t>& from)
{
    std::vector<uint16_t> table(TABLE_SIZE, 0);
    for (size_t sequence = 1; sequence < TABLE_SIZE; ++sequence) {
        const uint16_t code = from[sequence];
        if (code != 0 && table[code] == 0) table[code] = static_cast<uint16_t>(sequence);
    }
    for (size_t i = 0; i < cp932_encode_preference_count; ++i) {
        table[cp932_encode_preferences[i].code] = cp932_encode_preferences[i].sjis;
    }
    return table;
}

const std::vector<uint16_t>& fmcp932_tbl()
{
    static const std::vector<uint16_t> table = buildFromTable();
    return table;
}

const std::vector<uint16_t>& tocp932_tbl()
{
    static const std::vector<uint16_t> table = buildToTable(fmcp932_tbl());
    return table;
}

// A lead byte starts a pair only when a valid trail byte follows; otherwise
// it stands alone, so a cut-off pair never takes the LF or zero after it.
bool startsPair(const unsigned char* p, const char* end)
{
    return isCp932LeadByte(p[0]) && reinterpret_cast<const char*>(p) + 1 < end && cp932TrailIndex(p[1]) >= 0;
}

}  // namespace

uint16_t CP932Encoding::Decode_impl(const char* p, const char* end, int& length, const GlyphCoverage*) const
{
    length = 0;
    if (p == nullptr || p >= end) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    if (startsPair(bytes, end)) {
        length = 2;
        const uint16_t code = fmcp932_tbl()[pairCode(bytes[0], bytes[1])];
        return code != 0 ? code : REPLACEMENT_CHARACTER;
    }
    length = 1;
    if (bytes[0] == 0) return 0;
    const uint16_t code = fmcp932_tbl()[bytes[0]];
    return code != 0 ? code : REPLACEMENT_CHARACTER;
}

int CP932Encoding::Charsz_impl(const char* p, const char* end, const GlyphCoverage*) const
{
    if (p == nullptr || p >= end) return 0;
    return startsPair(reinterpret_cast<const unsigned char*>(p), end) ? 2 : 1;
}

int CP932Encoding::Encode_impl(uint16_t code, char* out) const
{
    if (code == 0) {
        out[0] = out[1] = '\0';
        return 1;
    }
    const uint16_t sequence = tocp932_tbl()[code];
    int count = 0;
    if (sequence >= 0x100) out[count++] = static_cast<char>(sequence >> 8);
    if (sequence != 0) out[count++] = static_cast<char>(sequence & 0xFF);
    out[count] = '\0';
    return count;
}

const char* CP932Encoding::Previous(const char* p, const char* begin) const
{
    // Pairs cannot be recognised backwards (a trail byte may look like a
    // lead), so walk forward from the start.
    const char* previous = begin;
    const char* q = begin;
    while (q < p) {
        previous = q;
        q += Charsz_impl(q, p, nullptr);
    }
    return previous;
}
