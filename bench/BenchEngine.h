#pragma once

// An engine with its work surfaces and empty picture layers, at a set
// screen size, for benchmarks that compose or present without a script.
// With a window, composition is also handed to a (headless) window.

#include "engine/TavrelLabel.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"

#include <memory>

inline std::unique_ptr<TavrelLabel> makeBenchEngine(int width, int height, bool with_window)
{
    media::useHeadlessDrivers();
    auto engine = std::make_unique<TavrelLabel>();
    engine->screen_width = width;
    engine->screen_height = height;
    if (with_window) {
        engine->media_system = std::make_unique<media::MediaSystem>();
        engine->window = std::make_unique<media::MediaWindow>();
        engine->window->open(width, height, false);
    }
    engine->createWorkSurfaces();
    engine->resetPictureLayers();
    return engine;
}
