// Transitions through the engine, headless: the old picture is composed,
// the model changes, setEffect prepares the step pictures and doEffect is
// called with the elapsed time set by hand, so each kind can be checked at
// its start, middle and end against values worked out from its arithmetic.
// The clock is virtual, so no time passes between the steps unless set.

#include "engine/SmallScreen.h"
#include "graphics/TransitionDraw.h"
#include "media/MediaEvents.h"
#include "media/MediaSystem.h"
#include "media/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t OLD = 0x204060, NEW = 0xC0A080;

class TransitionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_ = makeSmallScreenEngine();
        background(OLD);
        e().flush(REFRESH_BASE);
        // The new picture: a new background and, to tell places apart, a
        // sprite over the top-left quarter.
        background(NEW);
        e().compositor.dirty_rect.fill(64, 48);
    }
    void TearDown() override
    {
        // setEffect asks for the next step through the event queue.
        media::MediaEvent left;
        while (media::pollEvent(left)) {
        }
    }

    TavrelLabel& e() { return *engine_; }
    void background(uint32_t colour) { paintBackground(e(), colour); }
    uint32_t at(int x, int y) { return composedAt(e(), x, y); }

    // One step drawn at counter_ms (the time since the previous step is
    // taken as none).
    int stepAt(ScriptParser::Effect& effect, int counter_ms)
    {
        e().waits.effect_counter = counter_ms;
        e().transition.effect_start_time = media::getTicks();
        return e().doEffect(effect, true);
    }

    // Time stands still between setting the start and the step, so the
    // step sees exactly the counter it was given.
    media::VirtualClock clock_;
    media::ScopedClock use_clock_{clock_};
    std::unique_ptr<TavrelLabel> engine_;
};

ScriptParser::Effect makeEffect(int kind, int duration, int no = 0)
{
    ScriptParser::Effect effect;
    effect.kind = kind;
    effect.duration = duration;
    effect.no = no;
    return effect;
}

struct MiddleCase {
    const char* name;
    int kind;
    int no;
    int x, y;
    uint32_t expected;  // at counter 500 of 1000
};

class TransitionKinds : public TransitionRun, public ::testing::WithParamInterface<MiddleCase> {};

// 64x48: shutters of 16, curtains of 24.
TEST_P(TransitionKinds, StartMiddleAndEnd)
{
    const MiddleCase& c = GetParam();
    ScriptParser::Effect effect = makeEffect(c.kind, 1000, c.no);
    EXPECT_EQ(e().setEffect(effect, true, true), RESULT_WAIT | RESULT_REREAD);
    EXPECT_EQ(e().waits.wait_state, uint32_t(TavrelLabel::WAIT_EFFECT));
    EXPECT_EQ(at(c.x, c.y), OLD) << "start";
    EXPECT_EQ(stepAt(effect, 500), RESULT_WAIT | RESULT_REREAD);
    EXPECT_EQ(at(c.x, c.y), c.expected) << "middle";
    EXPECT_EQ(stepAt(effect, 1000), RESULT_CONTINUE);
    EXPECT_EQ(e().waits.wait_state, 0u);
    EXPECT_EQ(at(c.x, c.y), NEW) << "end";
    EXPECT_EQ(at(63, 47), NEW) << "end";
}

// Crossfade weight 128: each channel (127 * old + 128 * new) >> 8:
// 0x20,0xC0 -> 111 = 0x6F; 0x40,0xA0 -> 111 = 0x6F; 0x60,0x80 -> 111 = 0x6F.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionKinds,
    ::testing::Values(MiddleCase{"LeftShutterNew", 2, 0, 7, 5, NEW},
                      MiddleCase{"LeftShutterOld", 2, 0, 8, 5, OLD},
                      MiddleCase{"RightShutter", 3, 0, 6, 5, OLD},
                      MiddleCase{"TopShutter", 4, 0, 5, 7, NEW},
                      MiddleCase{"BottomShutter", 5, 0, 5, 15, OLD},
                      // g = 24: curtain k covers 24 - 9k columns (64 wide) or
                      // 24 - 12k rows (48 high) from 24k.
                      MiddleCase{"LeftCurtain", 6, 0, 50, 5, NEW},
                      MiddleCase{"RightCurtain", 7, 0, 40, 5, NEW},
                      MiddleCase{"TopCurtain", 8, 0, 5, 47, OLD},
                      MiddleCase{"BottomCurtain", 9, 0, 5, 13, NEW},
                      MiddleCase{"Crossfade", 10, 0, 30, 30, 0x6F6F6F},
                      MiddleCase{"ScrollRight", 11, 0, 31, 5, NEW},
                      MiddleCase{"ScrollLeft", 12, 0, 30, 5, OLD},
                      MiddleCase{"ScrollDown", 13, 0, 5, 23, NEW},
                      MiddleCase{"ScrollUp", 14, 0, 5, 22, OLD},
                      MiddleCase{"MaskFadeWithoutMask", 15, 0, 30, 30, 0x6F6F6F},
                      MiddleCase{"MosaicOut", 16, 0, 30, 30, OLD},
                      MiddleCase{"MosaicIn", 17, 0, 30, 30, NEW},
                      // 512 & 0xFF = 0: the old picture again (255 * c) >> 8.
                      MiddleCase{"SoftMaskFadeWithoutMask", 18, 0, 30, 30, 0x1F3F5F},
                      MiddleCase{"UnassignedKind", 60, 0, 30, 30, 0x6F6F6F}),
    [](const ::testing::TestParamInfo<MiddleCase>& info) { return std::string(info.param.name); });

TEST_F(TransitionRun, KindNoneReturnsAtOnceAndInstantEndsOnTheFirstStep)
{
    ScriptParser::Effect none = makeEffect(0, 1000);
    EXPECT_EQ(e().setEffect(none, true, true), RESULT_CONTINUE);
    EXPECT_EQ(e().waits.wait_state, 0u);
    EXPECT_EQ(at(5, 5), OLD);

    ScriptParser::Effect instant = makeEffect(1, 1000);
    EXPECT_EQ(e().setEffect(instant, true, true), RESULT_WAIT | RESULT_REREAD);
    EXPECT_EQ(stepAt(instant, 0), RESULT_CONTINUE);
    EXPECT_EQ(at(5, 5), NEW);
    EXPECT_EQ(e().waits.effect_counter, 0) << "no pause follows an instant change";
}

TEST_F(TransitionRun, ZeroDurationFinishesOnTheFirstStep)
{
    ScriptParser::Effect effect = makeEffect(10, 0);
    e().setEffect(effect, true, true);
    EXPECT_EQ(stepAt(effect, 0), RESULT_CONTINUE);
    EXPECT_EQ(at(5, 5), NEW);
}

TEST_F(TransitionRun, CtrlSkipAndUnattendedPlayEndATransitionOnTheNextStep)
{
    for (int way = 0; way < 3; ++way) {
        SetUp();
        ScriptParser::Effect effect = makeEffect(10, 10000);
        e().setEffect(effect, true, true);
        if (way == 0) e().waits.ctrl_keys = 1;
        if (way == 1) e().waits.skip_to_wait = true;
        if (way == 2) e().setAutoplay(1);
        EXPECT_EQ(stepAt(effect, 0), RESULT_CONTINUE) << way;
        EXPECT_EQ(at(5, 5), NEW) << way;
        EXPECT_EQ(effect.duration, 10000) << "the record keeps its duration";
    }
}

TEST_F(TransitionRun, EffectCutInSkipModeMakesACrossfadeInstant)
{
    e().settings.effect_cut_flag = true;
    e().setSkipMode(true);
    ScriptParser::Effect effect = makeEffect(10, 10000);
    e().setEffect(effect, true, true);
    EXPECT_EQ(stepAt(effect, 0), RESULT_CONTINUE);
    EXPECT_EQ(at(5, 5), NEW);
}

TEST_F(TransitionRun, QuakesShakeTheCurrentPictureAndRestoreIt)
{
    // The quake shows what is on the screen: make the screen the new picture.
    e().flush(REFRESH_BASE);
    ScriptParser::Effect quake = makeEffect(EFFECT_QUAKE_VERTICAL, 400, 2);
    e().compositor.dirty_rect.fill(64, 48);
    std::copy_n(e().compositor.accumulation_surface->pixels(), 64 * 48, e().compositor.effect_dst_surface->pixels());
    e().setEffect(quake, false, true);
    // a = 2, 50 of 400 ms: q = 21; rows above are black.
    stepAt(quake, 50);
    EXPECT_EQ(e().compositor.accumulation_surface->at(3, 20), 0xFF000000u);
    EXPECT_EQ(at(3, 21), NEW);
    stepAt(quake, 400);
    EXPECT_EQ(at(3, 20), NEW);
}

TEST_F(TransitionRun, TheTextWindowLeavesThroughItsOwnTransition)
{
    // Nothing to do while no window is shown.
    EXPECT_EQ(e().leaveTextDisplayMode(), 0);

    e().waits.display_mode = 1;
    e().effects.window_effect = makeEffect(10, 1000);
    EXPECT_EQ(e().leaveTextDisplayMode(), RESULT_WAIT | RESULT_REREAD);
    EXPECT_EQ(e().waits.wait_state, uint32_t(TavrelLabel::WAIT_EFFECT));
    e().waits.effect_counter = 2000;
    e().transition.effect_start_time = media::getTicks();
    // The finished leave asks for the statement to run again at once.
    EXPECT_EQ(e().leaveTextDisplayMode(), RESULT_CONTINUE | RESULT_NO_READ);
    EXPECT_EQ(e().waits.display_mode, 0);
    EXPECT_EQ(e().waits.wait_state, 0u);
}

TEST_F(TransitionRun, AWindowTransitionOfKindZeroLeavesAtOnceAndLetsTheCommandGoOn)
{
    e().waits.display_mode = 1;
    e().effects.window_effect = makeEffect(0, 0);
    EXPECT_EQ(e().leaveTextDisplayMode(), 0);
    EXPECT_EQ(e().waits.display_mode, 0);
    EXPECT_EQ(e().waits.wait_state, 0u);
    // Gone for good: the next picture command has nothing to leave.
    EXPECT_EQ(e().leaveTextDisplayMode(), 0);
}

TEST_F(TransitionRun, WhileSkippingTheWindowStaysUnlessForced)
{
    e().waits.display_mode = 1;
    e().setSkipMode(true);
    EXPECT_EQ(e().leaveTextDisplayMode(), 0);
    EXPECT_TRUE(e().transition.erase_pending);
    EXPECT_EQ(e().waits.display_mode, 1);
    e().effects.window_effect = makeEffect(1, 0);
    EXPECT_EQ(e().leaveTextDisplayMode(true), RESULT_WAIT | RESULT_REREAD);
    EXPECT_FALSE(e().transition.erase_pending);
}

TEST_F(TransitionRun, MaskFadesRevealDarkMaskAreasFirst)
{
    // A 2x1 mask tiled over the screen: even columns 0, odd columns 200.
    for (int kind : {EFFECT_MASK_FADE, EFFECT_SOFT_MASK_FADE}) {
        SetUp();
        ScriptParser::Effect effect = makeEffect(kind, 1000);
        effect.anim.num_of_cells = 1;
        effect.anim.allocImage(2, 1);
        effect.anim.image_surface->at(0, 0) = 0xFF000000;
        effect.anim.image_surface->at(1, 0) = 0xFF0000C8;
        e().setEffect(effect, true, true);
        // Hard at value 128: mask 0 is fully new ((255 * new) >> 8), mask 200 still old.
        // Soft at value 256: mask 0 weight 255, mask 200 weight 56:
        // (199 * old + 56 * new) >> 8 per channel.
        stepAt(effect, 500);
        EXPECT_EQ(at(10, 3), 0xBF9F7Fu) << kind;
        const uint32_t odd = kind == EFFECT_MASK_FADE ? 0x1F3F5Fu : 0x425466u;
        EXPECT_EQ(at(11, 3), odd) << kind;
        stepAt(effect, 1000);
        EXPECT_EQ(at(11, 3), NEW) << kind;
    }
}

}  // namespace
