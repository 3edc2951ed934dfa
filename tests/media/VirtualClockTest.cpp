// The virtual clock tests run engines on: time moves only when the event
// wait would block (or, a step, when the engine asks for its next step at
// once), timers fire on the waiting thread in a fixed order, and while a
// real-time source is counted real time passes instead of being jumped.
// Without the media layer, events travel on the clock's own queue.

#include "media/Clock.h"
#include "media/EventQueue.h"
#include "media/MediaEvents.h"
#include "media/MediaSystem.h"
#include "media/MediaTimer.h"
#include "media/VirtualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Posts the timer's tag (its param) as the code of a TIMER_EVENT.
uint32_t postTag(uint32_t, void* param)
{
    media::pushUserEvent(media::TIMER_EVENT, static_cast<int>(reinterpret_cast<intptr_t>(param)));
    return 0;
}

void* tag(intptr_t value) { return reinterpret_cast<void*>(value); }

class VirtualTime : public ::testing::Test {
protected:
    // The code of the next event and the clock's time when it came.
    std::pair<int, uint32_t> next()
    {
        media::MediaEvent event;
        EXPECT_TRUE(media::waitEvent(event));
        return {event.code, media::getTicks()};
    }

    media::VirtualClock clock_{1000};
    media::ScopedClock use_{clock_};
};

TEST_F(VirtualTime, WaitJumpsToTheEarliestTimerAndTimersDueTogetherFireInArmingOrder)
{
    EXPECT_EQ(media::getTicks(), 1000u);
    // Far beyond any test's time limit: only a jump can reach them.
    ASSERT_NE(media::addTimer(3600000, postTag, tag(1)), 0);
    ASSERT_NE(media::addTimer(20, postTag, tag(2)), 0);
    ASSERT_NE(media::addTimer(3600000, postTag, tag(3)), 0);
    ASSERT_NE(media::addTimer(20, postTag, tag(4)), 0);
    const std::vector<std::pair<int, uint32_t>> expected = {
        {2, 1020u}, {4, 1020u}, {1, 3601000u}, {3, 3601000u}};
    for (const auto& want : expected) EXPECT_EQ(next(), want);
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(VirtualTime, ACancelledTimerNeverFiresAndUnknownIdsAreHarmless)
{
    const int cancelled = media::addTimer(10, postTag, tag(1));
    ASSERT_NE(media::addTimer(30, postTag, tag(2)), 0);
    media::removeTimer(cancelled);
    media::removeTimer(cancelled);
    media::removeTimer(0);
    media::removeTimer(12345);
    EXPECT_EQ(next(), std::make_pair(2, 1030u));
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

// An engine keeps its timer's id beyond the clock of one test run and
// cancels it later, when another clock may be in force.
TEST(VirtualClocks, AnIdFromAnEarlierClockNeverCancelsATimerOfALaterOne)
{
    int earlier_id = 0;
    {
        media::VirtualClock earlier;
        media::ScopedClock use(earlier);
        earlier_id = media::addTimer(10, postTag, tag(1));
        ASSERT_NE(earlier_id, 0);
    }
    media::VirtualClock later;
    media::ScopedClock use(later);
    ASSERT_NE(media::addTimer(10, postTag, tag(2)), 0);
    media::removeTimer(earlier_id);
    EXPECT_EQ(later.pendingTimers(), 1u);
}

// Re-arms itself with the next of its intervals until they run out.
struct Rearming {
    std::vector<uint32_t> intervals;
    size_t calls = 0;
    static uint32_t callback(uint32_t, void* param)
    {
        auto* self = static_cast<Rearming*>(param);
        media::pushUserEvent(media::TIMER_EVENT, static_cast<int>(self->calls));
        return self->calls < self->intervals.size() ? self->intervals[self->calls++] : 0;
    }
};

TEST_F(VirtualTime, ACallbackThatReArmsIsCalledAgainAfterTheIntervalItReturned)
{
    Rearming rearming{{25, 5}};
    ASSERT_NE(media::addTimer(10, Rearming::callback, &rearming), 0);
    ASSERT_NE(media::addTimer(38, postTag, tag(99)), 0);
    EXPECT_EQ(next(), std::make_pair(0, 1010u));
    EXPECT_EQ(next(), std::make_pair(1, 1035u));
    EXPECT_EQ(next(), std::make_pair(99, 1038u));
    EXPECT_EQ(next(), std::make_pair(2, 1040u));
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

// Cancels its own timer (whose id it is given) and asks to be re-armed.
uint32_t cancelSelf(uint32_t, void* param)
{
    media::removeTimer(*static_cast<int*>(param));
    media::pushUserEvent(media::TIMER_EVENT, 7);
    return 10;
}

TEST_F(VirtualTime, ATimerCancelledByItsOwnCallbackIsNotReArmed)
{
    int id = 0;
    id = media::addTimer(10, cancelSelf, &id);
    ASSERT_NE(id, 0);
    EXPECT_EQ(next(), std::make_pair(7, 1010u));
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(VirtualTime, AnEventAlreadyQueuedCostsOneStepAndTimersDueMeanwhileFollowIt)
{
    ASSERT_NE(media::addTimer(1, postTag, tag(2)), 0);
    ASSERT_TRUE(media::pushUserEvent(media::TIMER_EVENT, 1));
    EXPECT_EQ(next(), std::make_pair(1, 1001u));
    // The timer fell due during that step; its event was queued by then,
    // so it too costs a step.
    EXPECT_EQ(next(), std::make_pair(2, 1002u));
    // An engine that keeps asking for its next step at once sees time pass.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(media::pushUserEvent(media::TIMER_EVENT, 3));
    for (uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(next(), std::make_pair(3, 1002u + i));
}

TEST_F(VirtualTime, AdvanceRunsTheTimersOnTheWayInOrder)
{
    ASSERT_NE(media::addTimer(50, postTag, tag(2)), 0);
    ASSERT_NE(media::addTimer(10, postTag, tag(1)), 0);
    ASSERT_NE(media::addTimer(500, postTag, tag(3)), 0);
    clock_.advance(100);
    EXPECT_EQ(media::getTicks(), 1100u);
    EXPECT_EQ(clock_.pendingTimers(), 1u);
    media::MediaEvent event;
    ASSERT_TRUE(media::pollEvent(event));
    EXPECT_EQ(event.code, 1);
    ASSERT_TRUE(media::pollEvent(event));
    EXPECT_EQ(event.code, 2);
    EXPECT_FALSE(media::pollEvent(event));
    clock_.removeAllTimers();
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(VirtualTime, WithNothingPendingTheWaitOnItsOwnQueueFailsInsteadOfHanging)
{
    media::MediaEvent event;
    EXPECT_FALSE(media::waitEvent(event));
    EXPECT_EQ(media::getTicks(), 1000u);
}

TEST_F(VirtualTime, WithoutTheMediaLayerEventsTravelOnTheClocksQueueAsPosted)
{
    media::MediaEvent key;
    key.kind = media::MediaEvent::KEY_UP;
    key.key = media::KEY_RETURN;
    key.alt = true;
    media::MediaEvent wheel;
    wheel.kind = media::MediaEvent::MOUSE_BUTTON_UP;
    wheel.button = media::BUTTON_WHEEL_DOWN;
    wheel.x = 12;
    wheel.y = 34;
    ASSERT_TRUE(media::pushEvent(key));
    ASSERT_TRUE(media::pushEvent(wheel));

    media::MediaEvent bad_button = wheel;
    bad_button.button = 9;
    media::MediaEvent wheel_down = wheel;
    wheel_down.kind = media::MediaEvent::MOUSE_BUTTON_DOWN;
    media::MediaEvent exposed;
    exposed.kind = media::MediaEvent::EXPOSED;
    EXPECT_FALSE(media::pushEvent(bad_button));
    EXPECT_FALSE(media::pushEvent(wheel_down));
    EXPECT_FALSE(media::pushEvent(exposed));
    EXPECT_FALSE(media::pushUserEvent(99));

    media::MediaEvent seen;
    ASSERT_TRUE(clock_.ownQueue()->peek(seen));
    EXPECT_EQ(seen.kind, media::MediaEvent::KEY_UP);
    ASSERT_TRUE(media::peekEvent(seen));
    EXPECT_EQ(seen.key, media::KEY_RETURN);
    ASSERT_TRUE(media::pollEvent(seen));
    EXPECT_TRUE(seen.alt);
    ASSERT_TRUE(media::pollEvent(seen));
    EXPECT_EQ(seen.button, media::BUTTON_WHEEL_DOWN);
    EXPECT_EQ(seen.x, 12);
    EXPECT_EQ(seen.y, 34);
    EXPECT_FALSE(media::pollEvent(seen));
}

TEST_F(VirtualTime, ScopedClocksNestAndGiveTheOuterClockBack)
{
    {
        media::VirtualClock inner(5);
        media::ScopedClock use_inner(inner);
        EXPECT_EQ(media::getTicks(), 5u);
        EXPECT_EQ(&media::currentClock(), &inner);
    }
    EXPECT_EQ(&media::currentClock(), &clock_);
    EXPECT_EQ(media::getTicks(), 1000u);
}

// A sound that ends on the audio thread after some real time: while it is
// counted as a real-time source the clock must not jump to a later timer.
TEST_F(VirtualTime, WhileARealTimeSourceIsCountedRealTimePassesBeforeTheNextTimer)
{
    ASSERT_NE(media::addTimer(60000, postTag, tag(2)), 0);
    media::addRealTimeSource();
    std::thread audio([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        media::pushUserEvent(media::CHANNEL_END_EVENT, 0);
        media::removeRealTimeSource();
    });
    media::MediaEvent event;
    ASSERT_TRUE(media::waitEvent(event));
    audio.join();
    EXPECT_EQ(event.user_type, media::CHANNEL_END_EVENT);
    // The clock followed the wall clock while it waited, short of the timer.
    EXPECT_GE(media::getTicks(), 1020u);
    EXPECT_LT(media::getTicks(), 61000u);
    EXPECT_EQ(media::realTimeSources(), 0);
    // With the source gone, the clock jumps again.
    EXPECT_EQ(next(), std::make_pair(2, 61000u));
}

TEST(RealTimeSources, AnUnmatchedRemovalDoesNotHideALaterSource)
{
    ASSERT_EQ(media::realTimeSources(), 0);
    media::removeRealTimeSource();
    EXPECT_EQ(media::realTimeSources(), 0);
    media::addRealTimeSource();
    EXPECT_EQ(media::realTimeSources(), 1);
    media::removeRealTimeSource();
    EXPECT_EQ(media::realTimeSources(), 0);
}

// With the media layer started the clock drives SDL's queue: the timer's
// event comes through it at the timer's virtual moment, and an event
// already queued is never mistaken for an idle queue.
TEST(VirtualTimeOnTheMediaLayer, QueuedEventsComeFirstAndTimersPostAtTheirVirtualMoment)
{
    media::MediaSystem system;
    ASSERT_TRUE(system.ok()) << system.error();
    media::VirtualClock clock;
    media::ScopedClock use(clock);
    ASSERT_NE(media::addTimer(3600000, postTag, tag(5)), 0);
    // Taking an event marks the end of a poll cycle behind it; an event
    // posted afterwards waits behind that mark, and is still on the queue.
    ASSERT_TRUE(media::pushUserEvent(media::TIMER_EVENT, 3));
    media::MediaEvent event;
    ASSERT_TRUE(media::pollEvent(event));
    ASSERT_TRUE(media::pushUserEvent(media::TIMER_EVENT, 4));
    ASSERT_TRUE(media::waitEvent(event));
    EXPECT_EQ(event.code, 4);
    EXPECT_LT(media::getTicks(), 3600000u);

    do {
        ASSERT_TRUE(media::waitEvent(event));
    } while (event.kind != media::MediaEvent::USER);
    EXPECT_EQ(event.code, 5);
    EXPECT_EQ(media::getTicks(), 3600000u);
    EXPECT_FALSE(clock.ownQueue()->peek(event));
}

}  // namespace
