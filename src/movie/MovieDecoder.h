#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/StringUtil.h"
#include "graphics/Surface.h"
#include "movie/MoviePlayer.h"

// The FFmpeg side of the player, private to this folder: demuxing through
// a custom I/O context over a ByteStream, decoding, scaling the pictures
// with libswscale into the screen-sized frames and resampling the sound
// with libswresample. Used by the worker thread only (and by open on the
// caller's thread before the worker starts).
namespace movie {

// Where the decoder delivers. Called on the worker thread.
class DecoderSink {
public:
    virtual ~DecoderSink() = default;
    // A frame to convert the picture due at time_us into, or null to skip
    // converting it (it is late).
    virtual std::unique_ptr<MovieFrame> acquireFrame(int64_t time_us) = 0;
    virtual void pushFrame(std::unique_ptr<MovieFrame> frame) = 0;
    // A frame acquired but not filled.
    virtual void recycleFrame(std::unique_ptr<MovieFrame> frame) = 0;
    // Interleaved float samples at the device's rate and channel count.
    virtual void pushAudio(int64_t time_us, std::vector<float> samples) = 0;
};

class MovieDecoder {
public:
    // Opens the container and the decoders of its best video and audio
    // streams (sound only when the device can take it). Null with error
    // set when neither stream can be decoded. `interrupt` ends blocking
    // reads when it becomes true.
    static std::unique_ptr<MovieDecoder> open(std::unique_ptr<ByteStream> stream, const MovieOptions& options,
                                              const std::atomic<bool>* interrupt, CBString& error);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    bool hasVideo() const;
    bool hasAudio() const;
    Rect pictureRect() const;
    // The length of one picture (from the stream's frame rate).
    int64_t frameDurationUs() const;

    // The demuxer reads ahead into one queue of compressed packets per
    // stream, so that pictures and sound can be decoded each as far as it
    // is needed whatever the file's interleaving.
    struct Counts {
        size_t video_packets = 0;
        size_t audio_packets = 0;
        int64_t packet_bytes = 0;  // both queues together
        bool at_end = false;        // nothing more to read
        bool video_drained = false;  // at the end, and the decoder gave its last picture
        bool audio_drained = false;
    };
    Counts counts() const;
    // Reads one packet into its stream's queue. At the end of the bytes
    // (or where they cannot be read on) marks at_end instead.
    void readPacket();
    // Decodes one queued packet of the stream and delivers what comes out;
    // at the end with the queue empty, delivers what the decoder still holds.
    void decodeVideo(DecoderSink& sink);
    void decodeAudio(DecoderSink& sink);

    struct State;

private:
    explicit MovieDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace movie
