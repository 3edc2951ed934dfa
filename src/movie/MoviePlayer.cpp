#include "movie/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "movie/AudioMix.h"
#include "movie/MovieClock.h"
#include "movie/MovieDecoder.h"

namespace movie {
namespace {

// The worker decodes while less than this is ready ahead of the clock...
constexpr size_t VIDEO_AHEAD_FRAMES = 4;
constexpr int64_t AUDIO_AHEAD_US = 500000;
// ...and reads compressed packets ahead for whichever stream needs them,
// up to this many bytes in all: room for seconds of any real movie's
// interleaving without decoding pictures nobody can show yet.
constexpr int64_t PACKET_LIMIT_BYTES = 16 << 20;
// The worker skips converting late pictures, but converts at least one in
// this many so that a machine too slow for the movie still shows some.
constexpr int MAX_SKIPS_IN_A_ROW = 4;
// Sound that starts after the movie does is preceded by silence, up to
// this much; a later start is taken as a bad time stamp.
constexpr int64_t MAX_LEADING_SILENCE_US = 10000000;

constexpr uint32_t OPAQUE_BLACK = ALPHA_MASK;

// A run of decoded samples; only the first chunk's time is used: the
// sound plays on without gaps from there.
struct AudioChunk {
    int64_t time_us = 0;
    std::vector<float> samples;
    size_t read = 0;  // samples already mixed
};

}  // namespace

int64_t steadyClockUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct MoviePlayer::Impl : DecoderSink {
    MovieOptions options;
    std::unique_ptr<MovieDecoder> decoder;
    Rect picture;
    bool has_video = false;
    bool has_audio = false;
    int64_t frame_us = 0;
    int sample_bytes = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> volume{100};
    std::thread worker;

    mutable std::mutex mutex;
    std::condition_variable worker_wake;
    std::condition_variable main_wake;
    MovieClock clock;
    std::deque<std::unique_ptr<MovieFrame>> frames;
    std::vector<std::unique_ptr<MovieFrame>> spare_frames;
    std::unique_ptr<MovieFrame> current;
    std::deque<AudioChunk> audio;
    int64_t audio_queued_frames = 0;  // sample frames (one sample per channel)
    int64_t audio_position_frames = 0;
    int64_t audio_start_frames = -1;  // where the first chunk starts; -1 before it arrives
    bool sound_missing = false;       // the clock runs without the sound
    bool worker_resting = false;
    bool decoding_done = false;
    int64_t end_us = 0;
    uint64_t shown = 0;
    uint64_t dropped = 0;
    int skips_in_a_row = 0;

    int64_t now() const { return options.clock(); }
    int64_t framesToUs(int64_t frames_count) const { return frames_count * 1000000 / options.audio.frequency; }
    int64_t usToFrames(int64_t us) const { return us * options.audio.frequency / 1000000; }

    // What the worker may do next; everything "Locked" expects the mutex.
    enum class Work { NONE, DECODE_AUDIO, DECODE_VIDEO, READ, FINISH };
    MovieDecoder::Counts demux;  // the decoder's counts, copied under the lock

    Work nextWorkLocked() const
    {
        const bool need_video = has_video && frames.size() < VIDEO_AHEAD_FRAMES;
        const bool need_audio = has_audio && audio_queued_frames < usToFrames(AUDIO_AHEAD_US);
        // The sound first: it is the clock.
        if (need_audio && (demux.audio_packets > 0 || (demux.at_end && !demux.audio_drained))) return Work::DECODE_AUDIO;
        if (need_video && (demux.video_packets > 0 || (demux.at_end && !demux.video_drained))) return Work::DECODE_VIDEO;
        const bool starving = (need_video && demux.video_packets == 0) || (need_audio && demux.audio_packets == 0);
        if (!demux.at_end && starving && demux.packet_bytes < PACKET_LIMIT_BYTES) return Work::READ;
        if (demux.at_end && (!has_video || demux.video_drained) && (!has_audio || demux.audio_drained))
            return Work::FINISH;
        return Work::NONE;
    }
    // After taking from a queue: wake the worker if it has work again.
    void consumedLocked()
    {
        if (worker_resting && nextWorkLocked() != Work::NONE) {
            worker_resting = false;
            worker_wake.notify_one();
        }
    }
    void recycleLocked(std::unique_ptr<MovieFrame> frame)
    {
        if (frame) spare_frames.push_back(std::move(frame));
    }

    void run();

    std::unique_ptr<MovieFrame> acquireFrame(int64_t time_us) override;
    void pushFrame(std::unique_ptr<MovieFrame> frame) override;
    void recycleFrame(std::unique_ptr<MovieFrame> frame) override;
    void pushAudio(int64_t time_us, std::vector<float> samples) override;

    void fill(uint8_t* stream, int len);
    size_t mixAudioLocked(uint8_t* stream, size_t wanted_frames);
    void skipAudioLocked(int64_t count);
};

void MoviePlayer::Impl::run()
{
    for (;;) {
        Work work = Work::NONE;
        {
            std::unique_lock<std::mutex> lock(mutex);
            demux = decoder->counts();
            while (!stopping && (work = nextWorkLocked()) == Work::NONE) {
                worker_resting = true;
                main_wake.notify_all();
                worker_wake.wait(lock);
            }
            worker_resting = false;
            if (stopping || work == Work::FINISH) break;
        }
        try {
            switch (work) {
            case Work::DECODE_AUDIO: decoder->decodeAudio(*this); break;
            case Work::DECODE_VIDEO: decoder->decodeVideo(*this); break;
            default: decoder->readPacket(); break;
            }
        } catch (const std::bad_alloc&) {
            // An exception must not leave this thread (that would abort the
            // program): a frame that cannot be had ends the decoding, and
            // the movie ends as at its last frame.
            std::fputs(" *** movie: out of memory, playback ends ***\n", stderr);
            break;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    decoding_done = true;
    main_wake.notify_all();
}

std::unique_ptr<MovieFrame> MoviePlayer::Impl::acquireFrame(int64_t time_us)
{
    std::lock_guard<std::mutex> lock(mutex);
    end_us = std::max(end_us, time_us + frame_us);
    if (stopping) return nullptr;
    // Its successor is due already: converting it would only fall behind.
    const bool late = clock.started() && time_us + frame_us <= clock.position(now());
    if (late && skips_in_a_row < MAX_SKIPS_IN_A_ROW) {
        ++skips_in_a_row;
        ++dropped;
        return nullptr;
    }
    skips_in_a_row = 0;
    if (!spare_frames.empty()) {
        std::unique_ptr<MovieFrame> frame = std::move(spare_frames.back());
        spare_frames.pop_back();
        return frame;
    }
    auto frame = std::make_unique<MovieFrame>();
    frame->width_px = options.screen_width_px;
    frame->height_px = options.screen_height_px;
    // The bars are painted once; the picture is always converted into the
    // same rectangle and never touches them.
    frame->pixels.assign(size_t(frame->width_px) * size_t(frame->height_px), OPAQUE_BLACK);
    return frame;
}

void MoviePlayer::Impl::pushFrame(std::unique_ptr<MovieFrame> frame)
{
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back(std::move(frame));
    main_wake.notify_all();
}

void MoviePlayer::Impl::recycleFrame(std::unique_ptr<MovieFrame> frame)
{
    std::lock_guard<std::mutex> lock(mutex);
    recycleLocked(std::move(frame));
}

void MoviePlayer::Impl::pushAudio(int64_t time_us, std::vector<float> samples)
{
    const int64_t count = static_cast<int64_t>(samples.size()) / options.audio.channels;
    if (count <= 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    // Sound that starts after the movie does is preceded by silence, so
    // that the clock it drives stays the movie's clock.
    if (audio_start_frames < 0) audio_start_frames = usToFrames(std::clamp<int64_t>(time_us, 0, MAX_LEADING_SILENCE_US));
    audio_queued_frames += count;
    audio.push_back(AudioChunk{time_us, std::move(samples), 0});
}

size_t MoviePlayer::Impl::mixAudioLocked(uint8_t* stream, size_t wanted_frames)
{
    const size_t channels = static_cast<size_t>(options.audio.channels);
    const size_t frame_bytes = channels * static_cast<size_t>(sample_bytes);
    const float gain = volumeGain(volume.load());
    size_t done = 0;
    while (done < wanted_frames && !audio.empty()) {
        const int64_t silence = audio_start_frames - audio_position_frames;
        if (silence > 0) {
            // The device's buffer already holds silence: skip over it.
            const size_t skip = static_cast<size_t>(std::min<int64_t>(silence, int64_t(wanted_frames - done)));
            done += skip;
            audio_position_frames += static_cast<int64_t>(skip);
            continue;
        }
        AudioChunk& chunk = audio.front();
        const size_t left = (chunk.samples.size() - chunk.read) / channels;
        const size_t count = std::min(left, wanted_frames - done);
        mixSamples(chunk.samples.data() + chunk.read, count * channels, stream + done * frame_bytes,
                   options.audio.format, gain);
        chunk.read += count * channels;
        done += count;
        audio_position_frames += static_cast<int64_t>(count);
        audio_queued_frames -= static_cast<int64_t>(count);
        if (chunk.read >= chunk.samples.size()) audio.pop_front();
    }
    return done;
}

void MoviePlayer::Impl::skipAudioLocked(int64_t count)
{
    const size_t channels = static_cast<size_t>(options.audio.channels);
    while (count > 0 && !audio.empty()) {
        AudioChunk& chunk = audio.front();
        const int64_t left = static_cast<int64_t>((chunk.samples.size() - chunk.read) / channels);
        const int64_t step = std::min(left, count);
        chunk.read += static_cast<size_t>(step) * channels;
        count -= step;
        audio_position_frames += step;
        audio_queued_frames -= step;
        if (chunk.read >= chunk.samples.size()) audio.pop_front();
    }
}

void MoviePlayer::Impl::fill(uint8_t* stream, int len)
{
    if (!has_audio || !stream || len <= 0 || stopping) return;
    const size_t frame_bytes = static_cast<size_t>(options.audio.channels) * static_cast<size_t>(sample_bytes);
    const size_t wanted = static_cast<size_t>(len) / frame_bytes;
    std::lock_guard<std::mutex> lock(mutex);
    if (!clock.started()) return;
    const int64_t now_us = now();
    if (sound_missing) {
        // The clock ran on without the sound: what it has passed is not
        // played late, it is skipped.
        const int64_t due = usToFrames(clock.position(now_us) + options.output_latency_us);
        if (audio_position_frames < audio_start_frames)
            audio_position_frames = std::max(audio_position_frames, std::min(due, audio_start_frames));
        skipAudioLocked(due - audio_position_frames);
    }
    const int64_t from_frames = audio_position_frames;
    const size_t delivered = mixAudioLocked(stream, wanted);
    // No sound, and the worker cannot get any (it rests, or is done): the
    // stream's sound ended early or lies beyond what may be read ahead.
    if (delivered > 0)
        sound_missing = false;
    else if (decoding_done || worker_resting)
        sound_missing = true;
    if (sound_missing)
        clock.runWithoutSound(now_us);
    else
        clock.audioPulled(now_us, framesToUs(from_frames), framesToUs(int64_t(delivered)),
                          decoding_done && audio.empty());
    consumedLocked();
}

MoviePlayer::MoviePlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MoviePlayer::~MoviePlayer()
{
    stop();
}

std::unique_ptr<MoviePlayer> MoviePlayer::open(MovieSource source, MovieOptions options, CBString& error)
{
    error.clear();
    const CBString name = source.name();
    if (source.empty()) {
        error = " *** can't find file [" + name + "] ***";
        return nullptr;
    }
    if (!options.clock) options.clock = steadyClockUs;
    options.screen_width_px = std::max(options.screen_width_px, 1);
    options.screen_height_px = std::max(options.screen_height_px, 1);

    auto impl = std::make_unique<Impl>();
    CBString reason;
    impl->decoder = MovieDecoder::open(source.takeStream(), options, &impl->stopping, reason);
    if (!impl->decoder) {
        error = " *** can't play movie [" + name + "]: " + reason + " ***";
        return nullptr;
    }
    impl->options = options;
    impl->has_video = impl->decoder->hasVideo();
    impl->has_audio = impl->decoder->hasAudio();
    impl->picture = impl->decoder->pictureRect();
    impl->frame_us = impl->decoder->frameDurationUs();
    impl->sample_bytes = bytesPerSample(options.audio.format);
    impl->clock.followAudio(impl->has_audio);
    impl->clock.setLatency(options.output_latency_us);
    impl->worker = std::thread([raw = impl.get()] { raw->run(); });
    return std::unique_ptr<MoviePlayer>(new MoviePlayer(std::move(impl)));
}

void MoviePlayer::start()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->clock.started()) impl_->clock.start(impl_->now());
}

void MoviePlayer::stop()
{
    Impl& s = *impl_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopping = true;
        s.worker_wake.notify_all();
        s.main_wake.notify_all();
    }
    if (s.worker.joinable()) s.worker.join();
}

const MovieFrame* MoviePlayer::frameDue()
{
    Impl& s = *impl_;
    std::lock_guard<std::mutex> lock(s.mutex);
    const int64_t position = s.clock.position(s.now());
    std::unique_ptr<MovieFrame> due;
    while (!s.frames.empty() && s.frames.front()->time_us <= position) {
        if (due) ++s.dropped;
        s.recycleLocked(std::move(due));
        due = std::move(s.frames.front());
        s.frames.pop_front();
    }
    if (!due) return nullptr;
    s.recycleLocked(std::move(s.current));
    s.current = std::move(due);
    ++s.shown;
    s.consumedLocked();
    return s.current.get();
}

const MovieFrame* MoviePlayer::currentFrame() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->current.get();
}

int64_t MoviePlayer::nextFrameDelayUs() const
{
    Impl& s = *impl_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.frames.empty()) return -1;
    return std::max<int64_t>(s.frames.front()->time_us - s.clock.position(s.now()), 0);
}

bool MoviePlayer::waitForDecoder(int timeout_ms)
{
    Impl& s = *impl_;
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.main_wake.wait_for(lock, std::chrono::milliseconds(std::max(timeout_ms, 0)),
                                [&] { return s.worker_resting || s.decoding_done || s.stopping; });
}

bool MoviePlayer::finished() const
{
    Impl& s = *impl_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.clock.started() || !s.decoding_done || !s.frames.empty() || !s.audio.empty()) return false;
    return s.clock.position(s.now()) >= s.end_us;
}

int64_t MoviePlayer::positionUs() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->clock.position(impl_->now());
}

Rect MoviePlayer::pictureRect() const { return impl_->picture; }
bool MoviePlayer::hasVideo() const { return impl_->has_video; }
bool MoviePlayer::hasAudio() const { return impl_->has_audio; }

uint64_t MoviePlayer::framesShown() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->shown;
}

uint64_t MoviePlayer::framesDropped() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->dropped;
}

void MoviePlayer::setVolume(int volume)
{
    impl_->volume = std::clamp(volume, 0, 100);
}

void MoviePlayer::fill(uint8_t* stream, int len)
{
    impl_->fill(stream, len);
}

void MoviePlayer::mixHook(void* player, uint8_t* stream, int len)
{
    if (player) static_cast<MoviePlayer*>(player)->fill(stream, len);
}

}  // namespace movie
