/*
 * Tests the archive decoders on their own: the bit reader, SPB pictures, LZSS, and NBZ (a 4-byte
 * length before a bzip2 stream). Each is tried against hand-made streams, encoder round trips,
 * input handed out in small pieces, and truncation. Members are decoded by asking the
 * …MemberLength function for the size, then calling decode…Member into exactly that much. The
 * stream functions are driven directly with a BitReader and a ByteInput. Guard bytes after each
 * output buffer catch any write past the announced length.
 */
#include "ArchiveTestSupport.h"

#include "archive/Decoders.h"
#include "archive/Encoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// ---- Bit reader --------------------------------------------------------

TEST(BitReaderTest, ReadsMostSignificantFirstThroughTheKeyAndEndsWithMinusOne)
{
    // 0xA5 is 10100101 and 0x0F is 00001111, read most significant bit first.
    const unsigned char data[] = {0xA5, 0x0F};
    MemoryInput in(data, sizeof data);
    BitReader bits(identityKeyTable());
    // The first 3 bits give 101. The next 7 bits take 00101 from the rest of 0xA5 and 00 from
    // 0x0F.
    EXPECT_EQ(bits.getbit(in, 3), 0b101);
    EXPECT_EQ(bits.getbit(in, 7), 0b0010100);  // across the byte boundary
    // Only 001111 remains, so a request for 8 bits fails with -1. Those 6 bits are then gone, and
    // even a 1-bit read fails.
    EXPECT_EQ(bits.getbit(in, 8), -1) << "only 6 bits are left";
    EXPECT_EQ(bits.getbit(in, 1), -1) << "a failed read uses up what was left";

    const unsigned char* key = testKeyTable();
    MemoryInput keyed(data, sizeof data);
    BitReader mapped(key);
    // Each input byte passes through the key before its bits are used, so 16 bits are the two
    // mapped bytes side by side.
    EXPECT_EQ(mapped.getbit(keyed, 16), (key[0xA5] << 8) | key[0x0F]);
    // reset clears buffered bits only. The fresh input is needed to start again from the first
    // byte.
    mapped.reset();
    MemoryInput again(data, sizeof data);
    EXPECT_EQ(mapped.getbit(again, 8), key[0xA5]) << "reset drops buffered bits";
}

TEST(BitReaderTest, EnsureThatFailsUsesNothingUp)
{
    const unsigned char data[] = {0xA5, 0x0F, 0x3C};
    MemoryInput in(data, sizeof data);
    BitReader bits(identityKeyTable());
    // Three bytes give 24 bits; take(4) uses the 0xA nibble, and take(0) uses nothing.
    ASSERT_TRUE(bits.ensure(in, 20));
    EXPECT_EQ(bits.take(4), 0xAu);
    EXPECT_EQ(bits.take(0), 0u);
    // 20 bits remain: 0x5 from 0xA5, then 0x0F and 0x3C. ensure(21) fails without consuming them,
    // so getbit(20) still returns 0x50F3C.
    EXPECT_FALSE(bits.ensure(in, 21)) << "20 bits are left";
    EXPECT_EQ(bits.getbit(in, 20), 0x50F3C) << "the failed ensure kept every bit";
    EXPECT_FALSE(bits.ensure(in, 1));
}

// Hands the bytes out at most `piece` at a time, as a file may.
class PieceInput : public ByteInput {
public:
    // Holds data by reference, so the Bytes must outlive the input.
    PieceInput(const Bytes& data, size_t piece) : data_(data), piece_(piece) {}
    size_t read(unsigned char* dst, size_t size) override
    {
        // Returns at most piece bytes per call and 0 at the end. Decoders must therefore cope with
        // short reads and refill across any byte boundary.
        size_t count = std::min({size, piece_, data_.size() - position_});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), count, dst);
        position_ += count;
        return count;
    }

private:
    const Bytes& data_;
    size_t piece_;
    size_t position_ = 0;
};

// Bytes with long and short repeats (copies from 1 to 256 bytes back, of
// every length) and stretches of noise, longer than a few input blocks.
Bytes repetitiveData(size_t size)
{
    // A fixed seed makes the data the same on every run.
    std::mt19937 random(11);
    Bytes data;
    while (data.size() < size) {
        // Each stretch has a period of 1 to 40 and a run of 0 to 89 bytes.
        const size_t period = 1 + random() % 40;
        const size_t run = random() % 90;
        // Once the run and the data both reach the period, a byte repeats the one a period back;
        // before that it is random.
        for (size_t i = 0; i < run && data.size() < size; ++i)
            data.push_back(data.size() >= period && i >= period ? data[data.size() - period]
                                                                : static_cast<unsigned char>(random()));
    }
    return data;
}

// ---- SPB: hand-made streams --------------------------------------------

// A 3×2 picture whose three planes use a literal group, a run group, the
// 1-bit and 3-bit delta groups, and a last group that runs past the end.
// plane 0 (blue):  c=10 | t=6 literal 20 30 40 50 | t=0 run
// plane 1 (green): c=100 | t=7,m=1: +1 +1 +0 +1 | t=1,m=3: +2 -2 0 0
// plane 2 (red):   c=200 | t=0 | t=0
const char* const SPB_3X2_PLANES =
    "00001010 110 00010100 00011110 00101000 00110010 000"
    "01100100 111 0 1 1 0 1 001 011 100 000 000"
    "11001000 000 000";

// The header is width then height, 16 bits each, big-endian, followed by the plane bits packed
// most significant bit first.
Bytes spbMember(unsigned width, unsigned height, const std::string& planes)
{
    Bytes member;
    for (unsigned value : {width >> 8, width, height >> 8, height}) member.push_back(static_cast<unsigned char>(value));
    for (unsigned char b : bitsToBytes(planes)) member.push_back(b);
    return member;
}

Bytes decodeSpb(const Bytes& member, const unsigned char* key = nullptr)
{
    // A length of 0, as for a refused header, gives an empty result with only the guard bytes
    // checked.
    size_t length = spbMemberLength(member.data(), member.size(), key);
    // Eight 0xEE guard bytes must survive decoding. The decoder is told only length as its
    // capacity.
    Bytes out(length + 8, 0xEE);  // guard bytes after the picture
    size_t count = decodeSpbMember(member.data(), member.size(), key, out.data(), length);
    EXPECT_EQ(count, length);
    for (size_t i = length; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the picture at " << i;
    out.resize(count);
    return out;
}

TEST(SpbDecoder, HandMadeStreamGivesKnownBmp)
{
    Bytes bmp = decodeSpb(spbMember(3, 2, SPB_3X2_PLANES));
    // Top row left to right, second row right to left (serpentine); BMP rows
    // bottom-up, pixels blue-green-red, rows padded to 12 bytes with zeros.
    Bytes pixels = {10, 100, 200, 20, 101, 200, 30, 102, 200,   // image row 0
                    50, 105, 200, 50, 103, 200, 40, 102, 200};  // image row 1
    // Green traces as 100, +1, +1, +0, +1, +2, giving 100 101 102 | 102 103 105. The second row is
    // coded right to left, so it reads 105 103 102, and the -2 0 0 past the sixth sample are
    // dropped.
    EXPECT_EQ(bmp, referenceBmp(3, 2, pixels));
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 66),
              (Bytes{50, 105, 200, 50, 103, 200, 40, 102, 200, 0, 0, 0}));
}

TEST(SpbDecoder, KeyTableMapsHeaderAndPlanes)
{
    const unsigned char* key = testKeyTable();
    unsigned char inverse[256];
    // Inverting the permutation scrambles every byte, the size header included, so decoding
    // through the key must give the same BMP as the plain member.
    for (int i = 0; i < 256; ++i) inverse[key[i]] = static_cast<unsigned char>(i);
    Bytes member = spbMember(3, 2, SPB_3X2_PLANES);
    Bytes scrambled;
    // scrambled[i] maps back to member[i] through key.
    for (unsigned char b : member) scrambled.push_back(inverse[b]);
    EXPECT_EQ(decodeSpb(scrambled, key), decodeSpb(member));
}

struct StrideCase {
    unsigned width;
    size_t stride;
};

class SpbStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(SpbStride, RowsArePaddedToFourBytes)
{
    // spbStride is 3 bytes per pixel rounded up to 4: width 7 gives 21, which becomes 24, and
    // width 33 gives 99, which becomes 100.
    const StrideCase& c = GetParam();
    EXPECT_EQ(spbStride(c.width), c.stride);
    Bytes pixels = testPicture(c.width, 3, c.width);
    Bytes member = encodeSPB(c.width, 3, pixels.data());
    Bytes bmp = decodeSpb(member);
    EXPECT_EQ(bmp.size(), 54 + 3 * c.stride);
    EXPECT_EQ(bmp, referenceBmp(c.width, 3, pixels));
}

// Widths 3 and 4 both give 12, so rounding happens only where 3 × width is not already a multiple
// of 4.
INSTANTIATE_TEST_SUITE_P(Widths, SpbStride,
                         ::testing::Values(StrideCase{1, 4}, StrideCase{2, 8}, StrideCase{3, 12}, StrideCase{4, 12},
                                           StrideCase{5, 16}, StrideCase{7, 24}, StrideCase{33, 100}));

TEST(SpbDecoder, EncoderRoundTripsPicturesOfManySizes)
{
    for (unsigned width : {1u, 2u, 6u, 17u, 64u}) {
        for (unsigned height : {1u, 2u, 5u, 31u}) {
            Bytes pixels = testPicture(width, height, width * 100 + height);
            // Sizes cover one-pixel pictures, odd and even widths, and 31 rows of serpentine
            // order.
            EXPECT_EQ(decodeSpb(encodeSPB(width, height, pixels.data())), referenceBmp(width, height, pixels))
                << width << "x" << height;
        }
    }
}

TEST(SpbDecoder, TruncatedStreamKeepsSizeAndStaysInBuffer)
{
    Bytes pixels = testPicture(40, 30, 3);
    Bytes member = encodeSPB(40, 30, pixels.data());
    // Half the encoded bytes, the 4-byte header included, so the size is still read in full.
    member.resize(member.size() / 2);
    Bytes bmp = decodeSpb(member);
    ASSERT_EQ(bmp.size(), spbDecodedSize(40, 30));
    // Half the stream holds no red plane: it comes out black, not as
    // left-over memory, while blue was decoded.
    size_t stride = spbStride(40);
    // Sums the blue byte (offset 0) and red byte (offset 2) of each pixel. Rows are stepped by
    // stride, so padding is never counted.
    size_t red_sum = 0, blue_sum = 0;
    for (size_t y = 0; y < 30; ++y)
        for (size_t x = 0; x < 40; ++x) {
            blue_sum += bmp[54 + y * stride + x * 3];
            red_sum += bmp[54 + y * stride + x * 3 + 2];
        }
    EXPECT_EQ(red_sum, 0u);
    EXPECT_GT(blue_sum, 0u);
}

TEST(SpbDecoder, InputInPiecesOfAnySizeDecodesAlike)
{
    const unsigned width = 97, height = 61;
    const Bytes pixels = testPicture(width, height, 9);
    const Bytes member = encodeSPB(width, height, pixels.data());
    // decodeSpbPlanes gets only the plane bits after the 4-byte header, takes width and height as
    // arguments, and still writes the whole BMP, header included.
    const Bytes planes(member.begin() + 4, member.end());
    const Bytes expected = referenceBmp(width, height, pixels);
    // One scratch vector is shared by all three decodes, so whatever an earlier decode left in it
    // must not change a later result.
    std::vector<unsigned char> scratch;
    // Pieces of 1, 5 and 4097 bytes, which split the stream at every byte and at odd places.
    for (size_t piece : {size_t(1), size_t(5), size_t(4097)}) {
        PieceInput in(planes, piece);
        BitReader bits(identityKeyTable());
        Bytes out(expected.size());
        EXPECT_EQ(decodeSpbPlanes(bits, in, width, height, out.data(), out.size(), scratch), expected.size());
        EXPECT_EQ(out, expected) << "pieces of " << piece;
    }
}

// The samples of one colour plane in the order they were coded: rows top
// to bottom, even rows left to right, odd rows right to left.
Bytes planeSamples(const Bytes& bmp, unsigned width, unsigned height, int plane)
{
    Bytes samples;
    // Image row y is BMP row height-1-y. Odd rows are read right to left, to match the order the
    // samples were coded in.
    const size_t stride = spbStride(width);
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* row = bmp.data() + BMP_HEADER_SIZE + (height - 1 - y) * stride;
        // plane indexes the byte within a pixel: 0 blue, 1 green, 2 red.
        for (unsigned i = 0; i < width; ++i) samples.push_back(row[(y % 2 ? width - 1 - i : i) * 3 + plane]);
    }
    return samples;
}

TEST(SpbDecoder, EveryTruncationKeepsDecodedSamplesAndBlanksTheRest)
{
    const unsigned width = 23, height = 9;
    const Bytes pixels = testPicture(width, height, 4);
    const Bytes member = encodeSPB(width, height, pixels.data());
    const Bytes full = decodeSpb(member);
    // Every cut from the bare 4-byte header up to the full member.
    for (size_t cut = 4; cut <= member.size(); ++cut) {
        const Bytes bmp = decodeSpb(Bytes(member.begin(), member.begin() + static_cast<std::ptrdiff_t>(cut)));
        ASSERT_EQ(bmp.size(), full.size());
        // Planes are coded one after another, so once one falls short, every later plane must be
        // entirely zero.
        bool ended = false;  // a plane came out short: every later one is black
        // Each plane must match the full decode up to some sample and be zero from there on.
        for (int plane = 0; plane < 3; ++plane) {
            const Bytes got = planeSamples(bmp, width, height, plane);
            const Bytes want = planeSamples(full, width, height, plane);
            size_t same = 0;
            while (same < got.size() && got[same] == want[same] && !ended) ++same;
            for (size_t i = same; i < got.size(); ++i)
                ASSERT_EQ(got[i], 0) << "cut at " << cut << ", plane " << plane << ", sample " << i;
            // same < size means this plane ended early, so later planes get same = 0 and must be
            // all zeros.
            ended = ended || same < got.size();
        }
    }
}

TEST(SpbDecoder, ImplausibleSizeIsRefused)
{
    // 65535 × 65535 would be a 12 GiB picture from eight bytes.
    Bytes member = {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    EXPECT_EQ(spbMemberLength(member.data(), member.size(), nullptr), 0u);
    // A buffer smaller than the picture the header claims makes the decoder refuse outright rather
    // than fill what fits.
    Bytes small(64);
    EXPECT_EQ(decodeSpbMember(member.data(), member.size(), nullptr, small.data(), small.size()), 0u)
        << "decoding must refuse a buffer smaller than the picture";
}

// ---- LZSS: hand-made streams ------------------------------------------

struct LzssCase {
    const char* name;
    const char* bits;
    size_t decoded_length;
    Bytes expected;
};

class LzssStream : public ::testing::TestWithParam<LzssCase> {};

TEST_P(LzssStream, DecodesToKnownBytes)
{
    const LzssCase& c = GetParam();
    Bytes stream = bitsToBytes(c.bits);
    // Four 0xEE guard bytes follow the decoded length, which is all the decoder is told it may
    // write.
    Bytes out(c.decoded_length + 4, 0xEE);
    // No key is passed.
    size_t count = decodeLzssMember(stream.data(), stream.size(), nullptr, out.data(), c.decoded_length);
    out.resize(c.decoded_length + 4);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + count), c.expected);
    for (size_t i = c.decoded_length; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
}

// A token is either a 1 flag then an 8-bit literal, or a 0 flag then an 8-bit window position and
// a 4-bit count that copies count+2 bytes. So 0100 copies 6 bytes and 1111 copies 17, and the
// first literal lands at window position 239.
INSTANTIATE_TEST_SUITE_P(
    Cases, LzssStream,
    ::testing::Values(
        // A copy from window position 0 of count 0 yields two bytes of the
        // zeroed initial window.
        LzssCase{"CopyFromInitialWindow", "0 00000000 0000", 2, {0, 0}},
        // 'a' lands at 239; copying 6 from 239 reads what the copy writes.
        LzssCase{"OverlappingCopyRepeats", "1 01100001 | 0 11101111 0100", 7, toBytes("aaaaaaa")},
        // "xy" at 239-240; copy 4 from 238: zero, x, y, then the zero the
        // copy itself wrote at 241.
        LzssCase{"CopyAcrossWindowStart", "1 01111000 1 01111001 | 0 11101110 0010", 6,
                 Bytes{'x', 'y', 0, 'x', 'y', 0}},
        // A 17-byte copy is cut at the decoded length.
        LzssCase{"CopyCutAtDecodedLength", "1 01100010 | 0 11101111 1111", 5, toBytes("bbbbb")},
        // The stream ends inside a token: what was produced is returned.
        LzssCase{"TruncatedToken", "1 01100011 | 0 1110", 10, toBytes("c")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzssDecoder, EncoderRoundTripsAndWrapsTheWindow)
{
    std::mt19937 random(5);
    // Sizes from empty to 5000. The larger ones run past the 256 window positions an 8-bit
    // position can address, so writing wraps around.
    for (size_t size : {0u, 1u, 2u, 17u, 300u, 5000u}) {
        Bytes data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<unsigned char>(i % 97 < 60 ? "repeat me "[i % 10] : random() & 0xff);
        Bytes stream = encodeLZSS(data.data(), data.size());
        Bytes out(size);
        EXPECT_EQ(decodeLzssMember(stream.data(), stream.size(), nullptr, out.data(), size), size);
        EXPECT_EQ(out, data) << size;
    }
}

TEST(LzssDecoder, InputInPiecesOfAnySizeDecodesAlike)
{
    const Bytes data = repetitiveData(20000);
    const Bytes stream = encodeLZSS(data.data(), data.size());
    const unsigned char* key = testKeyTable();
    unsigned char inverse[256];
    for (int i = 0; i < 256; ++i) inverse[key[i]] = static_cast<unsigned char>(i);
    Bytes keyed;
    // Scrambling the stream with the key's inverse means that decoding through the key restores
    // it.
    for (unsigned char b : stream) keyed.push_back(inverse[b]);
    // Every piece size decodes both the plain and the keyed stream. 100000 is larger than the
    // whole stream, which then arrives in one read.
    for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(4095), size_t(100000)}) {
        for (const unsigned char* table : {identityKeyTable(), key}) {
            PieceInput in(table == key ? keyed : stream, piece);
            BitReader bits(table);
            Bytes out(data.size());
            EXPECT_EQ(decodeLzssStream(bits, in, out.data(), out.size()), data.size()) << piece;
            EXPECT_EQ(out, data) << "pieces of " << piece << (table == key ? ", keyed" : "");
        }
    }
}

TEST(LzssDecoder, EveryTruncationGivesAPrefixAndTouchesNothingAfterIt)
{
    const Bytes data = repetitiveData(3000);
    const Bytes stream = encodeLZSS(data.data(), data.size());
    size_t last_count = 0;
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Bytes out(data.size(), 0xEE);
        // The decoder is given the first cut bytes and room for all 3000.
        size_t count = decodeLzssMember(stream.data(), cut, nullptr, out.data(), out.size());
        // Each extra input byte may add output but never takes any away.
        ASSERT_GE(count, last_count) << "cut at " << cut;
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count), data.begin()))
            << "cut at " << cut;
        ASSERT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(),
                                [](unsigned char b) { return b == 0xEE; }))
            << "bytes written after the " << count << " decoded from a cut at " << cut;
        last_count = count;
    }
    EXPECT_EQ(last_count, data.size());
}

// ---- NBZ ------------------------------------------------------------

// bzip2 -9 of "hello hello hello\n", made by the reference tool.
const Bytes HELLO_BZ2 = {0x42, 0x5a, 0x68, 0x39, 0x31, 0x41, 0x59, 0x26, 0x53, 0x59, 0xe5, 0xb5, 0xf3, 0x09, 0x00, 0x00,
                         0x04, 0x51, 0x00, 0x00, 0x10, 0x40, 0x00, 0x02, 0x44, 0xa0, 0x00, 0x21, 0xb5, 0x18, 0x0c, 0x02,
                         0x90, 0x69, 0xc2, 0xa3, 0x0b, 0xb9, 0x22, 0x9c, 0x28, 0x48, 0x72, 0xda, 0xf9, 0x84, 0x80};

Bytes nbzMember(uint32_t length, const Bytes& bz2)
{
    Bytes member;
    member.reserve(4 + bz2.size());
    // The decoded length, 4 bytes big-endian, comes before the bzip2 stream.
    for (int shift = 24; shift >= 0; shift -= 8) member.push_back(static_cast<unsigned char>(length >> shift));
    for (unsigned char b : bz2) member.push_back(b);
    return member;
}

TEST(NbzDecoder, DecodesKnownStream)
{
    Bytes member = nbzMember(18, HELLO_BZ2);
    ASSERT_EQ(nbzMemberLength(member.data(), member.size(), nullptr), 18u);
    Bytes out(18);
    EXPECT_EQ(decodeNbzMember(member.data(), member.size(), nullptr, out.data(), out.size()), 18u);
    EXPECT_EQ(out, toBytes("hello hello hello\n"));
}

TEST(NbzDecoder, StopsAtHeaderLengthAndAtCapacity)
{
    // The header claims 5, so decoding stops there although the buffer holds 18 and the stream has
    // more.
    Bytes shorter = nbzMember(5, HELLO_BZ2);
    Bytes out(18, 0xEE);
    EXPECT_EQ(decodeNbzMember(shorter.data(), shorter.size(), nullptr, out.data(), out.size()), 5u);
    EXPECT_EQ(out[5], 0xEE);

    // The header claims 1000 but the capacity is 10, so the capacity wins and out[10] keeps its
    // guard.
    Bytes longer = nbzMember(1000, HELLO_BZ2);
    EXPECT_EQ(decodeNbzMember(longer.data(), longer.size(), nullptr, out.data(), 10), 10u);
    EXPECT_EQ(out[10], 0xEE);
    Bytes room(1000);
    // With room for 1000, the stream runs out at 18 bytes, well before the header's claim.
    EXPECT_EQ(decodeNbzMember(longer.data(), longer.size(), nullptr, room.data(), room.size()), 18u)
        << "the stream's end ends decoding";
}

TEST(NbzDecoder, CorruptOrTruncatedStreamsEndQuietly)
{
    // Only 20 bytes of the stream remain, so fewer than 18 bytes come out and no error is raised.
    Bytes truncated = nbzMember(18, Bytes(HELLO_BZ2.begin(), HELLO_BZ2.begin() + 20));
    Bytes out(18);
    EXPECT_LT(decodeNbzMember(truncated.data(), truncated.size(), nullptr, out.data(), out.size()), 18u);
    // Bytes that are not bzip2 at all give nothing.
    Bytes garbage = nbzMember(18, toBytes("not bzip2 at all"));
    EXPECT_EQ(decodeNbzMember(garbage.data(), garbage.size(), nullptr, out.data(), out.size()), 0u);
}

TEST(NbzDecoder, GigabyteClaimFromTinyMemberIsRefused)
{
    // 0xF0000000 bytes claimed from a stream of a few dozen bytes is refused, so nbzMemberLength
    // reports 0.
    Bytes member = nbzMember(0xF0000000u, HELLO_BZ2);
    EXPECT_EQ(nbzMemberLength(member.data(), member.size(), nullptr), 0u);
    // For NBZ, a 1 GiB stored member is allowed at most 512 MiB of decoded data.
    EXPECT_EQ(decodedLengthLimit(BaseReader::COMPRESSION_NBZ, 1 << 30), 512u << 20);
}

TEST(NbzDecoder, EncoderRoundTrips)
{
    Bytes data;
    // 100000 bytes of i × i shifted right by 7 and cut to a byte: patterned, but with no short
    // period.
    for (unsigned i = 0; i < 100000; ++i) data.push_back(static_cast<unsigned char>(i * i >> 7));
    Bytes member = encodeNBZ(data.data(), data.size());
    ASSERT_EQ(nbzMemberLength(member.data(), member.size(), nullptr), data.size());
    Bytes out(data.size());
    EXPECT_EQ(decodeNbzMember(member.data(), member.size(), nullptr, out.data(), out.size()), data.size());
    EXPECT_EQ(out, data);
}

}  // namespace
