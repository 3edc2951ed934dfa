// The window and the sound card: starting the media layer, the window with
// its icon and title, the audio device, full screen.

#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "font/FontsStruct.h"
#include "graphics/resize_image.h"
#include "media/AudioDevice.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"

#include <cstdio>
#include <vector>

// The window's title until the script sets its caption; a distribution
// may build with its own game's title.
#ifndef TAVREL_GAME_TITLE
#define TAVREL_GAME_TITLE "Tavrel"
#endif

namespace {

constexpr int ICON_SIZE = 32;
constexpr int AUDIO_FREQUENCY = 44100;
constexpr int AUDIO_CHANNELS = 2;

// The window icon is always 32 x 32; other sizes are rescaled with the
// same filter the sprites use.
media::ImagePixels iconOfSize(const media::ImagePixels& image)
{
    if (image.width == ICON_SIZE && image.height == ICON_SIZE) return image;
    media::ImagePixels icon;
    icon.width = icon.height = ICON_SIZE;
    icon.pixels.assign(ICON_SIZE * ICON_SIZE, 0);
    std::vector<unsigned char> tmp(static_cast<size_t>(image.width) * 4 * image.height);
    resizeImage(reinterpret_cast<unsigned char*>(icon.pixels.data()), ICON_SIZE, ICON_SIZE, ICON_SIZE * 4,
                reinterpret_cast<const unsigned char*>(image.pixels.data()), image.width, image.height,
                image.width * 4, 4, tmp.data(), image.width * 4, 1);
    return icon;
}

}  // namespace

TavrelLabel::~TavrelLabel()
{
    removeTimer();
    // A movie's sound hook and decoder go before the mixer and the device.
    stopMovie();
    // The face table outlives the engine; it must not call back into it.
    Fonts.reader = nullptr;
    Fonts.paths = nullptr;
    Fonts.initialised = false;
    // The mixer's samples and music go before the device they play on.
    sound.mixer.reset();
    audio_device.reset();
    window.reset();
    media_system.reset();
}

void TavrelLabel::initSDL()
{
    if (options.headless_flag) media::useHeadlessDrivers();
    media_system = std::make_unique<media::MediaSystem>();
    if (!media_system->ok()) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", media_system->error().c_str());
        exitProgram(-1);
    }
    // The CD-ROM subsystem of old media layers no longer exists; CD
    // tracks are played from their file substitutes.

    window = std::make_unique<media::MediaWindow>();
    if (!window->open(screen_width, screen_height, options.fullscreen_mode)) {
        std::fprintf(stderr, "Couldn't set %dx%dx%d video mode: %s\n", screen_width, screen_height, 32,
                     window->error().c_str());
        exitProgram(-1);
    }
    if (debug_level >= 1) std::printf("renderer: %s\n", window->rendererNote().c_str());
    // The program's own icon resource is a Windows feature; elsewhere
    // "icon.png" is the only icon.
    media::ImagePixels icon;
    if (!options.use_app_icons_flag && media::loadImageFile("icon.png", icon) && icon.width > 0 && icon.height > 0)
        window->setIcon(iconOfSize(icon));
    settings.underline = screen_height - 1;
    applyWindowTitle();

    openAudio(AUDIO_FREQUENCY, media::AudioDevice::FORMAT_S16LSB, AUDIO_CHANNELS);
}

bool TavrelLabel::openAudio(int frequency, int format, int channels)
{
    sound.mixer.reset();
    if (!audio_device) audio_device = std::make_unique<media::AudioDevice>();
    if (!audio_device->open(frequency, format, channels)) {
        std::fprintf(stderr, "Couldn't open audio device!\n  reason: [%s].\n", audio_device->error().c_str());
        audio_open_flag = false;
        return false;
    }
    audio_open_flag = true;
    audio_format.frequency = audio_device->frequency();
    audio_format.format = audio_device->format();
    audio_format.channels = audio_device->channels();
    startSoundMixer();
    return true;
}

void TavrelLabel::applyWindowTitle()
{
    if (window) window->setTitle(window_title.empty() ? CBString(TAVREL_GAME_TITLE) : window_title);
}

void TavrelLabel::setFullscreen(bool on)
{
    if (!window || on == options.fullscreen_mode) return;
    if (window->setFullscreen(on)) options.fullscreen_mode = on;
}
