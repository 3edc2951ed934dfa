#pragma once

#include "graphics/AnimationInfo.h"
#include "graphics/Surface.h"
#include "movie/MoviePlayer.h"
#include "movie/SubtitleDefs.h"

#include <cstdint>
#include <memory>
#include <vector>

// The movie `mpegplay` plays, while it plays: the player (its decoding
// thread and its sound hooked into the mixer), the subtitles still to come
// and the text records they show, the picture as last composed, and what
// the player asked for meanwhile. The statement runs again on every pass
// of the event loop until the movie is over; nothing here outlives it but
// the release of a press that skipped it.
struct MoviePlayback {
    std::unique_ptr<movie::MoviePlayer> player;
    bool click_to_skip = false;
    // A press that may skip, or a quit request, came. Without
    // click_to_skip the movie still plays to its end.
    bool done = false;
    bool quit_requested = false;
    // The player's sound is the mixer's music, and counts as a real-time
    // source (media/Clock.h) while it plays.
    bool sound_hooked = false;
    uint32_t start_ticks = 0;  // the tick count when the movie started

    SubtitleDefs subtitles;
    // One slot per definition number; empty where nothing is shown.
    std::vector<std::unique_ptr<AnimationInfo>> overlays;
    // The logical screen as the movie last showed it: picture and overlays.
    std::unique_ptr<ImageBuffer> screen;

    // The press that skipped the movie: its release still belongs to the
    // movie, not to the wait that follows it. Survives the movie's end.
    enum class PendingRelease { NONE, BUTTON, KEY };
    PendingRelease pending_release = PendingRelease::NONE;
    int32_t pending_code = 0;  // the button or key

    bool playing() const { return player != nullptr; }

    // Forgets the movie once the engine has unhooked its sound and stopped
    // its player; the pending release stays.
    void reset()
    {
        MoviePlayback fresh;
        fresh.pending_release = pending_release;
        fresh.pending_code = pending_code;
        *this = std::move(fresh);
    }
};
