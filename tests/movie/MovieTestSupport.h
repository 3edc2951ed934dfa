#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <map>
#include <string>

#include "MovieGenerator.h"
#include "support/TempDir.h"
#include "movie/MoviePlayer.h"

// A clock the test moves by hand; safe to read from the player's threads.
class FakeClock {
public:
    movie::MonotonicClock function() const
    {
        auto now = now_;
        return [now] { return now->load(); };
    }
    void set(int64_t us) { *now_ = us; }
    void advance(int64_t us) { *now_ += us; }
    int64_t now() const { return *now_; }

private:
    std::shared_ptr<std::atomic<int64_t>> now_ = std::make_shared<std::atomic<int64_t>>(0);
};

constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t GREEN = 0x00FF00;
constexpr uint32_t BLUE = 0x0000FF;
constexpr int64_t SECOND_US = 1000000;
constexpr int DEVICE_S16LSB = 0x8010;
constexpr int DEVICE_F32LSB = 0x8120;

// True when every channel of pixel is within tolerance of 0xRRGGBB and the
// pixel is opaque.
inline ::testing::AssertionResult colourNear(uint32_t pixel, uint32_t rgb, int tolerance = 40)
{
    for (int shift : {16, 8, 0}) {
        const int got = int((pixel >> shift) & 0xFF);
        const int want = int((rgb >> shift) & 0xFF);
        if (got - want > tolerance || want - got > tolerance)
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << pixel << " is not near 0x" << rgb;
    }
    if ((pixel >> 24) != 0xFF) return ::testing::AssertionFailure() << std::hex << "pixel 0x" << pixel << " is not opaque";
    return ::testing::AssertionSuccess();
}

// Movies written when a test first asks for them (each test runs in a
// process of its own): 160x120 (4:3), three seconds of red, green and
// blue at 25 frames per second, a 440 Hz tone.
class TestMovies {
public:
    static TestMovies& get()
    {
        static TestMovies movies;
        return movies;
    }
    // The path of the movie made from recipe `name`.
    std::string path(const std::string& name)
    {
        make(name);
        return dir_.file(name);
    }
    // False when this FFmpeg has no encoder for it.
    bool has(const std::string& name) { return make(name); }
    std::string bytes(const std::string& name) { return readFile(path(name)); }

    static MovieRecipe recipe(const std::string& name)
    {
        MovieRecipe r;
        if (name == "vp8.webm") {
            r.container = "webm";
            r.video_codec = "libvpx";
            r.audio_codec = "libvorbis";
        } else if (name == "h264.mp4") {
            r.container = "mp4";
            r.video_codec = "libx264";
            r.audio_codec = "aac";
        } else if (name == "wide.mpg") {
            r.width_px = 192;
            r.height_px = 108;
            r.audio_codec.clear();
        } else if (name == "short-sound.mpg") {
            r.sound_seconds = 1;
        } else if (name == "silent.mpg") {
            r.audio_codec.clear();
        }
        return r;
    }

private:
    bool make(const std::string& name)
    {
        auto found = made_.find(name);
        if (found != made_.end()) return found->second;
        const MovieRecipe r = recipe(name);
        bool made = false;
        if (hasEncoder(r.video_codec) && (r.audio_codec.empty() || hasEncoder(r.audio_codec))) {
            std::string error;
            made = writeMovie(r, dir_.file(name), error);
            // A movie this FFmpeg can encode but not write is a fault.
            EXPECT_TRUE(made) << name << ": " << error;
        }
        return made_[name] = made;
    }

    TempDir dir_;
    std::map<std::string, bool> made_;
};
