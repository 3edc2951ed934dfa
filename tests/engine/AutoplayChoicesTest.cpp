// The picks of unattended play: the seed alone decides them, and at one
// position every answer is taken once before any is taken again.

#include "engine/components/AutoplayChoices.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::vector<int> picks(unsigned seed, int count, const std::vector<int>& answers, int position = 7)
{
    AutoplayChoices choices;
    choices.seed(seed);
    std::vector<int> taken;
    for (int i = 0; i < count; ++i) taken.push_back(choices.choose(position, answers));
    return taken;
}

TEST(AutoplayChoices, TheSeedAloneDecidesThePicks)
{
    const std::vector<int> answers{1, 2, 3, 4, 5};
    EXPECT_EQ(picks(11, 20, answers), picks(11, 20, answers));
    bool differs = false;
    for (unsigned seed = 12; seed < 20 && !differs; ++seed) differs = picks(seed, 20, answers) != picks(11, 20, answers);
    EXPECT_TRUE(differs);
}

TEST(AutoplayChoices, EveryAnswerIsTakenOnceBeforeAnyAgainAtOnePosition)
{
    const std::vector<int> answers{3, 7, 9, 12};
    for (unsigned seed : {0u, 1u, 99u}) {
        const std::vector<int> taken = picks(seed, 4, answers);
        EXPECT_EQ(std::set<int>(taken.begin(), taken.end()), std::set<int>(answers.begin(), answers.end())) << seed;
    }
    // Another position has its own record.
    AutoplayChoices choices;
    choices.seed(5);
    const int first = choices.choose(1, {1, 2});
    EXPECT_NE(choices.choose(1, {1, 2}), first);
    choices.choose(2, {1, 2});
    EXPECT_EQ(choices.choices_made, 3);
    // With one answer there is nothing to choose but it.
    EXPECT_EQ(choices.choose(3, {42}), 42);
    EXPECT_EQ(choices.choose(3, {42}), 42);
}

}  // namespace
