/*
 * Generates a test movie with FFmpeg through one Writer, which owns the muxer context, a Track per
 * encoder, the pixel and sample converters and a reused packet. The tracks are opened before the
 * output file and the header, because the streams must exist when the header is written. Frames
 * are then made on demand, alternating between tracks by presentation time, and each frame goes
 * through encode into the muxer. A track that reaches its length sends a null frame to flush, and
 * the trailer follows once both tracks are done. On any failure, the Writer's destructor frees
 * what was opened.
 */
#include "MovieGenerator.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Turns a negative FFmpeg return code into readable text via av_strerror, for the error strings
// below.
std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One encoder and the stream it feeds.
struct Track {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    // Video counts frames and audio counts sample frames, because each codec's time base is one
    // over its rate. At 25 fps a next_pts of 50 means 2.0 s, as does 88200 at 44100 Hz.
    int64_t next_pts = 0;  // in the codec's time base
    // Starts true so that a track whose codec name is empty, and which is never opened, counts as
    // finished in the interleave loop; openStream clears it.
    bool done = true;

    ~Track()
    {
        avcodec_free_context(&codec);
        av_frame_free(&frame);
    }
    // Seconds at which the next frame starts.
    double nextTime() const { return double(next_pts) * av_q2d(codec->time_base); }
};

struct Writer {
    const MovieRecipe& recipe;
    AVFormatContext* output = nullptr;
    Track video;
    Track audio;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    std::vector<uint32_t> rgb;
    std::vector<float> tone;
    // Runs on across frames, so the sine keeps its phase from one frame to the next.
    int64_t tone_written = 0;  // sample frames of the tone made so far
    // Length of each track in its own time base: frames for video, sample frames for audio.
    int64_t total_frames = 0;
    int64_t total_samples = 0;

    explicit Writer(const MovieRecipe& r) : recipe(r) {}
    ~Writer()
    {
        // output is null when no muxer could be made. The I/O context is closed only for muxers
        // that use one.
        if (output && !(output->oformat->flags & AVFMT_NOFILE)) avio_closep(&output->pb);
        avformat_free_context(output);
        sws_freeContext(sws);
        swr_free(&swr);
        av_packet_free(&packet);
    }

    bool openVideo(std::string& error);
    bool openAudio(std::string& error);
    bool openStream(Track& track, const AVCodec* encoder, std::string& error);
    void drawPicture(int64_t index);
    bool writeVideoFrame(std::string& error);
    bool writeAudioFrame(std::string& error);
    bool encode(Track& track, AVFrame* frame, std::string& error);
};

// Shared tail of openVideo and openAudio, which fill the codec context first. The global-header
// flag must be set before avcodec_open2 so that the encoder puts its headers in extradata, which
// avcodec_parameters_from_context copies to the stream. The stream time base starts as the
// codec's, but the muxer may change it when the header is written, so encode rescales every
// packet.
bool Writer::openStream(Track& track, const AVCodec* encoder, std::string& error)
{
    if (output->oformat->flags & AVFMT_GLOBALHEADER) track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(track.codec, encoder, nullptr);
    if (result < 0) return error = "cannot open encoder " + std::string(encoder->name) + ": " + errorText(result), false;
    track.stream = avformat_new_stream(output, nullptr);
    if (!track.stream) return error = "cannot add a stream", false;
    track.stream->time_base = track.codec->time_base;
    avcodec_parameters_from_context(track.stream->codecpar, track.codec);
    track.frame = av_frame_alloc();
    track.done = false;
    return track.frame != nullptr;
}

bool Writer::openVideo(std::string& error)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(recipe.video_codec.c_str());
    if (!encoder) return error = "no encoder " + recipe.video_codec, false;
    AVCodecContext* c = video.codec = avcodec_alloc_context3(encoder);
    c->width = recipe.width_px;
    c->height = recipe.height_px;
    c->time_base = AVRational{1, recipe.frames_per_second};
    c->framerate = AVRational{recipe.frames_per_second, 1};
    // Uses the encoder's first listed pixel format; YUV420P is taken only for an encoder that
    // lists none.
    c->pix_fmt = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    c->gop_size = recipe.frames_per_second;
    c->thread_count = 1;
    if (recipe.video_bit_rate > 0) c->bit_rate = recipe.video_bit_rate;
    // Quick settings: the movies are made while the tests run.
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
    if (!openStream(video, encoder, error)) return false;
    video.frame->format = c->pix_fmt;
    video.frame->width = c->width;
    video.frame->height = c->height;
    if (av_frame_get_buffer(video.frame, 0) < 0) return error = "out of memory", false;
    // rgb holds 0xAARRGGBB words, which in little-endian memory are the bytes B, G, R, A that
    // AV_PIX_FMT_BGRA names.
    sws = sws_getContext(c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height, c->pix_fmt, SWS_BILINEAR,
                         nullptr, nullptr, nullptr);
    rgb.resize(size_t(c->width) * size_t(c->height));
    // Example: three colours at 25 fps give 75 frames.
    total_frames = int64_t(recipe.second_colours.size()) * recipe.frames_per_second;
    return sws != nullptr || (error = "no converter for the encoder's pixels", false);
}

bool Writer::openAudio(std::string& error)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(recipe.audio_codec.c_str());
    if (!encoder) return error = "no encoder " + recipe.audio_codec, false;
    AVCodecContext* c = audio.codec = avcodec_alloc_context3(encoder);
    c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    c->sample_rate = recipe.sample_rate;
    if (encoder->supported_samplerates) {
        // Take the recipe's rate when the encoder has it, else its first.
        c->sample_rate = encoder->supported_samplerates[0];
        // Example: with a recipe rate of 44100 and a list of 48000, 44100, 32000, the loop ends on
        // 44100. With a recipe rate of 22050 instead, the rate stays 48000.
        for (const int* rate = encoder->supported_samplerates; *rate; ++rate)
            if (*rate == recipe.sample_rate) c->sample_rate = *rate;
    }
    av_channel_layout_default(&c->ch_layout, recipe.channels);
    // 64 kbit/s per channel, so 128000 for stereo.
    c->bit_rate = 64000 * recipe.channels;
    c->time_base = AVRational{1, c->sample_rate};
    if (!openStream(audio, encoder, error)) return false;
    // A frame_size of 0 means the encoder takes frames of any length, and 1024 samples are used
    // then.
    const int frame_size = c->frame_size > 0 ? c->frame_size : 1024;
    audio.frame->format = c->sample_fmt;
    audio.frame->nb_samples = frame_size;
    audio.frame->sample_rate = c->sample_rate;
    av_channel_layout_copy(&audio.frame->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(audio.frame, 0) < 0) return error = "out of memory", false;
    // Converts interleaved float samples, as tone holds them, to the encoder's sample format at
    // the same rate and layout.
    if (swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &c->ch_layout, AV_SAMPLE_FMT_FLT,
                            c->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0)
        return error = "no converter for the encoder's samples", false;
    tone.resize(size_t(frame_size) * size_t(recipe.channels));
    // Example: with no sound_seconds and three colours at 44100 Hz, the sound has 132300 sample
    // frames.
    const int64_t seconds = recipe.sound_seconds > 0 ? recipe.sound_seconds : int64_t(recipe.second_colours.size());
    total_samples = seconds * c->sample_rate;
    return true;
}

void Writer::drawPicture(int64_t index)
{
    const int w = recipe.width_px;
    const int h = recipe.height_px;
    // Frame 60 at 25 fps falls in second 2; the index is clamped to the last colour.
    const size_t second = std::min<size_t>(size_t(index / recipe.frames_per_second), recipe.second_colours.size() - 1);
    const uint32_t colour = recipe.second_colours[second];
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t pixel = colour;
            if (recipe.textured) {
                // Moving bands and a little grain: detail that moves, as in
                // a filmed scene, so the decoder does real work.
                const int band = ((x + int(index) * 3) ^ (y + int(index))) & 0x3F;
                const uint32_t grain = (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(index) * 83492791u) & 0x0F;
                const int shade = band + int(grain);
                const int r = std::min(255, int((colour >> 16) & 0xFF) / 2 + shade);
                const int g = std::min(255, int((colour >> 8) & 0xFF) / 2 + shade);
                const int b = std::min(255, int(colour & 0xFF) / 2 + shade);
                pixel = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            }
            rgb[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | pixel;
        }
    }
}

// Sends one frame, or nullptr to start draining, then passes every packet the encoder returns to
// the muxer with timestamps rescaled from the codec to the stream time base.
// av_interleaved_write_frame takes over the packet's data and leaves the packet blank, so the one
// packet can be reused.
bool Writer::encode(Track& track, AVFrame* frame, std::string& error)
{
    int result = avcodec_send_frame(track.codec, frame);
    if (result < 0) return error = "encoding failed: " + errorText(result), false;
    while ((result = avcodec_receive_packet(track.codec, packet)) >= 0) {
        av_packet_rescale_ts(packet, track.codec->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        result = av_interleaved_write_frame(output, packet);
        if (result < 0) return error = "writing failed: " + errorText(result), false;
    }
    // EAGAIN means the encoder wants more input, and EOF means it is fully drained after a flush.
    // Both end normally; any other code is an error.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF || (error = errorText(result), false);
}

bool Writer::writeVideoFrame(std::string& error)
{
    // Once all frames are sent, the null frame flushes those the encoder still holds.
    if (video.next_pts >= total_frames) {
        video.done = true;
        return encode(video, nullptr, error);
    }
    // The encoder may still reference the previous frame's buffer. Making the frame writable gives
    // a fresh buffer rather than changing that picture.
    if (av_frame_make_writable(video.frame) < 0) return error = "out of memory", false;
    drawPicture(video.next_pts);
    const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(rgb.data())};
    const int strides[1] = {recipe.width_px * 4};
    sws_scale(sws, planes, strides, 0, recipe.height_px, video.frame->data, video.frame->linesize);
    video.frame->pts = video.next_pts++;
    return encode(video, video.frame, error);
}

bool Writer::writeAudioFrame(std::string& error)
{
    if (audio.next_pts >= total_samples) {
        audio.done = true;
        return encode(audio, nullptr, error);
    }
    if (av_frame_make_writable(audio.frame) < 0) return error = "out of memory", false;
    const int count = audio.frame->nb_samples;
    // Radians per sample: 440 Hz at 44100 Hz is about 0.0627.
    const double step = 2 * M_PI * recipe.tone_hz / audio.codec->sample_rate;
    for (int i = 0; i < count; ++i, ++tone_written) {
        // Full frames throughout: after the end the tone is silence.
        const float value = tone_written < total_samples ? float(0.5 * std::sin(step * double(tone_written))) : 0.0f;
        for (int ch = 0; ch < recipe.channels; ++ch) tone[size_t(i) * size_t(recipe.channels) + size_t(ch)] = value;
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(tone.data())};
    if (swr_convert(swr, audio.frame->data, count, in, count) < 0) return error = "sample conversion failed", false;
    // Example: 132300 samples in frames of 1152 take 115 frames. The last frame carries 972 tone
    // samples and 180 of silence, and next_pts ends at 132480, past the total, so the next call
    // flushes.
    audio.frame->pts = audio.next_pts;
    audio.next_pts += count;
    return encode(audio, audio.frame, error);
}

}  // namespace

bool hasEncoder(const std::string& name)
{
    return avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}

bool writeMovie(const MovieRecipe& recipe, const std::string& path, std::string& error)
{
    // Refused before any FFmpeg call, because drawPicture divides by frames_per_second and indexes
    // the last colour.
    if (recipe.second_colours.empty() || recipe.frames_per_second <= 0 || recipe.channels <= 0)
        return error = "nothing to write", false;
    // Failures come back in `error`; the muxers' chatter about buffer
    // sizes is of no use here.
    av_log_set_level(AV_LOG_FATAL);
    // The log level set above stays in force for the whole process after this call returns.
    Writer writer(recipe);
    if (!writer.packet) return error = "out of memory", false;
    int result = avformat_alloc_output_context2(&writer.output, nullptr, recipe.container.c_str(), path.c_str());
    if (result < 0 || !writer.output) return error = "no muxer " + recipe.container, false;
    if (!recipe.video_codec.empty() && !writer.openVideo(error)) return false;
    if (!recipe.audio_codec.empty() && !writer.openAudio(error)) return false;
    // The file is opened only after both encoders have accepted the recipe, so a refused codec
    // leaves no file. Muxers flagged AVFMT_NOFILE do their own I/O.
    if (!(writer.output->oformat->flags & AVFMT_NOFILE)) {
        result = avio_open(&writer.output->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) return error = "cannot write " + path + ": " + errorText(result), false;
    }
    result = avformat_write_header(writer.output, nullptr);
    if (result < 0) return error = "cannot write the header: " + errorText(result), false;
    // Interleave: always feed the track that is behind.
    while (!writer.video.done || !writer.audio.done) {
        // A track with an empty codec name stays done, and the short-circuits keep nextTime from
        // reading its null codec. At the start both times are 0, so video goes first.
        const bool video_next = !writer.video.done && (writer.audio.done || writer.video.nextTime() <= writer.audio.nextTime());
        if (!(video_next ? writer.writeVideoFrame(error) : writer.writeAudioFrame(error))) return false;
    }
    result = av_write_trailer(writer.output);
    if (result < 0) return error = "cannot finish the file: " + errorText(result), false;
    return true;
}
