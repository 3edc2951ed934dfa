#include "interp/components/CommandCache.h"

#include <gtest/gtest.h>

namespace {

// A statement's row is found again only while the same word is read at the
// same address: another word there (a statement read differently) or
// another address asks the tables again; a reset forgets every row.
TEST(CommandCache, FindsARowOnlyForItsAddressAndWord)
{
    CommandCache cache;
    const CBString add = "add", addition = "addition";
    const char statement[] = "add %0,1\nadd %1,1\n";
    cache.store(statement, {&add, {nullptr, DEFINE_ONLY, "refused"}});

    const auto* hit = cache.find(statement, "add");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->row.place, DEFINE_ONLY);
    EXPECT_STREQ(hit->row.refusal, "refused");
    EXPECT_EQ(hit->word, &add);

    EXPECT_EQ(cache.find(statement, "ad"), nullptr);
    EXPECT_EQ(cache.find(statement, "adx"), nullptr);
    EXPECT_EQ(cache.find(statement, "addition"), nullptr);
    EXPECT_EQ(cache.find(statement + 9, "add"), nullptr);

    cache.store(statement, {&addition, {nullptr, DEFINE_ONLY_DETAIL, nullptr}});
    EXPECT_EQ(cache.find(statement, "add"), nullptr);
    ASSERT_NE(cache.find(statement, "addition"), nullptr);
    EXPECT_EQ(cache.find(statement, "addition")->row.place, DEFINE_ONLY_DETAIL);

    cache.reset();
    EXPECT_EQ(cache.find(statement, "addition"), nullptr);
}

}  // namespace
