#include "engine/components/CommandCache.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    int handler = 0;
};

// A statement's row is found again only while the same word is read at the
// same address: another word there (a statement read differently) or
// another address asks the tables again.
TEST(CommandCache, FindsARowOnlyForItsAddressAndWord)
{
    CommandCache<Row, Row> cache;
    const CBString add = "add", addition = "addition";
    const Row base_row{1};
    const char statement[] = "add %0,1\nadd %1,1\n";
    cache.store(statement, {&add, &base_row, nullptr});

    const auto* hit = cache.find(statement, "add");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->base, &base_row);
    EXPECT_EQ(hit->engine, nullptr);
    EXPECT_EQ(hit->word, &add);

    EXPECT_EQ(cache.find(statement, "ad"), nullptr);
    EXPECT_EQ(cache.find(statement, "adx"), nullptr);
    EXPECT_EQ(cache.find(statement, "addition"), nullptr);
    EXPECT_EQ(cache.find(statement + 9, "add"), nullptr);

    cache.store(statement, {&addition, nullptr, &base_row});
    EXPECT_EQ(cache.find(statement, "add"), nullptr);
    ASSERT_NE(cache.find(statement, "addition"), nullptr);
    EXPECT_EQ(cache.find(statement, "addition")->engine, &base_row);
}

}  // namespace
