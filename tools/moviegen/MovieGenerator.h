#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes small movies with FFmpeg's own encoders, so that tests,
// benchmarks and the demo need no movie file from anywhere else.
//
// The picture shows one solid colour per second (or, `textured`, a moving
// pattern with fine detail that costs a decoder real work); the sound is a
// sine tone.
struct MovieRecipe {
    std::string container = "mpeg";         // muxer: "mpeg", "webm", "matroska", "mp4"
    std::string video_codec = "mpeg1video";  // encoder; empty for a movie without picture
    std::string audio_codec = "mp2";         // encoder; empty for a silent movie
    int width_px = 160;
    int height_px = 120;
    int frames_per_second = 25;
    // One 0xRRGGBB colour per second; the movie lasts as many seconds.
    std::vector<uint32_t> second_colours = {0xFF0000, 0x00FF00, 0x0000FF};
    bool textured = false;
    int tone_hz = 440;
    int sample_rate = 44100;
    int channels = 2;
    int sound_seconds = 0;  // 0: the sound lasts as long as the picture
    int64_t video_bit_rate = 0;  // 0: the encoder's choice for the size
};

// True when FFmpeg has an encoder of this name (libx264, libvpx, ...).
bool hasEncoder(const std::string& name);

// Writes the movie to path. False with error set when an encoder or the
// muxer is missing or refuses the recipe.
bool writeMovie(const MovieRecipe& recipe, const std::string& path, std::string& error);
