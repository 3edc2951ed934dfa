#include "script/ByteScan.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

namespace {

// The vector paths (where the build has them) against the plain loops,
// over bytes that hold the values sought at every position, next to
// values one apart and with the top bit set.
TEST(ByteScan, VectorAndPlainPathsAgree)
{
    std::mt19937 random(7);
    const unsigned char alphabet[] = {'\r', '\n', '*', 0xEF, 0x8A, 0x0C, 0x0E, 0x2B, 0x29, 'a', 0x00, 0xFF};
    std::vector<unsigned char> bytes(64 + 16);
    for (int round = 0; round < 2000; ++round) {
        for (unsigned char& b : bytes) b = alphabet[random() % sizeof alphabet];
        if (round < 64) bytes.assign(bytes.size(), 'a'), bytes[round] = '\r';  // each position alone
        if (round == 64) bytes.assign(bytes.size(), '\r');                     // every lane full
        for (unsigned char value : {0x0D, 0x0A, 0x2A, 0xEF}) {
            for (size_t at = 0; at + 16 <= bytes.size(); at += 5)
                ASSERT_EQ(byte_scan::matchMask16(&bytes[at], value), byte_scan::matchMask16Portable(&bytes[at], value))
                    << "round " << round << " at " << at;
            const byte_scan::Run64 run(bytes.data());
            const uint64_t mask = byte_scan::matchMask64Portable(bytes.data(), value);
            ASSERT_EQ(run.mask(value), mask) << "round " << round;
            ASSERT_EQ(run.any(value), mask != 0) << "round " << round;
            ASSERT_EQ(run.count(value), byte_scan::popcount64Portable(mask)) << "round " << round;
        }
    }
}

// Every byte value at every position: which are name bytes, and each
// one's lower-case form.
TEST(ByteScan, NameBytesAgreeWithThePlainLoop)
{
    std::vector<unsigned char> bytes(256 + 16);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    for (size_t at = 0; at + 16 <= bytes.size(); ++at) {
        unsigned char lower[16], lower_plain[16];
        const uint32_t mask = byte_scan::nameBytes16(&bytes[at], lower);
        ASSERT_EQ(mask, byte_scan::nameBytes16Portable(&bytes[at], lower_plain)) << "at " << at;
        ASSERT_EQ(std::vector<unsigned char>(lower, lower + 16), std::vector<unsigned char>(lower_plain, lower_plain + 16))
            << "at " << at;
    }
    unsigned char lower[16];
    const unsigned char sample[17] = "aZ_09@[`{/:\x80\xC1\xDA~";
    EXPECT_EQ(byte_scan::nameBytes16Portable(sample, lower), 0x1Fu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lower), 5), "az_09");
}

TEST(ByteScan, PopcountCountsEveryBit)
{
    std::mt19937_64 random(11);
    std::vector<uint64_t> values = {0, ~uint64_t(0), uint64_t(1) << 63, 1, 0x8000000000000001ull, 0x5555555555555555ull};
    for (int i = 0; i < 1000; ++i) values.push_back(random() & random());
    for (uint64_t x : values) {
        const unsigned expected = static_cast<unsigned>(std::bitset<64>(x).count());
        EXPECT_EQ(byte_scan::popcount64Portable(x), expected) << std::hex << x;
        EXPECT_EQ(byte_scan::popcount64(x), expected) << std::hex << x;
    }
}

}  // namespace
