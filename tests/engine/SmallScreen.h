#pragma once

#include "engine/TavrelLabel.h"

#include <cstdint>
#include <memory>

// A headless engine with no window: only the work surfaces and the picture
// layers of a small screen, for pixel checks of what the engine composes.
inline std::unique_ptr<TavrelLabel> makeSmallScreenEngine(int width = 64, int height = 48)
{
    auto engine = std::make_unique<TavrelLabel>();
    engine->screen_width = width;
    engine->screen_height = height;
    engine->createWorkSurfaces();
    engine->resetPictureLayers();
    return engine;
}

// Makes the background one opaque colour (0xRRGGBB).
inline void paintBackground(TavrelLabel& engine, uint32_t colour)
{
    engine.layers.bg_info.fill(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 0xFF);
}

// The colour (0xRRGGBB) composed at (x, y).
inline uint32_t composedAt(TavrelLabel& engine, int x, int y)
{
    return engine.compositor.accumulation_surface->at(x, y) & RGB_MASK;
}
