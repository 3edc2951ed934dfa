// Frames are presented at most once per refresh interval: the arithmetic of
// the pacer (intervals rounded so the rate is never exceeded, tick counts
// that wrap), and the window on a virtual clock, which holds back a frame
// asked for too soon and shows the latest picture once the interval is
// over, on the FRAME_DUE its timer posts.

#include "media/FramePacer.h"
#include "media/MediaEvents.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"
#include "media/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using media::FramePacer;

TEST(FramePacer, IntervalIsRoundedUpSoTheRateIsNeverExceeded)
{
    struct Case {
        int hz;
        std::uint32_t interval_ms;
    };
    const Case cases[] = {{0, 17}, {-1, 17}, {60, 17}, {59, 17}, {50, 20}, {75, 14},
                          {120, 9}, {144, 7}, {240, 5}, {1000, 1}, {5000, 1}};
    for (const Case& c : cases) EXPECT_EQ(FramePacer::intervalForRefreshRate(c.hz), c.interval_ms) << c.hz << " Hz";
}

TEST(FramePacer, DelaysAFrameUntilTheIntervalIsOverAcrossTheWrapOfTheTicks)
{
    FramePacer pacer;
    pacer.setInterval(17);
    const std::uint32_t start = UINT32_MAX - 5;
    EXPECT_EQ(pacer.delayAt(start), 0u) << "the first frame is never held";
    EXPECT_EQ(pacer.presented(start), UINT32_MAX);
    EXPECT_EQ(pacer.delayAt(start + 1), 16u);
    EXPECT_EQ(pacer.delayAt(start + 10), 7u) << "past the wrap";
    EXPECT_EQ(pacer.delayAt(start + 17), 0u);
    EXPECT_EQ(pacer.presented(start + 20), 20u);
    EXPECT_EQ(pacer.presented(start + 40), 20u);
    EXPECT_EQ(pacer.frames(), 3);
    EXPECT_EQ(pacer.shortestGap(), 20u);

    pacer.setInterval(0);
    EXPECT_EQ(pacer.delayAt(start + 41), 0u) << "pacing off";
}

class WindowPacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(system_.ok()) << system_.error();
        ASSERT_TRUE(window_.open(WIDTH, HEIGHT, false)) << window_.error();
        // The window's own notices (shown, exposed) are not the test's.
        media::MediaEvent left;
        while (media::pollEvent(left)) {
        }
    }

    // Fills the logical screen with `rgb` and asks for it to be shown.
    void show(std::uint32_t rgb)
    {
        std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT, 0xFF000000u | rgb);
        const SurfaceView view{pixels.data(), WIDTH, HEIGHT, WIDTH};
        const Rect all{0, 0, WIDTH, HEIGHT};
        window_.upload(view, &all, 1);
        window_.present();
    }

    std::uint32_t shownColour()
    {
        media::ImagePixels shown;
        EXPECT_TRUE(window_.readScreen(shown));
        return shown.pixels.empty() ? 0 : shown.pixels[0] & RGB_MASK;
    }

    // Waits on the clock for the window's FRAME_DUE (its timer must be
    // pending) and answers it as the event loop does.
    bool answerFrameDue()
    {
        media::MediaEvent event;
        do {
            if (!media::waitEvent(event)) return false;
        } while (event.kind != media::MediaEvent::FRAME_DUE);
        window_.presentHeldFrame();
        return true;
    }

    // Whether a FRAME_DUE is on the queue (taking everything queued).
    static bool frameDueQueued()
    {
        bool due = false;
        media::MediaEvent event;
        while (media::pollEvent(event)) due = due || event.kind == media::MediaEvent::FRAME_DUE;
        return due;
    }

    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 48;
    media::VirtualClock clock_{1000};
    media::ScopedClock use_{clock_};
    media::MediaSystem system_;
    media::MediaWindow window_;
};

TEST_F(WindowPacing, AFrameAskedForTooSoonIsHeldAndTheLatestPictureShownWhenTheIntervalIsOver)
{
    const std::uint32_t interval = window_.refreshIntervalMs();
    ASSERT_EQ(interval, 17u) << "the dummy display does not tell its rate: 60 Hz";
    ASSERT_EQ(window_.frames().frames(), 1) << "the black screen at opening";
    const std::uint32_t opened_at = media::getTicks();

    // Two pictures within the interval: neither is presented yet, and one
    // timer stands for both.
    show(0x102030);
    show(0x405060);
    EXPECT_EQ(window_.frames().frames(), 1);
    EXPECT_EQ(window_.msUntilNextFrame(), interval);
    EXPECT_EQ(clock_.pendingTimers(), 1u);

    ASSERT_TRUE(answerFrameDue());
    EXPECT_EQ(media::getTicks() - opened_at, interval);
    EXPECT_EQ(window_.frames().frames(), 2);
    EXPECT_EQ(window_.frames().shortestGap(), interval);
    EXPECT_EQ(shownColour(), 0x405060u);

    // Nothing is held any more: a late notice presents nothing.
    window_.presentHeldFrame();
    EXPECT_EQ(window_.frames().frames(), 2);
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(WindowPacing, ANoticeForAFrameAlreadyShownPresentsNothing)
{
    const std::uint32_t interval = window_.refreshIntervalMs();
    show(0x102030);  // held
    ASSERT_EQ(clock_.pendingTimers(), 1u);
    clock_.advance(interval);  // the timer fires: its FRAME_DUE is queued
    ASSERT_TRUE(frameDueQueued());
    window_.presentHeldFrame();
    EXPECT_EQ(window_.frames().frames(), 2);

    // Held again, then presented directly once the interval is over (an
    // expose, say) before the notice is taken: the notice then finds
    // nothing held and presents no third frame.
    show(0x405060);
    ASSERT_EQ(clock_.pendingTimers(), 1u);
    clock_.advance(interval - 1);
    EXPECT_FALSE(frameDueQueued());
    clock_.advance(1);
    window_.present();
    EXPECT_EQ(window_.frames().frames(), 3);
    EXPECT_EQ(clock_.pendingTimers(), 0u);
    ASSERT_TRUE(frameDueQueued());
    window_.presentHeldFrame();  // the stale notice
    EXPECT_EQ(window_.frames().frames(), 3);
    EXPECT_GE(window_.frames().shortestGap(), interval);
}

TEST_F(WindowPacing, WithoutPacingEveryPictureIsPresentedAtOnce)
{
    window_.setFramePacing(false);
    show(0x102030);
    show(0x405060);
    EXPECT_EQ(window_.frames().frames(), 3);
    EXPECT_EQ(window_.frames().shortestGap(), 0u);
    EXPECT_EQ(clock_.pendingTimers(), 0u);
    EXPECT_EQ(shownColour(), 0x405060u);
}

}  // namespace
