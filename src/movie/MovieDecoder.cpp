/*
 * Wraps FFmpeg demuxing and decoding for one movie file, with everything held in State. open
 * builds the custom I/O over the ByteStream, the format context and at most one video and one
 * audio decoder. readPacket then fills one packet queue per stream, and decodeVideo and
 * decodeAudio each take one queued packet and hand BGRA pictures and float samples to a
 * DecoderSink. Once reading has ended and a queue is empty, the next decode call flushes that
 * decoder and marks the stream drained, after which further calls do nothing.
 */
#include "movie/MovieDecoder.h"

#include <algorithm>
#include <cerrno>
#include <deque>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "movie/AudioMix.h"
#include "movie/Letterbox.h"

namespace movie {
namespace {

constexpr int IO_BUFFER_BYTES = 64 * 1024;
// Pictures beyond this many pixels are refused before the decoder
// allocates for them: the file's header must not decide how much memory
// we take. 4096 x 4096 holds every real movie.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t(4096) * 4096;
// Streams or frames with more source channels are left out, and a device with more than
// MAX_DEVICE_CHANNELS gets no sound.
constexpr int MAX_SOURCE_CHANNELS = 64;
constexpr int MAX_DEVICE_CHANNELS = 8;
// The picture length used when the stream gives no usable frame rate.
constexpr int64_t DEFAULT_FRAME_US = 40000;
constexpr int64_t MAX_TIME_US = int64_t(1) << 40;
constexpr AVRational MICROSECONDS = {1, 1000000};

// Maps the stream's convention to FFmpeg's: a negative count is an I/O error, and zero is the end
// of the data.
int readBytes(void* opaque, uint8_t* buf, int size)
{
    const int count = static_cast<ByteStream*>(opaque)->read(buf, size);
    if (count < 0) return AVERROR(EIO);
    return count == 0 ? AVERROR_EOF : count;
}

int64_t seekBytes(void* opaque, int64_t offset, int whence)
{
    auto* stream = static_cast<ByteStream*>(opaque);
    // AVSEEK_SIZE asks only for the total size, without moving.
    if (whence & AVSEEK_SIZE) return stream->size();
    // AVSEEK_FORCE is stripped so that the switch sees the plain origin.
    whence &= ~AVSEEK_FORCE;
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = stream->position() + offset; break;
    case SEEK_END: target = stream->size() + offset; break;
    default: return AVERROR(EINVAL);
    }
    // FFmpeg expects the new absolute position back on success.
    return stream->seek(target) ? target : AVERROR(EINVAL);
}

// A movie is one file: a playlist or a reference must not make the
// demuxer open other files or addresses.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

int interrupted(void* opaque)
{
    // A non-zero result makes FFmpeg abandon the blocking operation it is in.
    return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

CBString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool hasAlpha(int pixel_format)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format));
    // A format without a descriptor counts as opaque.
    return desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
}

}  // namespace

// Owns every FFmpeg object of one movie. Each member starts null or empty, so the destructor can
// free whatever opening got as far as.
struct MovieDecoder::State {
    std::unique_ptr<ByteStream> stream;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int video_index = -1;
    int audio_index = -1;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    int screen_w = 0;
    int screen_h = 0;
    AudioFormat device;
    AVChannelLayout device_layout{};
    // The resampler's current input; rebuilt when a frame differs.
    int swr_rate = 0;
    int swr_format = -1;
    AVChannelLayout swr_layout{};

    // Read ahead, not decoded yet.
    std::deque<AVPacket*> video_packets;
    std::deque<AVPacket*> audio_packets;
    // The compressed size of both queues, added to by readPacket and taken from by decodeQueued.
    int64_t packet_bytes = 0;
    bool at_end = false;
    bool video_drained = false;
    bool audio_drained = false;

    Rect picture;
    int64_t start_us = 0;
    int64_t frame_us = DEFAULT_FRAME_US;
    // The time given to a picture without a timestamp: one frame_us after the previous picture.
    int64_t next_video_us = 0;
    CBString refusal;  // why a stream was not taken, for the error line

    ~State()
    {
        for (AVPacket* queued : video_packets) av_packet_free(&queued);
        for (AVPacket* queued : audio_packets) av_packet_free(&queued);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        // With custom I/O, closing the input leaves the I/O context alone. Its buffer is freed
        // through io->buffer, which may no longer be the one allocated in openContainer.
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
        sws_freeContext(sws);
        swr_free(&swr);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_channel_layout_uninit(&device_layout);
        av_channel_layout_uninit(&swr_layout);
    }

    bool openContainer(const std::atomic<bool>* interrupt, CBString& error);
    AVCodecContext* openDecoder(int index, CBString& reason);
    void openVideo();
    void openAudio();
    int64_t timeUs(int64_t pts, int stream_index) const;

    void decode(AVCodecContext* codec, const AVPacket* packet, DecoderSink& sink);
    void decodeQueued(AVCodecContext* codec, std::deque<AVPacket*>& queue, bool& drained, DecoderSink& sink);
    void deliverVideo(DecoderSink& sink);
    void deliverAudio(DecoderSink& sink);
    bool resamplerFits(const AVFrame* f);
    void flushResampler(DecoderSink& sink);
};

bool MovieDecoder::State::openContainer(const std::atomic<bool>* interrupt, CBString& error)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER_BYTES));
    // The comma expression sets error and returns false in one statement.
    if (!buffer) return error = "out of memory", false;
    io = avio_alloc_context(buffer, IO_BUFFER_BYTES, 0, stream.get(), readBytes, nullptr, seekBytes);
    if (!io) {
        // The context did not take the buffer, so it is freed here. From here on, the destructor
        // frees io.
        av_free(buffer);
        return error = "out of memory", false;
    }
    format = avformat_alloc_context();
    if (!format) return error = "out of memory", false;
    format->pb = io;
    format->io_open = refuseNestedOpen;
    format->interrupt_callback.callback = interrupted;
    // interrupted only reads the atomic; the cast just fits the void* field.
    format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(interrupt);
    // The name is not given: the bytes alone choose the demuxer.
    int result = avformat_open_input(&format, "", nullptr, nullptr);
    if (result < 0) return error = errorText(result), false;  // format is freed and null now
    result = avformat_find_stream_info(format, nullptr);
    // A failure here leaves format open, and the destructor closes it.
    if (result < 0) return error = errorText(result), false;
    // timeUs subtracts start_us from every timestamp, so picture and sound times count from the
    // container's start.
    if (format->start_time != AV_NOPTS_VALUE) start_us = av_rescale_q(format->start_time, AV_TIME_BASE_Q, MICROSECONDS);
    return true;
}

AVCodecContext* MovieDecoder::State::openDecoder(int index, CBString& reason)
{
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return reason = "no decoder for " + CBString(avcodec_get_name(parameters->codec_id)), nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return reason = "out of memory", nullptr;
    // One thread: the worker is the movie's one decoding thread, and the
    // benchmark measures one core.
    context->thread_count = 1;
    // The decoder also applies the pixel limit to the sizes it meets while decoding.
    context->max_pixels = MAX_PICTURE_PIXELS;
    // With the packet time base set, frame timestamps stay in the stream's time base, which is the
    // one timeUs expects.
    context->pkt_timebase = format->streams[index]->time_base;
    int result = avcodec_parameters_to_context(context, parameters);
    if (result >= 0) result = avcodec_open2(context, codec, nullptr);
    // On failure the context is freed and set to null, so the null return comes with reason set.
    if (result < 0) {
        reason = errorText(result);
        avcodec_free_context(&context);
    }
    return context;
}

void MovieDecoder::State::openVideo()
{
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return;
    AVStream* st = format->streams[index];
    const int64_t width = st->codecpar->width;
    const int64_t height = st->codecpar->height;
    // The size is checked in 64 bits before any decoder is opened; the refusal becomes the error
    // if no sound opens either.
    if (width <= 0 || height <= 0 || width * height > MAX_PICTURE_PIXELS) {
        refusal = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " refused";
        return;
    }
    video = openDecoder(index, refusal);
    if (!video) return;
    video_index = index;

    AVRational sar = av_guess_sample_aspect_ratio(format, st, nullptr);
    // A missing or invalid sample aspect counts as square pixels.
    if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
    // Terms of at most 65536 keep width * num and height * den well inside int64 for letterbox.
    av_reduce(&sar.num, &sar.den, sar.num, sar.den, 1 << 16);
    // Example: 720x576 with sample aspect 16:15 gives a display of 11520:8640, which is 4:3. On a
    // 1920x1080 screen that becomes 1440x1080 at x 240.
    picture = letterbox(width * sar.num, height * sar.den, screen_w, screen_h);

    const AVRational rate = av_guess_frame_rate(format, st, nullptr);
    if (rate.num > 0 && rate.den > 0)
        frame_us = std::clamp<int64_t>(av_rescale(1000000, rate.den, rate.num), 1000, 1000000);
}

void MovieDecoder::State::openAudio()
{
    // Sound is decoded only for an open device whose format mixSamples can handle.
    if (!device.isOpen() || bytesPerSample(device.format) == 0) return;
    if (device.channels < 1 || device.channels > MAX_DEVICE_CHANNELS) return;
    // Passing video_index as the related stream prefers sound that belongs with the chosen
    // picture; it is -1 when there is no video.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video_index, nullptr, 0);
    if (index < 0) return;
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    if (parameters->ch_layout.nb_channels > MAX_SOURCE_CHANNELS) return;
    audio = openDecoder(index, refusal);
    if (!audio) return;
    audio_index = index;
    // The resampler's output layout is the default order for the device's channel count.
    av_channel_layout_default(&device_layout, device.channels);
}

int64_t MovieDecoder::State::timeUs(int64_t pts, int stream_index) const
{
    // Times come from the file: held to about twelve days either way, so
    // that no arithmetic on them can overflow.
    const int64_t limit = MAX_TIME_US;
    const int64_t at = std::clamp(av_rescale_q(pts, format->streams[stream_index]->time_base, MICROSECONDS), -limit, limit);
    // Example: with start_us at 1 s, a pts of 1.5 s gives 500000.
    return std::clamp(at - std::clamp(start_us, -limit, limit), -limit, limit);
}

void MovieDecoder::State::decode(AVCodecContext* codec, const AVPacket* pkt, DecoderSink& sink)
{
    // A damaged packet is skipped; the decoder resynchronises on the next.
    if (avcodec_send_packet(codec, pkt) < 0 && pkt) return;
    // Every frame ready after the send is delivered; the loop ends when the decoder wants more
    // input or has finished.
    while (avcodec_receive_frame(codec, frame) >= 0) {
        if (codec == video)
            deliverVideo(sink);
        else
            deliverAudio(sink);
        // The one shared frame is unreferenced before it is received into again.
        av_frame_unref(frame);
    }
}

void MovieDecoder::State::deliverVideo(DecoderSink& sink)
{
    int64_t time_us = next_video_us;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) time_us = timeUs(frame->best_effort_timestamp, video_index);
    // This becomes the time of the next picture if that picture has no timestamp.
    next_video_us = time_us + frame_us;

    // The picture was decoded anyway, because later pictures depend on it; a refused frame only
    // skips the scaling.
    std::unique_ptr<MovieFrame> target = sink.acquireFrame(time_us);
    if (!target) return;
    // The scaler is reused while the source size and format stay the same, and rebuilt when a
    // frame differs. It always scales to the letterbox size.
    sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                               picture.w, picture.h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws || frame->width <= 0 || frame->height <= 0) {
        sink.recycleFrame(std::move(target));
        return;
    }
    // BGRA bytes are the engine's 0xAARRGGBB words on a little-endian machine.
    uint32_t* origin = target->pixels.data() + std::ptrdiff_t(picture.y) * target->width_px + picture.x;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(origin), nullptr, nullptr, nullptr};
    // The stride is one frame row in bytes, at four bytes per pixel.
    int strides[4] = {target->width_px * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    if (hasAlpha(frame->format)) {
        // A movie covers what is behind it: its own transparency is ignored.
        for (int y = 0; y < picture.h; ++y) {
            uint32_t* row = origin + std::ptrdiff_t(y) * target->width_px;
            for (int x = 0; x < picture.w; ++x) row[x] |= ALPHA_MASK;
        }
    }
    target->time_us = time_us;
    sink.pushFrame(std::move(target));
}

bool MovieDecoder::State::resamplerFits(const AVFrame* f)
{
    AVChannelLayout layout{};
    // An unordered or invalid layout is replaced by the default for its channel count, so
    // comparison and setup get a usable layout.
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&f->ch_layout) == 0)
        av_channel_layout_default(&layout, f->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&layout, &f->ch_layout);
    const bool same = swr && f->sample_rate == swr_rate && f->format == swr_format &&
                      av_channel_layout_compare(&layout, &swr_layout) == 0;
    if (same) {
        av_channel_layout_uninit(&layout);
        return true;
    }
    swr_free(&swr);
    av_channel_layout_uninit(&swr_layout);
    // swr_layout takes over layout's contents, so layout is not uninitialised on this path.
    swr_layout = layout;
    swr_rate = f->sample_rate;
    swr_format = f->format;
    // The output is always interleaved float at the device's rate and layout; the input follows
    // the frame.
    if (swr_alloc_set_opts2(&swr, &device_layout, AV_SAMPLE_FMT_FLT, device.frequency, &swr_layout,
                            static_cast<AVSampleFormat>(swr_format), swr_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        // With swr null, the next frame tries again, since reuse requires an existing resampler.
        return false;
    }
    return true;
}

void MovieDecoder::State::deliverAudio(DecoderSink& sink)
{
    if (frame->sample_rate <= 0 || frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0 ||
        frame->ch_layout.nb_channels > MAX_SOURCE_CHANNELS)
        return;
    if (!resamplerFits(frame)) return;
    // This is an upper bound that includes samples still buffered from earlier frames.
    const int capacity = swr_get_out_samples(swr, frame->nb_samples);
    if (capacity <= 0) return;
    std::vector<float> samples(static_cast<size_t>(capacity) * device.channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    const int count = swr_convert(swr, out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
    if (count <= 0) return;
    // Shrinks to what was produced: count frames times the channel count, interleaved.
    samples.resize(static_cast<size_t>(count) * device.channels);
    const int64_t time_us =
        frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : timeUs(frame->best_effort_timestamp, audio_index);
    sink.pushAudio(time_us, std::move(samples));
}

void MovieDecoder::State::flushResampler(DecoderSink& sink)
{
    if (!swr) return;
    // Zero input asks how much the resampler still holds.
    const int capacity = swr_get_out_samples(swr, 0);
    if (capacity <= 0) return;
    std::vector<float> samples(static_cast<size_t>(capacity) * device.channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    const int count = swr_convert(swr, out, capacity, nullptr, 0);
    if (count <= 0) return;
    samples.resize(static_cast<size_t>(count) * device.channels);
    sink.pushAudio(0, std::move(samples));
}

MovieDecoder::MovieDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::open(std::unique_ptr<ByteStream> stream, const MovieOptions& options,
                                                 const std::atomic<bool>* interrupt, CBString& error)
{
    // The library's own warnings about damaged data would bury the one
    // line the engine prints for a movie it cannot play.
    av_log_set_level(AV_LOG_FATAL);
    auto state = std::make_unique<State>();
    state->stream = std::move(stream);
    // Screen sizes below 1 become 1, so letterbox always gets a real screen.
    state->screen_w = std::max(options.screen_width_px, 1);
    state->screen_h = std::max(options.screen_height_px, 1);
    state->device = options.audio;
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (!state->packet || !state->frame) {
        error = "out of memory";
        return nullptr;
    }
    if (!state->stream || !state->openContainer(interrupt, error)) return nullptr;
    state->openVideo();
    state->openAudio();
    // One stream failing is not fatal. Only when neither opened does the last refusal, or a
    // general line, become the error.
    if (!state->video && !state->audio) {
        error = state->refusal.empty() ? CBString("no picture or sound that can be decoded") : state->refusal;
        return nullptr;
    }
    return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(state)));
}

bool MovieDecoder::hasVideo() const { return state_->video != nullptr; }
bool MovieDecoder::hasAudio() const { return state_->audio != nullptr; }
// Sound-only movies report an empty rectangle.
Rect MovieDecoder::pictureRect() const { return state_->video ? state_->picture : Rect{}; }
int64_t MovieDecoder::frameDurationUs() const { return state_->frame_us; }

MovieDecoder::Counts MovieDecoder::counts() const
{
    const State& s = *state_;
    Counts c;
    c.video_packets = s.video_packets.size();
    c.audio_packets = s.audio_packets.size();
    c.packet_bytes = s.packet_bytes;
    c.at_end = s.at_end;
    c.video_drained = s.video_drained;
    c.audio_drained = s.audio_drained;
    return c;
}

void MovieDecoder::readPacket()
{
    State& s = *state_;
    if (s.at_end) return;
    // End of file, read errors and an interrupt all end reading alike.
    if (av_read_frame(s.format, s.packet) < 0) {
        // The end, or bytes that cannot be read on: what is queued and
        // what the decoders hold still play.
        s.at_end = true;
        return;
    }
    std::deque<AVPacket*>* queue = nullptr;
    if (s.packet->stream_index == s.video_index) queue = &s.video_packets;
    // Packets of other streams are not queued, and the unref below drops them.
    if (s.packet->stream_index == s.audio_index) queue = &s.audio_packets;
    if (queue) {
        // A packet whose holder cannot be allocated is dropped, and reading goes on.
        if (AVPacket* kept = av_packet_alloc()) {
            // The move leaves s.packet blank, so the unref below does nothing to a kept packet.
            av_packet_move_ref(kept, s.packet);
            s.packet_bytes += kept->size;
            queue->push_back(kept);
        }
    }
    av_packet_unref(s.packet);
}

void MovieDecoder::State::decodeQueued(AVCodecContext* codec, std::deque<AVPacket*>& queue, bool& drained,
                                       DecoderSink& sink)
{
    if (!codec || drained) return;
    if (queue.empty()) {
        // An empty queue before the end means more reading is needed, so nothing is done.
        if (!at_end) return;
        decode(codec, nullptr, sink);
        // The resampler's tail is flushed after the decoder's last frames have passed through it.
        if (codec == audio) flushResampler(sink);
        drained = true;
        return;
    }
    AVPacket* next = queue.front();
    queue.pop_front();
    packet_bytes -= next->size;
    decode(codec, next, sink);
    av_packet_free(&next);
}

void MovieDecoder::decodeVideo(DecoderSink& sink)
{
    state_->decodeQueued(state_->video, state_->video_packets, state_->video_drained, sink);
}

void MovieDecoder::decodeAudio(DecoderSink& sink)
{
    state_->decodeQueued(state_->audio, state_->audio_packets, state_->audio_drained, sink);
}

}  // namespace movie
