#pragma once

#include "common/StringUtil.h"

#include <cstdint>

namespace media {

// Keeps the media layer (timers, video and the event queue) started
// for as long as it lives. Several may live one after another in one
// process (the tests start an engine per case); the layer counts them.
class MediaSystem {
public:
    MediaSystem();
    ~MediaSystem();
    MediaSystem(const MediaSystem&) = delete;
    MediaSystem& operator=(const MediaSystem&) = delete;

    // False when the layer could not start; error() then says why.
    bool ok() const { return ok_; }
    const CBString& error() const { return error_; }

private:
    bool ok_ = false;
    CBString error_;
};

// Makes the layer start without a window system or sound card (its dummy
// drivers); call before the first MediaSystem.
void useHeadlessDrivers();

// Whether a window can be shown at all: false in a session whose
// environment names no display (no DISPLAY or WAYLAND_DISPLAY on X11 and
// Wayland systems) unless a video driver was chosen (SDL_VIDEODRIVER, the
// headless drivers). The layer need not be started.
bool displayAvailable();

// Milliseconds on the clock in force (media/Clock.h): for the real clock,
// since the media layer first started.
std::uint32_t getTicks();

// The media layer's text for the last failure.
CBString lastError();

}  // namespace media
