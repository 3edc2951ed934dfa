// The plain blend of a full-screen 800x600 picture against pixman's OVER
// composite of the same picture (premultiplied, as pixman wants it) onto the
// same background, at half and full opacity.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "graphics/AnimationInfo.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// A sprite-like picture: an opaque body, a soft edge band and a transparent
// surround, with varied colours.
uint32_t picturePixel(int x, int y)
{
    // The alpha is set by the squared distance from the centre.
    const int dx = x - WIDTH / 2, dy = y - HEIGHT / 2;
    const int dist2 = dx * dx + dy * dy;
    uint32_t alpha;
    // Full alpha inside radius 220 and zero beyond 280, with a linear ramp between. At radius 250:
    // (62,500 − 48,400) × 255 / 30,000 = 119, so alpha is 136.
    if (dist2 < 220 * 220)
        alpha = 255;
    else if (dist2 < 280 * 280)
        alpha = uint32_t(255 - (dist2 - 220 * 220) * 255 / (280 * 280 - 220 * 220));
    else
        alpha = 0;
    // Colour channels follow from the coordinates, masked to 8 bits.
    const uint32_t r = (x * 7) & 0xFF, g = (y * 5) & 0xFF, b = ((x + y) * 3) & 0xFF;
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

uint32_t premultiplied(uint32_t p)
{
    const uint32_t a = p >> 24;
    // Rounds to nearest: c = 200 with a = 136 gives (27,200 + 127) / 255 = 107.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
}

std::vector<uint32_t> background()
{
    std::vector<uint32_t> pixels(WIDTH * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) pixels[y * WIDTH + x] = 0xFF000000u | uint32_t(x * y);
    return pixels;
}

void BM_blendOnSurface(benchmark::State& state)
{
    const int opacity = int(state.range(0));
    AnimationInfo sprite;
    sprite.trans_mode = AnimationInfo::TRANS_ALPHA;
    sprite.num_of_cells = 1;
    sprite.allocImage(WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) sprite.image_surface->at(x, y) = picturePixel(x, y);
    std::vector<uint32_t> screen = background();
    const SurfaceView target{screen.data(), WIDTH, HEIGHT, WIDTH};
    const Rect clip{0, 0, WIDTH, HEIGHT};
    for (auto _ : state) {
        // Neither benchmark resets the screen between iterations, so each pass blends onto the
        // previous result.
        sprite.blendOnSurface(target, 0, 0, clip, opacity);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_pixmanOver(benchmark::State& state)
{
    const int opacity = int(state.range(0));
    std::vector<uint32_t> source(WIDTH * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) source[y * WIDTH + x] = premultiplied(picturePixel(x, y));
    std::vector<uint32_t> screen = background();
    // The stride is in bytes (4 per pixel). The destination's x8 format ignores its alpha byte.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, WIDTH, HEIGHT, source.data(),
                                                   WIDTH * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, WIDTH, HEIGHT, screen.data(),
                                                   WIDTH * 4);
    pixman_image_t* mask = nullptr;
    // At full opacity no mask is used. Otherwise a solid mask's 16-bit alpha is opacity × 0x101,
    // so 128 gives 0x8080, about half of 0xFFFF.
    if (opacity < 256) {
        const uint16_t a = uint16_t(opacity * 0x101);
        const pixman_color_t half{0, 0, 0, a};
        mask = pixman_image_create_solid_fill(&half);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, WIDTH, HEIGHT);
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

}  // namespace

// Runs each at half (128) and full (256) opacity.
BENCHMARK(BM_blendOnSurface)->Arg(128)->Arg(256);
BENCHMARK(BM_pixmanOver)->Arg(128)->Arg(256);

BENCHMARK_MAIN();
