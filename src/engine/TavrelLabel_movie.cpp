// Movies: `mpegplay` plays one over the game with its sound and timed
// subtitles; `avi` only stops the music. The movie layer (src/movie)
// decodes on its own thread; everything here runs on the main thread. The
// statement runs again on every pass of the engine timer until the movie
// is over, so the event loop stays the one place where time passes and
// input arrives (movieEvent takes the player's input meanwhile).

#include "archive/GameFiles.h"
#include "engine/MovieScreen.h"
#include "engine/TavrelLabel.h"
#include "media/AudioDevice.h"
#include "media/Clock.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"
#include "movie/SubtitleFile.h"

#include <algorithm>
#include <cstdio>

namespace {

// Passes come at least this often (the subtitles and a skip are seen
// within it), and sooner when the next picture is due sooner.
constexpr int PASS_MS = 10;
// How long a pass waits for the decoder when no picture is ready to come
// next; a movie that decodes slower than it plays shows what it can.
constexpr int DECODER_WAIT_MS = 50;
// Before the clock starts, the first pictures and sound are decoded.
constexpr int PREBUFFER_MS = 500;

bool isEnterKey(int32_t key) { return key == media::KEY_RETURN || key == media::KEY_KP_ENTER; }

// The keys that switch full screen keep doing so while a movie plays.
bool switchesScreen(const media::MediaEvent& event)
{
    return (isEnterKey(event.key) && event.alt) || event.key == media::KEY_F1 + 10;
}

// The keys that skip a movie (when the script allows it).
bool skipsMovie(int32_t key)
{
    return key == media::KEY_RETURN || key == media::KEY_SPACE || key == media::KEY_ESCAPE;
}

bool releasesPendingPress(const MoviePlayback& movie, const media::MediaEvent& event)
{
    using Pending = MoviePlayback::PendingRelease;
    return (movie.pending_release == Pending::BUTTON && event.kind == media::MediaEvent::MOUSE_BUTTON_UP &&
            event.button == movie.pending_code) ||
           (movie.pending_release == Pending::KEY && event.kind == media::MediaEvent::KEY_UP &&
            event.key == movie.pending_code);
}

int nextPassMs(const movie::MoviePlayer& player)
{
    const int64_t delay_us = player.nextFrameDelayUs();
    if (delay_us < 0) return PASS_MS;
    return int(std::clamp<int64_t>((delay_us + 999) / 1000, 1, PASS_MS));
}

}  // namespace

int TavrelLabel::aviCommand(const CBString&)
{
    script_h.readStrValue();
    script_h.readIntValue();
    stopBGM(false);
    std::fprintf(stderr, "avi command is disabled.\n");
    return RESULT_CONTINUE;
}

int TavrelLabel::mpegplayCommand(const CBString&)
{
    const CBString name = script_h.readStrValue();
    const bool click_to_skip = script_h.readIntValue() == 1;
    const bool with_subtitles = script_h.hasMoreArgs();
    const CBString subtitle_name = with_subtitles ? script_h.readStrValue() : CBString();
    if (movie.playing()) return stepMovie();

    SubtitleDefs subtitles;
    if (with_subtitles) subtitles = readSubtitleFile(subtitle_name);
    stopBGM(false);
    if (!startMovie(name, click_to_skip, std::move(subtitles))) return RESULT_CONTINUE;
    // Unattended play waits on nothing: the movie ends as it starts.
    if (options.autoplay_flag) {
        ++input.autoplay_waits;
        return finishMovie();
    }
    return stepMovie();
}

SubtitleDefs TavrelLabel::readSubtitleFile(const CBString& name)
{
    const GameFileRead file = GameFiles(&archive_path, script_h.cBR.get()).read(name, GameFileKind::SUBTITLE);
    const bool read = file.ok() && !file.bytes.empty();
    SubtitleFileResult result = parseSubtitles(read ? file.bytes.data() : nullptr, read ? file.bytes.size() : 0);
    for (const CBString& message : result.messages) std::fputs(message.c_str(), stderr);
    // A definition's colour is read as the script's colours are, and a
    // malformed one stops the game the same way.
    if (!result.colour_error.empty()) errorAndExit(result.colour_error);
    return std::move(result.subtitles);
}

bool TavrelLabel::startMovie(const CBString& name, bool click_to_skip, SubtitleDefs subtitles)
{
    CBString error = " *** can't find file [" + name + "] ***";
    movie::MovieSource source;
    if (script_h.cBR) source = movie::findMovie(*script_h.cBR, name, error);

    movie::MovieOptions movie_options;
    movie_options.screen_width_px = screen_width;
    movie_options.screen_height_px = screen_height;
    if (audio_open_flag && sound.mixer) {
        // The device as it was opened; a movie never reopens it.
        movie_options.audio = movie::AudioFormat{audio_format.frequency, audio_format.format, audio_format.channels};
        if (audio_format.frequency > 0 && audio_device)
            movie_options.output_latency_us =
                int64_t(audio_device->bufferSamples()) * 1000000 / audio_format.frequency;
    }
    // The engine's clock (a test's virtual one included), read from the
    // decoding and audio threads as well.
    media::Clock* clock = &media::currentClock();
    const uint32_t base_ms = clock->ticks();
    movie_options.clock = [clock, base_ms] { return int64_t(uint32_t(clock->ticks() - base_ms)) * 1000; };

    std::unique_ptr<movie::MoviePlayer> player;
    if (!source.empty()) player = movie::MoviePlayer::open(std::move(source), std::move(movie_options), error);
    if (!player) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }

    movie.player = std::move(player);
    movie.click_to_skip = click_to_skip;
    movie.subtitles = std::move(subtitles);
    movie.overlays.resize(size_t(movie.subtitles.numDefinitions()));
    movie.screen = ImageBuffer::create(screen_width, screen_height);
    movie.player->setVolume(sound.music_volume);
    if (movie.player->hasAudio() && sound.mixer) {
        // The sound is the movie's clock and comes from the audio thread:
        // a test's virtual clock must follow real time meanwhile.
        media::addRealTimeSource();
        sound.mixer->hookMusic(&movie::MoviePlayer::mixHook, movie.player.get());
        movie.sound_hooked = true;
    }
    if (!options.autoplay_flag) movie.player->waitForDecoder(PREBUFFER_MS);
    movie.player->start();
    movie.start_ticks = media::getTicks();
    return true;
}

int TavrelLabel::stepMovie()
{
    movie::MoviePlayer& player = *movie.player;
    if ((movie.click_to_skip && movie.done) || player.finished()) return finishMovie();

    // Nothing decoded yet to show next: the decoder gets a moment rather
    // than the clock running on past pictures it has not made.
    if (player.hasVideo() && player.nextFrameDelayUs() < 0) player.waitForDecoder(DECODER_WAIT_MS);
    bool changed = player.frameDue() != nullptr;
    if (applyDueSubtitle()) changed = true;
    if (changed) presentMovie();

    advancePhase(nextPassMs(player));
    return RESULT_WAIT | RESULT_REREAD;
}

int TavrelLabel::finishMovie()
{
    const bool quit_requested = movie.quit_requested;
    stopMovie();
    waits.ctrl_keys = 0;
    // The window was closed during the movie: the game ends now that the
    // movie has, saving as `end` does.
    if (quit_requested) endCommand("end");
    return RESULT_CONTINUE;
}

void TavrelLabel::stopMovie()
{
    if (!movie.playing()) return;
    // The hook goes before the player it reads from.
    if (movie.sound_hooked) {
        if (sound.mixer) sound.mixer->hookMusic(nullptr, nullptr);
        media::removeRealTimeSource();
    }
    movie.player->stop();
    movie.reset();
}

bool TavrelLabel::applyDueSubtitle()
{
    Subtitle due;
    if (!movie.subtitles.popDue(int64_t(uint32_t(media::getTicks() - movie.start_ticks)), due)) return false;
    const SubtitleDefs::Definition* definition = movie.subtitles.definition(due.number);
    if (!definition) return false;

    std::unique_ptr<AnimationInfo> record;
    if (!due.text.empty()) {
        record = std::make_unique<AnimationInfo>();
        record->image_name = due.text;
        record->pos.x = screen_width / 2;
        record->pos.y = definition->y;
        parseTaggedString(record.get());
        if (!record->color_list.empty()) record->color_list.front() = definition->colour;
        setupAnimationInfo(record.get());
        // Opacity beyond 0..256 would overflow the blend's weights.
        record->trans = std::clamp(definition->alpha, 0, 256);
    }
    movie.overlays[size_t(due.number)] = std::move(record);
    return true;
}

void TavrelLabel::presentMovie()
{
    if (!movie.screen) return;
    const SurfaceView screen = movie.screen->view();
    composeMovieScreen(movie.player->currentFrame(), movie.overlays, screen);
    if (!window) return;
    const Rect whole{0, 0, screen.width_px, screen.height_px};
    window->upload(screen, &whole, 1);
    window->present();
}

bool TavrelLabel::movieEvent(const media::MediaEvent& event)
{
    using Kind = media::MediaEvent;
    using Pending = MoviePlayback::PendingRelease;
    if (movie.pending_release != Pending::NONE) {
        if (releasesPendingPress(movie, event)) {
            movie.pending_release = Pending::NONE;
            return true;
        }
        if (event.kind == Kind::KEY_DOWN || event.kind == Kind::MOUSE_BUTTON_DOWN)
            movie.pending_release = Pending::NONE;
    }
    if (!movie.playing()) return false;

    auto skip = [this](Pending press, int32_t code) {
        if (movie.done) return;
        movie.done = true;
        if (!movie.click_to_skip) return;
        movie.pending_release = press;
        movie.pending_code = code;
        advancePhase(0);
    };
    switch (event.kind) {
    case Kind::QUIT:
        movie.quit_requested = true;
        skip(Pending::NONE, 0);
        return true;
    case Kind::MOUSE_BUTTON_DOWN:
        skip(Pending::BUTTON, event.button);
        return true;
    case Kind::KEY_DOWN:
        if (switchesScreen(event)) return false;
        if (skipsMovie(event.key)) skip(Pending::KEY, event.key);
        return true;
    case Kind::KEY_UP:
        // The event loop keeps track of the full-screen switch's keys.
        return event.key != input.screen_switch_key;
    case Kind::MOUSE_MOTION:
    case Kind::MOUSE_BUTTON_UP:
    case Kind::TEXT_INPUT:
    case Kind::TEXT_EDITING:
        return true;
    default:
        // The engine's own events, frames held back and exposure go on.
        return false;
    }
}
