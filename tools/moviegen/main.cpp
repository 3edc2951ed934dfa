// tavrel-moviegen: writes a small movie made with FFmpeg's own encoders.
//
//   tavrel-moviegen OUT [CONTAINER VIDEO AUDIO WIDTHxHEIGHT SECONDS]
//
// Defaults: an MPEG-1 system stream with MP2 sound, 160x120, three seconds
// of red, green and blue with a 440 Hz tone.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MovieGenerator.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 7) {
        std::fprintf(stderr, "usage: %s OUT [CONTAINER VIDEO AUDIO WIDTHxHEIGHT SECONDS]\n", argv[0]);
        return 2;
    }
    MovieRecipe recipe;
    if (argc == 7) {
        recipe.container = argv[2];
        recipe.video_codec = argv[3] == std::string("-") ? "" : argv[3];
        recipe.audio_codec = argv[4] == std::string("-") ? "" : argv[4];
        if (std::sscanf(argv[5], "%dx%d", &recipe.width_px, &recipe.height_px) != 2 || recipe.width_px <= 0 ||
            recipe.height_px <= 0 || recipe.width_px > 4096 || recipe.height_px > 4096) {
            std::fprintf(stderr, "bad size %s\n", argv[5]);
            return 2;
        }
        const int seconds = std::atoi(argv[6]);
        if (seconds <= 0 || seconds > 600) {
            std::fprintf(stderr, "bad length %s\n", argv[6]);
            return 2;
        }
        const uint32_t palette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
        recipe.second_colours.clear();
        for (int i = 0; i < seconds; ++i) recipe.second_colours.push_back(palette[i % 5]);
    }
    std::string error;
    if (!writeMovie(recipe, argv[1], error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
