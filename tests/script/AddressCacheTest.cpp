#include "common/AddressCache.h"

#include <gtest/gtest.h>

namespace {

// However many addresses share a slot, a lookup answers the entry stored
// for that very address or nothing: never the entry of another address.
TEST(AddressCache, AnswersOnlyTheEntryOfThatAddress)
{
    AddressCache<int, 4> cache;  // 16 slots for 200 addresses
    char buffer[200] = {};
    for (int i = 0; i < 200; ++i) cache.store(buffer + i, i);
    int found = 0;
    for (int i = 0; i < 200; ++i) {
        if (const int* entry = cache.find(buffer + i)) {
            EXPECT_EQ(*entry, i);
            ++found;
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_LE(found, 16);  // a fixed size: later stores replace earlier ones
    ASSERT_NE(cache.find(buffer + 199), nullptr);
    EXPECT_EQ(*cache.find(buffer + 199), 199);

    cache.clear();
    EXPECT_EQ(cache.find(buffer + 199), nullptr);
    EXPECT_EQ(cache.find(nullptr), nullptr);
}

}  // namespace
