// The media layer on the dummy drivers: the window keeps its logical
// screen through resizes and full screen, the engine's event types travel
// through the queue with their codes, one-shot timers post from their
// thread, and the audio device reports what it granted.

#include "media/AudioDevice.h"
#include "media/MediaEvents.h"
#include "media/MediaSystem.h"
#include "media/MediaTimer.h"
#include "media/MediaWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Media : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(system_.ok()) << system_.error();
        media::MediaEvent left;
        while (media::pollEvent(left)) {
        }
    }

    // The next event of the engine's own types, skipping window events.
    media::MediaEvent nextUserEvent()
    {
        media::MediaEvent event;
        while (media::waitEvent(event))
            if (event.kind == media::MediaEvent::USER) return event;
        return media::MediaEvent{};
    }

    media::MediaSystem system_;
};

TEST_F(Media, WindowScalesTheLogicalScreenThroughResizeAndFullScreen)
{
    media::MediaWindow window;
    ASSERT_TRUE(window.open(800, 600, false)) << window.error();
    window.setTitle("Title");
    int width = 0, height = 0;
    window.windowSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    window.resize(1000, 500);
    window.present();
    window.windowSize(width, height);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 500);
    window.logicalSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    ASSERT_TRUE(window.setFullscreen(true));
    EXPECT_TRUE(window.isFullscreen());
    ASSERT_TRUE(window.setFullscreen(false));
    EXPECT_FALSE(window.isFullscreen());
    window.logicalSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

TEST_F(Media, UserEventsKeepTheirTypeAndCode)
{
    const int types[] = {media::TIMER_EVENT, media::STREAM_END_EVENT, media::CDAUDIO_END_EVENT,
                         media::CHANNEL_END_EVENT, media::FADEOUT_TICK_EVENT};
    for (int type : types) ASSERT_TRUE(media::pushUserEvent(type, type * 2));
    for (int type : types) {
        media::MediaEvent event = nextUserEvent();
        EXPECT_EQ(event.user_type, type);
        EXPECT_EQ(event.code, type * 2);
    }
    EXPECT_FALSE(media::pushUserEvent(23));
    EXPECT_FALSE(media::pushUserEvent(31));
}

TEST_F(Media, InputEventsRoundTrip)
{
    media::MediaEvent key;
    key.kind = media::MediaEvent::KEY_UP;
    key.key = media::KEY_KP_ENTER;
    key.alt = true;
    ASSERT_TRUE(media::pushEvent(key));
    media::MediaEvent click;
    click.kind = media::MediaEvent::MOUSE_BUTTON_DOWN;
    click.button = media::BUTTON_RIGHT;
    click.x = 12;
    click.y = 34;
    ASSERT_TRUE(media::pushEvent(click));

    media::MediaEvent peeked, taken;
    ASSERT_TRUE(media::peekEvent(peeked));
    ASSERT_TRUE(media::pollEvent(taken));
    EXPECT_EQ(peeked.kind, media::MediaEvent::KEY_UP);
    EXPECT_EQ(taken.kind, media::MediaEvent::KEY_UP);
    EXPECT_EQ(taken.key, media::KEY_KP_ENTER);
    EXPECT_TRUE(taken.alt);
    ASSERT_TRUE(media::pollEvent(taken));
    EXPECT_EQ(taken.kind, media::MediaEvent::MOUSE_BUTTON_DOWN);
    EXPECT_EQ(taken.button, media::BUTTON_RIGHT);
    EXPECT_EQ(taken.x, 12);
    EXPECT_EQ(taken.y, 34);
}

TEST_F(Media, WheelNotchesArriveAsWheelButtonReleases)
{
    for (int button : {media::BUTTON_WHEEL_UP, media::BUTTON_WHEEL_DOWN}) {
        media::MediaEvent wheel;
        wheel.kind = media::MediaEvent::MOUSE_BUTTON_UP;
        wheel.button = button;
        ASSERT_TRUE(media::pushEvent(wheel));
        // Waiting, not polling: a poll may first meet the layer's own end
        // marker of the previous poll and report an empty queue.
        media::MediaEvent taken;
        ASSERT_TRUE(media::waitEvent(taken));
        EXPECT_EQ(taken.kind, media::MediaEvent::MOUSE_BUTTON_UP);
        EXPECT_EQ(taken.button, button);
    }
    // A wheel button has no press of its own.
    media::MediaEvent press;
    press.kind = media::MediaEvent::MOUSE_BUTTON_DOWN;
    press.button = media::BUTTON_WHEEL_UP;
    EXPECT_FALSE(media::pushEvent(press));
}

std::atomic<int> fired{0};

uint32_t postTimerEvent(uint32_t, void*)
{
    ++fired;
    media::pushUserEvent(media::TIMER_EVENT, 7);
    return 0;
}

TEST_F(Media, OneShotTimerPostsOnceAndNotAfterRemoval)
{
    fired = 0;
    uint32_t start = media::getTicks();
    int cancelled = media::addTimer(60, postTimerEvent, nullptr);
    ASSERT_NE(cancelled, 0);
    media::removeTimer(cancelled);
    ASSERT_NE(media::addTimer(40, postTimerEvent, nullptr), 0);

    media::MediaEvent event = nextUserEvent();
    EXPECT_EQ(event.user_type, media::TIMER_EVENT);
    EXPECT_EQ(event.code, 7);
    EXPECT_GE(media::getTicks() - start, 40u);
    // Past the cancelled timer's moment: it never fired.
    ASSERT_NE(media::addTimer(80, postTimerEvent, nullptr), 0);
    nextUserEvent();
    EXPECT_EQ(fired.load(), 2);
}

TEST_F(Media, AudioDeviceGrantsTheRequestedFormatOnTheDummyDriver)
{
    media::AudioDevice device;
    ASSERT_TRUE(device.open(44100, media::AudioDevice::FORMAT_S16LSB, 2)) << device.error();
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.frequency(), 44100);
    EXPECT_EQ(device.format(), media::AudioDevice::FORMAT_S16LSB);
    EXPECT_EQ(device.channels(), 2);
    EXPECT_EQ(device.bufferSamples(), media::AudioDevice::SILENT_BUFFER_SAMPLES);
    device.close();
    EXPECT_FALSE(device.isOpen());
}

// Real cards keep the long buffer that plays without gaps; only the silent
// dummy device, whose closing waits out three buffers, gets a short one.
TEST(AudioDeviceBuffer, OnlyTheSilentDriverGetsAShortBuffer)
{
    const struct {
        const char* driver;
        int samples;
    } cases[] = {{"dummy", media::AudioDevice::SILENT_BUFFER_SAMPLES},
                 {"pulseaudio", media::AudioDevice::BUFFER_SAMPLES},
                 {"pipewire", media::AudioDevice::BUFFER_SAMPLES},
                 {"alsa", media::AudioDevice::BUFFER_SAMPLES},
                 {"disk", media::AudioDevice::BUFFER_SAMPLES},
                 {nullptr, media::AudioDevice::BUFFER_SAMPLES}};
    for (const auto& c : cases)
        EXPECT_EQ(media::AudioDevice::bufferSamplesFor(c.driver), c.samples) << (c.driver ? c.driver : "(none)");
    EXPECT_EQ(media::AudioDevice::BUFFER_SAMPLES, 4096);
    // Three buffers (the one in hand and two to drain) within 40 ms at the
    // engine's 44.1 kHz.
    EXPECT_LE(3 * media::AudioDevice::SILENT_BUFFER_SAMPLES * 1000 / 44100, 40);
}

TEST_F(Media, FullScreenAndBackGivesTheWindowItsSizeAndTheWholePicture)
{
    media::MediaWindow window;
    ASSERT_TRUE(window.open(80, 60, false)) << window.error();
    // A picture whose every column and row differ: any crop shows.
    std::vector<uint32_t> pixels(80 * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) pixels[size_t(y) * 80 + x] = 0xFF000000u | uint32_t(x << 16) | uint32_t(y << 8);
    const Rect all{0, 0, 80, 60};
    window.upload(SurfaceView{pixels.data(), 80, 60, 80}, &all, 1);
    window.resize(200, 150);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(window.setFullscreen(true));
        ASSERT_TRUE(window.setFullscreen(false));
        int width = 0, height = 0;
        window.windowSize(width, height);
        EXPECT_EQ(width, 200) << "round " << round;
        EXPECT_EQ(height, 150) << "round " << round;
        EXPECT_EQ(window.viewport(), (Rect{0, 0, 200, 150}));
        media::ImagePixels shown;
        ASSERT_TRUE(window.readScreen(shown));
        ASSERT_EQ(shown.pixels.size(), pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(shown.pixels[i] & RGB_MASK, pixels[i] & RGB_MASK) << "pixel " << i << ", round " << round;
    }
}

// Sets an environment variable for the scope, then puts back what was.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST_F(Media, TheRendererIsChosenByTheEnvironmentAndSoftwareWhereNothingAccelerates)
{
    struct Case {
        const char* value;
        media::RendererChoice choice;
        const char* note;  // the start of the window's note on the dummy display
    };
    const Case cases[] = {
        {nullptr, media::RendererChoice::AUTOMATIC, "software (no display to accelerate)"},
        {"bogus", media::RendererChoice::AUTOMATIC, "software (no display to accelerate)"},
        {"software", media::RendererChoice::SOFTWARE, "software (TAVREL_RENDERER=software)"},
        // Asked for, but the dummy display has none: the window still opens.
        {"accelerated", media::RendererChoice::ACCELERATED, "software (no accelerated renderer"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env("TAVREL_RENDERER", c.value);
        const std::string what = c.value ? c.value : "unset";
        EXPECT_EQ(media::rendererChoiceFromEnvironment(), c.choice) << what;
        media::MediaWindow window;
        ASSERT_TRUE(window.open(64, 48, false)) << what << ": " << window.error();
        EXPECT_TRUE(window.softwareRenderer()) << what;
        EXPECT_FALSE(window.vsync()) << what << ": the software renderer never waits for the display";
        EXPECT_EQ(std::string(window.rendererNote().c_str()).rfind(c.note, 0), 0u) << window.rendererNote().c_str();
    }
}

TEST_F(Media, MissingPictureIsReportedNotDecoded)
{
    media::ImagePixels image;
    EXPECT_FALSE(media::loadImageFile("/nonexistent/icon.png", image));
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
