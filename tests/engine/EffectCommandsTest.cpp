/*
 * Checks how effect, effectblank, effectcut and windoweffect statements are read. Each script runs
 * through ScriptRunner, and the engine's effect list, window effect and settings are then
 * inspected. Accepted definitions are appended in script order, repeated numbers included. A
 * number out of range, or a define-only statement after *start, stops the run with status -1 and
 * an error naming both the script line and the line within its label.
 */
#include "ScriptRunner.h"

namespace {

TEST(EffectDefinitions, AreKeptInOrderWithTheirKindDurationAndMask)
{
    ScriptRunner runner;
    // Number 5 is defined twice, once as 5,10,500 and later as 5,3,100; both are kept as separate
    // entries.
    ScriptRun result = runner.run(
        "*define\neffect 5,10,500\neffect 6,15,800,\"mask.png\"\neffect 7,2\neffect 5,3,100\n"
        "effectblank 30\neffectcut\ngame\n*start\nend\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto& list = result.engine->effects.effect_list;
    // Four effect statements give four entries. effectblank and effectcut set values in settings
    // and add nothing to this list.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].no, 5);
    EXPECT_EQ(list[0].kind, 10);
    EXPECT_EQ(list[0].duration, 500);
    // The first definition gives no mask argument, so its image name stays empty.
    EXPECT_TRUE(list[0].anim.image_name.empty());
    EXPECT_EQ(list[1].kind, 15);
    EXPECT_EQ(list[1].duration, 800);
    EXPECT_EQ(list[1].anim.image_name, "mask.png");
    // A definition with the kind alone keeps the default duration.
    EXPECT_EQ(list[2].kind, 2);
    EXPECT_EQ(list[2].duration, 0);
    // The second definition of 5 comes last, after 6 and 7, so entries follow statement order and
    // are not sorted or merged by number.
    EXPECT_EQ(list[3].no, 5);
    EXPECT_EQ(result.engine->settings.effect_blank, 30);
    EXPECT_TRUE(result.engine->settings.effect_cut_flag);
    EXPECT_EQ(result.err, "");
}

TEST(EffectDefinitions, WindowEffectIsReadAnywhereAndAnOutOfRangeLoneKindBecomesNone)
{
    ScriptRunner runner;
    // windoweffect is used after *start, where effect itself would be refused. Kind 300 is
    // reported on err, but the run still exits 0.
    ScriptRun result = runner.run("*define\ngame\n*start\nwindoweffect 10,700,\"m.png\"\nwindoweffect 300\nend\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "Effect 300 out of range: using 0.\n");
    const auto& effect = result.engine->effects.window_effect;
    EXPECT_EQ(effect.kind, 0);
    // The lone kind leaves the duration and mask of the earlier statement.
    EXPECT_EQ(effect.duration, 700);
    EXPECT_EQ(effect.anim.image_name, "m.png");

    // The later statement gives both kind and duration, so both replace the earlier values.
    ScriptRun second = runner.run("*define\ngame\n*start\nwindoweffect 10,100,\"m.png\"\nwindoweffect 18,250\nend\n");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.engine->effects.window_effect.kind, 18);
    EXPECT_EQ(second.engine->effects.window_effect.duration, 250);
    // A duration without a mask empties the mask record.
    EXPECT_TRUE(second.engine->effects.window_effect.anim.image_name.empty());
}

TEST(EffectDefinitions, TheWindowTransitionStartsInstant)
{
    ScriptRunner runner;
    ScriptRun result = runner.run("*define\ngame\n*start\nend\n");
    ASSERT_EQ(result.status, 0);
    // With no windoweffect statement, the window effect has kind 1 and no duration, and no effect
    // entries exist.
    EXPECT_EQ(result.engine->effects.window_effect.kind, 1);
    EXPECT_EQ(result.engine->effects.window_effect.duration, 0);
    EXPECT_TRUE(result.engine->effects.effect_list.empty());
}

// Pairs a script with the exact err text it must produce.
struct RefusedEffect {
    const char* script;
    const char* error;
};

class RefusedEffects : public ::testing::TestWithParam<RefusedEffect> {};

TEST_P(RefusedEffects, StopTheScript)
{
    ScriptRunner runner;
    ScriptRun result = runner.run(GetParam().script);
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.err, GetParam().error);
    // The list is empty in every refused case, including the two refused inside *define.
    EXPECT_TRUE(result.engine->effects.effect_list.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, RefusedEffects,
    ::testing::Values(
        RefusedEffect{"*define\neffect 1,10,100\ngame\n*start\nend\n",
                      "Error at line 2: Effect No. is out of range\n(*define line 1)\n"},
        RefusedEffect{"*define\neffect 256,10,100\ngame\n*start\nend\n",
                      "Error at line 2: Effect No. is out of range\n(*define line 1)\n"},
        RefusedEffect{"*define\ngame\n*start\neffect 5,10,100\nend\n",
                      "Error at line 4: effect: not in the define section\n(*start line 1)\n"},
        RefusedEffect{"*define\ngame\n*start\neffectblank 5\nend\n",
                      "Error at line 4: effectblank: not in the define section\n(*start line 1)\n"},
        RefusedEffect{"*define\ngame\n*start\neffectcut\nend\n",
                      "Error at line 4: effectcut: not in the define section.\n(*start line 1)\n"}));

}  // namespace
