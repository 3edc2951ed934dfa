/*
 * Tests the UTF-8 decoder, encoder and backward stepper. Decoding gives a 16-bit code and a byte
 * length. Malformed bytes, and anything a 16-bit code cannot hold, become REPLACEMENT_CHARACTER
 * with the length of the bytes examined. Control codes 0x17 to 0x1F absorb their value bytes, and
 * a leading joiner is folded into the character after it. Charsz must report the same length, and
 * every warning is checked as exact stderr text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TextTestSupport.h"

namespace {

// expected_warning is the text the decoder's warning quotes; empty means neither Decode nor Charsz
// may warn.
struct DecodeCase {
    const char* name;
    std::string bytes;
    Decoded expected;
    const char* expected_warning;
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

// Decoding without a face: the tokenizer's view. Charsz must always agree,
// and its own warning replaces the decoder's.
TEST_P(Utf8Decode, DecodesAndSizesAlike)
{
    const DecodeCase& c = GetParam();
    UTF8Encoding utf8;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(decode(utf8, c.bytes), c.expected);
    // The decode capture is closed before Charsz runs, so each warning is tied to its own call.
    const std::string decode_warning = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(utf8.Charsz(c.bytes.data(), c.bytes.data() + c.bytes.size()), c.expected.length);
    const std::string size_warning = ::testing::internal::GetCapturedStderr();
    // An incomplete character makes Decode quote the text, while Charsz prints its own shorter
    // warning.
    if (c.expected_warning[0] != '\0') {
        EXPECT_EQ(decode_warning, std::string("Warning: UTF8Encoding::Decode called on incomplete character (string: ") +
                                      c.expected_warning + ")\n");
        EXPECT_EQ(size_warning, "Warning: NextCharSize called on incomplete character\n");
    } else {
        EXPECT_EQ(decode_warning, "");
        EXPECT_EQ(size_warning, "");
    }
}

// Short name for the expected code in the table below.
const uint16_t FFFD = REPLACEMENT_CHARACTER;

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(
        DecodeCase{"Ascii", "A", {'A', 1}, ""},
        DecodeCase{"ZeroByte", std::string("\0x", 2), {0, 1}, ""},
        DecodeCase{"TwoBytes", "\xC3\xA9", {0xE9, 2}, ""},
        DecodeCase{"ThreeBytes", "\xE3\x81\x82", {0x3042, 3}, ""},
        DecodeCase{"HighestBmp", "\xEF\xBF\xBF", {0xFFFF, 3}, ""},
        DecodeCase{"LowestTwoByte", "\xC2\x80", {0x80, 2}, ""},
        DecodeCase{"LowestThreeByte", "\xE0\xA0\x80", {0x800, 3}, ""},
        DecodeCase{"OverlongZero", "\xC0\x80", {FFFD, 2}, ""},
        DecodeCase{"OverlongSlash", "\xC0\xAF", {FFFD, 2}, ""},
        DecodeCase{"OverlongControlCode", "\xC0\x97xx", {FFFD, 2}, ""},
        DecodeCase{"OverlongThreeByte", "\xE0\x80\xAF", {FFFD, 3}, ""},
        DecodeCase{"OverlongFourByte", "\xF0\x80\x80\xAF", {FFFD, 4}, ""},
        DecodeCase{"SurrogateHigh", "\xED\xA0\x80", {FFFD, 3}, ""},
        DecodeCase{"SurrogateLow", "\xED\xBF\xBF", {FFFD, 3}, ""},
        DecodeCase{"BeyondBmp", "\xF0\x9F\x98\x80", {FFFD, 4}, ""},
        DecodeCase{"BeyondBmpLow16BitsWouldBeZero", "\xF0\x90\x80\x80", {FFFD, 4}, ""},
        DecodeCase{"BeyondBmpLow16BitsWouldBeControl", "\xF0\x90\x80\x97", {FFFD, 4}, ""},
        DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", {FFFD, 4}, ""},
        DecodeCase{"InvalidLeadF5", "\xF5\x80\x80\x80", {FFFD, 1}, ""},
        DecodeCase{"InvalidLeadFF", "\xFF" "A", {FFFD, 1}, ""},
        DecodeCase{"TruncatedAtEnd", "\xE3\x81", {FFFD, 2}, ""},
        DecodeCase{"TruncatedLeadOnly", "\xE3", {FFFD, 1}, ""},
        DecodeCase{"TruncatedBeforeNewline", "\xE3\n", {FFFD, 1}, ""},
        DecodeCase{"TruncatedBeforeZero", std::string("\xE3\x81\0", 3), {FFFD, 2}, ""},
        DecodeCase{"TruncatedFourByte", "\xF0\x9F\x98", {FFFD, 3}, ""},
        DecodeCase{"StrayContinuation", "\x81" "abc", {FFFD, 1}, "\x81" "abc"},
        DecodeCase{"StrayContinuationWarningStopsAtZero", std::string("\xBF" "ab\0cd", 6), {FFFD, 1}, "\xBF" "ab"},
        DecodeCase{"ControlCodeWithValue", "\x17\x14\xFF", {0x17, 3}, ""},
        DecodeCase{"LastValueControlCode", "\x1E\x01\x01", {0x1E, 3}, ""},
        DecodeCase{"IndentCode", "\x1F\x10", {0x1F, 2}, ""},
        DecodeCase{"ControlCodeCutByEnd", "\x1A\x01", {FFFD, 1}, ""},
        DecodeCase{"ControlCodeCutByZero", std::string("\x1B\x01\0", 3), {FFFD, 1}, ""},
        DecodeCase{"IndentCodeAlone", "\x1F", {FFFD, 1}, ""},
        DecodeCase{"OneByteCodesStandAlone", "\x10\x11", {0x10, 1}, ""},
        DecodeCase{"JoinerIsSkipped", "\xE2\x80\x8C" "a", {'a', 4}, ""},
        DecodeCase{"JoinersInARow", "\xE2\x80\x8C\xE2\x80\x8C\xC3\xA9", {0xE9, 8}, ""},
        DecodeCase{"JoinerAtEnd", "\xE2\x80\x8C", {0x200C, 3}, ""},
        DecodeCase{"JoinerBeforeZero", std::string("\xE2\x80\x8C\0", 4), {0x200C, 3}, ""},
        DecodeCase{"BarWithoutFaceIsPlain", "|'", {'|', 1}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty range, a null range and an offset at the string's end all return 0 and set length to 0
// instead of leaving -1.
TEST(Utf8Encoding, EmptyRangeAndNullDecodeToZeroLength)
{
    UTF8Encoding utf8;
    const char text[] = "a";
    int length = -1;
    EXPECT_EQ(utf8.DecodeChar(text, text, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(utf8.DecodeChar(nullptr, nullptr, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(utf8.Charsz(text, text), 0);
    EXPECT_EQ(utf8.DecodeChar(std::string("ab"), 2, length), 0);
    EXPECT_EQ(length, 0);
}

// Each prefix is copied into a vector of exactly cut bytes, so any read beyond it would leave the
// allocation. The decoder must still consume at least one byte and never more than it was given.
TEST(Utf8Encoding, NeverReadsPastEnd)
{
    // Every proper prefix of a character, in a buffer of exactly its size.
    UTF8Encoding utf8;
    const std::vector<std::string> characters = {"\xC3\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80", "\x17\x01\x01",
                                                 "\x1F\x10", "\xE2\x80\x8C" "a"};
    for (const std::string& character : characters) {
        for (size_t cut = 1; cut < character.size(); ++cut) {
            std::vector<char> exact(character.begin(), character.begin() + static_cast<long>(cut));
            int length = 0;
            utf8.DecodeChar(exact.data(), exact.data() + exact.size(), length);
            EXPECT_GE(length, 1);
            EXPECT_LE(static_cast<size_t>(length), cut) << "prefix " << cut << " of a " << character.size() << "-byte character";
        }
    }
}

TEST(Utf8Encoding, EncodesEveryBmpCodeAndDecodesItBack)
{
    UTF8Encoding utf8;
    // Walks all BMP codes except surrogates and codes that decode together with the bytes that
    // follow them. It checks the split into 1, 2 and 3 bytes at 0x80 and 0x800.
    for (uint32_t code = 1; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000) continue;
        if (code == 0x200C || (code >= 0x17 && code <= 0x1F)) continue;  // joiner and control codes combine
        char bytes[Encoding::ENCODE_BUFFER_SIZE];
        const int count = utf8.Encode(static_cast<uint16_t>(code), bytes);
        ASSERT_EQ(count, code < 0x80 ? 1 : code < 0x800 ? 2 : 3) << std::hex << code;
        // Encode writes a zero byte after the encoded bytes, so ENCODE_BUFFER_SIZE must leave room
        // for it.
        ASSERT_EQ(bytes[count], '\0');
        int length = 0;
        ASSERT_EQ(utf8.DecodeChar(bytes, bytes + count, length), code) << std::hex << code;
        ASSERT_EQ(length, count);
    }
}

// The string form returns only the bytes. A surrogate encodes as the replacement character, and 0
// gives one zero byte rather than an empty string.
TEST(Utf8Encoding, EncodeGivesBytesAndReplacesSurrogates)
{
    UTF8Encoding utf8;
    EXPECT_EQ(utf8.Encode(0x41), "A");
    EXPECT_EQ(utf8.Encode(0xE9), "\xC3\xA9");
    EXPECT_EQ(utf8.Encode(0x3042), "\xE3\x81\x82");
    EXPECT_EQ(utf8.Encode(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8.Encode(0), std::string(1, '\0'));
}

struct PreviousCase {
    const char* name;
    std::string text;
    size_t from;
    size_t expected;
};

class Utf8Previous : public ::testing::TestWithParam<PreviousCase> {};

// Previous moves to the start of the character before a position and never goes before begin.
TEST_P(Utf8Previous, StepsBackOneCharacter)
{
    // From the cases: a lead byte with its continuations counts as one step, even when it is cut
    // short. Continuation bytes with no lead byte in reach step back one byte, so five bytes from
    // position 5 land on 4.
    const PreviousCase& c = GetParam();
    UTF8Encoding utf8;
    const char* begin = c.text.data();
    EXPECT_EQ(utf8.Previous(begin + c.from, begin) - begin, static_cast<long>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Previous,
    ::testing::Values(PreviousCase{"AtBegin", "abc", 0, 0}, PreviousCase{"OneAfterBegin", "\xC3\xA9", 1, 0},
                      PreviousCase{"Ascii", "abc", 2, 1}, PreviousCase{"OverThreeBytes", "a\xE3\x81\x82", 4, 1},
                      PreviousCase{"OverTwoBytes", "ab\xC3\xA9", 4, 2},
                      PreviousCase{"StopsAtBegin", "\x80\x80\x80", 3, 2},
                      PreviousCase{"StrayRunStepsOneByte", "a\x80\x80\x80\x80", 5, 4},
                      PreviousCase{"TruncatedCharacterIsOneStep", "a\xE3\x81", 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Without any setup, the global file_encoding is non-null and UTF-8, and UTF-8 text uses '^' as
// its marker with tags enabled.
TEST(Utf8Encoding, DescribesItself)
{
    UTF8Encoding utf8;
    EXPECT_EQ(utf8.which(), "utf8");
    EXPECT_EQ(utf8.text_marker, '^');
    EXPECT_TRUE(utf8.tags_enabled);
    ASSERT_NE(file_encoding, nullptr);
    EXPECT_EQ(file_encoding->which(), "utf8");
}

}  // namespace

namespace {

// A stray byte is followed by 300 letters, and the warning must quote only the first 128 bytes of
// the text.
TEST(Utf8EncodingWarning, QuotesAtMost128Bytes)
{
    UTF8Encoding utf8;
    const std::string text = "\x80" + std::string(300, 'a');
    ::testing::internal::CaptureStderr();
    decode(utf8, text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Warning: UTF8Encoding::Decode called on incomplete character (string: " + text.substr(0, 128) + ")\n");
}

}  // namespace
