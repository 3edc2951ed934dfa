/*
 * Checks the code page 932 encoding against fixed cases: decoding of single bytes and lead/trail
 * pairs, Encode's choice among sequences that decode to the same code, Previous over pairs, and
 * the encoding's fixed properties. A sweep over every byte and pair ties the decoder, the encoder
 * and the generated table's mapped count together. Decoding goes through the decode helper, with
 * and without a FakeFace.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "text/Cp932Table.h"

namespace {

// Two-byte string from a lead and a trail byte given as numbers.
std::string pair(unsigned lead, unsigned trail) { return std::string{static_cast<char>(lead), static_cast<char>(trail)}; }

struct DecodeCase {
    const char* name;
    std::string bytes;
    Decoded expected;
};

class Cp932Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932Decode, DecodesAndSizesAlike)
{
    const DecodeCase& c = GetParam();
    CP932Encoding cp932;
    FakeFace face;
    EXPECT_EQ(decode(cp932, c.bytes), c.expected);
    // The face must not change code or length, and Charsz must report that same length, so Charsz
    // and decode step through text alike.
    EXPECT_EQ(decode(cp932, c.bytes, &face), c.expected) << "a face changes nothing in code page 932";
    EXPECT_EQ(cp932.Charsz(c.bytes.data(), c.bytes.data() + c.bytes.size()), c.expected.length);
}

const uint16_t FFFD = REPLACEMENT_CHARACTER;

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932Decode,
    ::testing::Values(
        DecodeCase{"Ascii", "A", {'A', 1}},
        DecodeCase{"BackslashStaysBackslash", "\\", {'\\', 1}},
        DecodeCase{"TildeIsPlain", "~b~", {'~', 1}},
        DecodeCase{"ControlByteIsPlain", "\x17\x01\x01", {0x17, 1}},
        DecodeCase{"ZeroByte", std::string(1, '\0'), {0, 1}},
        DecodeCase{"HalfWidthKatakanaFirst", "\xA1", {0xFF61, 1}},
        DecodeCase{"HalfWidthKatakanaLast", "\xDF", {0xFF9F, 1}},
        DecodeCase{"IdeographicSpace", "\x81\x40", {0x3000, 2}},
        DecodeCase{"Hiragana", "\x82\xA0", {0x3042, 2}},
        DecodeCase{"FirstKanji", "\x88\x9F", {0x4E9C, 2}},
        DecodeCase{"LeadRangeOneEnd", "\x9F\xFC", {0x6ECC, 2}},
        DecodeCase{"LeadRangeTwoStart", "\xE0\x40", {0x6F3E, 2}},
        DecodeCase{"NecRow13", "\x87\x90", {0x2252, 2}},
        DecodeCase{"NecSelectedIbm", "\xED\x40", {0x7E8A, 2}},
        DecodeCase{"IbmExtension", "\xFA\x40", {0x2170, 2}},
        DecodeCase{"LastMapped", "\xFC\x4B", {0x9ED1, 2}},
        DecodeCase{"UserDefinedAreaStart", "\xF0\x40", {0xE000, 2}},
        DecodeCase{"UserDefinedAreaEnd", "\xF9\xFC", {0xE757, 2}},
        DecodeCase{"TrailBelow7F", "\x81\x7E", {0x00D7, 2}},
        DecodeCase{"TrailAbove7F", "\x81\x80", {0x00F7, 2}},
        DecodeCase{"UnmappedPair", "\x85\x40", {FFFD, 2}},
        DecodeCase{"UnmappedTailOfRow", "\xFC\xFC", {FFFD, 2}},
        DecodeCase{"Byte80", "\x80", {FFFD, 1}},
        DecodeCase{"ByteA0", "\xA0", {FFFD, 1}},
        DecodeCase{"ByteFD", "\xFD", {FFFD, 1}},
        DecodeCase{"ByteFE", "\xFE", {FFFD, 1}},
        DecodeCase{"ByteFF", "\xFF", {FFFD, 1}},
        DecodeCase{"LeadAtEnd", "\x82", {FFFD, 1}},
        DecodeCase{"LeadBeforeNewline", "\x82\n", {FFFD, 1}},
        DecodeCase{"LeadBeforeZero", std::string("\x82\0", 2), {FFFD, 1}},
        DecodeCase{"LeadBefore7F", "\x82\x7F", {FFFD, 1}},
        DecodeCase{"LeadBeforeFD", "\x82\xFD", {FFFD, 1}},
        DecodeCase{"LeadBefore3F", "\x82\x3F", {FFFD, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Trail bytes span 0x40 to 0xFC without 0x7F, which is why LeadBefore7F, LeadBefore3F and
// LeadBeforeFD decode the lead alone.
bool isTrailByte(unsigned byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// Every lead/trail pair and single byte: what decodes to a code encodes
// back to bytes that decode to the same code, and the count of mapped
// sequences is the generated table's.
TEST(Cp932Encoding, EveryMappedSequenceRoundTrips)
{
    CP932Encoding cp932;
    size_t mapped = 0;
    for (unsigned lead = 0; lead < 0x100; ++lead) {
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const bool is_pair = isCp932LeadByte(static_cast<unsigned char>(lead)) && isTrailByte(trail);
            // Non-pairs are tried once, as a single byte, in the trail-0 pass; a lead byte tried
            // alone this way decodes to the replacement with length 1.
            if (!is_pair && trail != 0) continue;
            const std::string bytes = is_pair ? pair(lead, trail) : std::string(1, static_cast<char>(lead));
            // The lone zero byte stays out of the sweep and is counted by the + 1 below.
            if (bytes == std::string(1, '\0')) continue;
            const Decoded decoded = decode(cp932, bytes);
            // Every sequence, mapped or not, must be consumed whole: 2 bytes for a pair, 1 for a
            // single byte.
            ASSERT_EQ(decoded.length, static_cast<int>(bytes.size())) << std::hex << lead << " " << trail;
            if (decoded.code == REPLACEMENT_CHARACTER) continue;
            ++mapped;
            const std::string encoded = cp932.Encode(decoded.code);
            ASSERT_FALSE(encoded.empty()) << std::hex << decoded.code;
            // Only the code has to survive, not the bytes: 0x87 0x90 decodes to 0x2252, which
            // encodes to 0x81 0xE0, the preferred sequence.
            ASSERT_EQ(decode(cp932, encoded).code, decoded.code) << std::hex << decoded.code;
        }
    }
    EXPECT_EQ(mapped + 1, cp932_mapped_count);  // + the zero byte
}

struct EncodeCase {
    const char* name;
    uint16_t code;
    std::string expected;
};

class Cp932Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Cp932Encode, ChoosesTheConvertersSequence)
{
    const EncodeCase& c = GetParam();
    CP932Encoding cp932;
    char bytes[Encoding::ENCODE_BUFFER_SIZE];
    const int count = cp932.Encode(c.code, bytes);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(count)), c.expected);
    // Encode ends its bytes with a zero, so the buffer must hold count + 1 bytes; for an unmapped
    // code count is 0 and only that zero is written.
    EXPECT_EQ(bytes[count], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932Encode,
    ::testing::Values(EncodeCase{"Ascii", 'A', "A"}, EncodeCase{"Zero", 0, std::string(1, '\0')},
                      EncodeCase{"HalfWidthKatakana", 0xFF71, "\xB1"}, EncodeCase{"Hiragana", 0x3042, "\x82\xA0"},
                      // Duplicates: the standard row beats NEC row 13, IBM beats NEC-selected IBM.
                      EncodeCase{"ApproximatelyEqualPrefersStandardRow", 0x2252, "\x81\xE0"},
                      EncodeCase{"NotSignPrefersStandardRow", 0xFFE2, "\x81\xCA"},
                      EncodeCase{"SmallRomanOnePrefersIbm", 0x2170, "\xFA\x40"},
                      EncodeCase{"RomanOnePrefersNecRow13", 0x2160, "\x87\x54"},
                      EncodeCase{"UserDefinedArea", 0xE001, "\xF0\x41"},
                      // No mapping: nothing is written.
                      EncodeCase{"YenSignHasNoRoundTrip", 0x00A5, ""}, EncodeCase{"EmDashHasNoRoundTrip", 0x2014, ""},
                      EncodeCase{"Hangul", 0xAC00, ""}, EncodeCase{"Replacement", REPLACEMENT_CHARACTER, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Encoding, PreviousWalksForwardOverPairs)
{
    CP932Encoding cp932;
    // 0x82 0x5C: the trail byte looks like a backslash and must not be taken for one.
    const std::string text = "a\x82\x5C" "b\x81";
    // Offsets: 0 is 'a', 1 and 2 the pair, 3 is 'b', 4 a lone lead at the end.
    const char* begin = text.data();
    // With nothing before begin, Previous returns begin itself.
    EXPECT_EQ(cp932.Previous(begin, begin), begin);
    EXPECT_EQ(cp932.Previous(begin + 1, begin), begin);
    EXPECT_EQ(cp932.Previous(begin + 3, begin), begin + 1);
    EXPECT_EQ(cp932.Previous(begin + 4, begin), begin + 3);
    // The lone lead at the end still counts as a one-byte character.
    EXPECT_EQ(cp932.Previous(begin + 5, begin), begin + 4);
    EXPECT_EQ(cp932.Previous(begin + 2, begin), begin + 1) << "a pair cut by p counts as its lead alone";
}

TEST(Cp932Encoding, DescribesItself)
{
    CP932Encoding cp932;
    EXPECT_EQ(cp932.which(), "cp932");
    EXPECT_EQ(cp932.text_marker, '`');
    EXPECT_FALSE(cp932.tags_enabled);
}

}  // namespace
