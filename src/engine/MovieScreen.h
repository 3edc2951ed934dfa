#pragma once

#include "graphics/AnimationInfo.h"
#include "graphics/Surface.h"
#include "movie/MoviePlayer.h"

#include <memory>
#include <vector>

// One screen of a playing movie, composed in software on the main thread:
// the movie's picture (already the logical screen's size, letterboxed),
// or opaque black while there is none, then every subtitle record that is
// shown, blended at its place with its own opacity and cut to the screen.
// A picture of another size than `screen` is not drawn (black instead).
void composeMovieScreen(const movie::MovieFrame* frame, const std::vector<std::unique_ptr<AnimationInfo>>& overlays,
                        const SurfaceView& screen);
