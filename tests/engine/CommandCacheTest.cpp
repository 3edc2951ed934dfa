#include "interp/components/CommandCache.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// The script store keeps pointers to remembered commands beside the words
// it has read, so a command must stay where it is and keep the first row
// remembered for its word; each table key has its own.
TEST(CommandCache, KeepsOneCommandPerTableKeyWhereItStays)
{
    CommandCache cache;
    const CBString add = "add", addition = "addition";
    const CommandCache::Command& first = cache.remember(add, {nullptr, DEFINE_ONLY, "refused"});
    EXPECT_EQ(first.word, &add);
    EXPECT_EQ(first.row.place, DEFINE_ONLY);
    EXPECT_STREQ(first.row.refusal, "refused");

    const CommandCache::Command& other = cache.remember(addition, {nullptr, DEFINE_ONLY_DETAIL, nullptr});
    EXPECT_NE(&other, &first);
    EXPECT_EQ(other.word, &addition);
    std::deque<CBString> keys;  // table keys stay where they are
    for (int i = 0; i < 100; ++i) cache.remember(keys.emplace_back("word" + std::to_string(i)), {nullptr, ANYWHERE, nullptr});

    const CommandCache::Command& again = cache.remember(add, {nullptr, ANYWHERE, nullptr});
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.row.place, DEFINE_ONLY);
    EXPECT_EQ(first.word, &add);
}

}  // namespace
