// A full-screen refresh at 1920x1080: a picture background, three standing
// images and 50 sprites (half behind the standing images, half in front).
//
// - BM_ComposeFullScreen: composition alone, into the accumulation surface.
// - BM_FlushFullScreen: the whole path a frame takes in the engine: the
//   dirty screen recomposed, copied to the screenshot copy, uploaded to the
//   (headless, software) window and presented, with frame pacing off so
//   that every present draws.
// - BM_PresentFullScreen: the part outside composition: upload and present.
// Peers, in the same run: BM_MemcpyFrame copies one frame's bytes (the
// least any refresh must move), BM_PixmanComposeScene composes the same
// scene with pixman's OVER on premultiplied copies of the same pictures.
// items_per_second is frames per second.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "BenchEngine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/TavrelLabel.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"

namespace {

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int STANDING_W = 560, STANDING_H = 960;
constexpr int SPRITE_SIDE = 200;
constexpr int SPRITE_COUNT = 50;

// An image with an opaque body and a soft edge, in varied colours.
uint32_t imagePixel(int i, int j, int w, int h, int seed)
{
    const int edge = std::min(std::min(i, w - 1 - i), std::min(j, h - 1 - j));
    const uint32_t alpha = edge >= 16 ? 255u : uint32_t(edge * 16);
    const uint32_t r = (i * 3 + seed * 40) & 0xFF, g = (j * 5 + seed * 7) & 0xFF, b = (i + j + seed) & 0xFF;
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

uint32_t backgroundPixel(int i, int j) { return 0xFF000000u | uint32_t((i & 0xFF) << 16 | (j & 0xFF) << 8 | 0x40); }

// Where each picture of the scene stands, bottom to top as the engine draws
// them: sprites 624..600 behind, the standing images, sprites 24..0 in front.
struct Placed {
    int x, y, w, h, seed;
};

std::vector<Placed> standingImages()
{
    std::vector<Placed> out;
    for (int t = 0; t < 3; ++t) out.push_back({60 + t * 620, 100, STANDING_W, STANDING_H, t});
    return out;
}

Placed sprite(int s)
{
    return {(s * 337) % (WIDTH - SPRITE_SIDE), (s * 171) % (HEIGHT - SPRITE_SIDE), SPRITE_SIDE, SPRITE_SIDE, s};
}

void giveImage(AnimationInfo& anim, const Placed& at)
{
    anim.image_name = "bench";
    anim.num_of_cells = 1;
    anim.trans_mode = AnimationInfo::TRANS_ALPHA;
    anim.allocImage(at.w, at.h);
    for (int j = 0; j < at.h; ++j)
        for (int i = 0; i < at.w; ++i) anim.image_surface->at(i, j) = imagePixel(i, j, at.w, at.h, at.seed);
    anim.pos.x = at.x;
    anim.pos.y = at.y;
    anim.visible = true;
    anim.update_showing();
}

struct Scene {
    std::unique_ptr<TavrelLabel> engine;

    explicit Scene(bool with_window)
    {
        engine = makeBenchEngine(WIDTH, HEIGHT, with_window);
        TavrelLabel& e = *engine;
        if (e.window) e.window->setFramePacing(false);
        for (int j = 0; j < HEIGHT; ++j)
            for (int i = 0; i < WIDTH; ++i) e.layers.bg_info.image_surface->at(i, j) = backgroundPixel(i, j);
        const std::vector<Placed> standing = standingImages();
        for (int t = 0; t < 3; ++t) giveImage(e.layers.tachi_info[t], standing[t]);
        for (int s = 0; s < SPRITE_COUNT; ++s) {
            const int number = s < SPRITE_COUNT / 2 ? 600 + s : s;
            giveImage(e.layers.sprite_info[number], sprite(s));
        }
    }
};

void BM_ComposeFullScreen(benchmark::State& state)
{
    Scene scene(false);
    TavrelLabel& e = *scene.engine;
    const SurfaceView screen = e.compositor.accumulation_surface->view();
    for (auto _ : state) {
        e.refreshSurface(screen, nullptr, REFRESH_BASE);
        benchmark::DoNotOptimize(screen.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeFullScreen)->Unit(benchmark::kMillisecond);

void BM_FlushFullScreen(benchmark::State& state)
{
    Scene scene(true);
    TavrelLabel& e = *scene.engine;
    for (auto _ : state) {
        e.compositor.dirty_rect.fill(WIDTH, HEIGHT);
        e.flush(REFRESH_BASE);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlushFullScreen)->Unit(benchmark::kMillisecond);

void BM_PresentFullScreen(benchmark::State& state)
{
    Scene scene(true);
    TavrelLabel& e = *scene.engine;
    const Rect all{0, 0, WIDTH, HEIGHT};
    for (auto _ : state) {
        e.window->upload(e.compositor.accumulation_surface->view(), &all, 1);
        e.window->present();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMillisecond);

// ---- Peers ----

void BM_MemcpyFrame(benchmark::State& state)
{
    const std::vector<uint32_t> from(size_t(WIDTH) * HEIGHT, 0xFF102030u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

uint32_t premultiplied(uint32_t p)
{
    const uint32_t a = p >> 24;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
}

// One pixman picture and the pixels it points at.
struct PixmanPicture {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    Placed at{};

    explicit PixmanPicture(const Placed& placed) : pixels(size_t(placed.w) * placed.h), at(placed)
    {
        for (int j = 0; j < at.h; ++j)
            for (int i = 0; i < at.w; ++i)
                pixels[size_t(j) * at.w + i] = premultiplied(imagePixel(i, j, at.w, at.h, at.seed));
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, at.w, at.h, pixels.data(), at.w * 4);
    }
    PixmanPicture(const PixmanPicture&) = delete;
    PixmanPicture& operator=(const PixmanPicture&) = delete;
    ~PixmanPicture() { pixman_image_unref(image); }
};

void BM_PixmanComposeScene(benchmark::State& state)
{
    std::vector<uint32_t> background(size_t(WIDTH) * HEIGHT), screen(background.size());
    for (int j = 0; j < HEIGHT; ++j)
        for (int i = 0; i < WIDTH; ++i) background[size_t(j) * WIDTH + i] = backgroundPixel(i, j);
    pixman_image_t* bg = pixman_image_create_bits(PIXMAN_x8r8g8b8, WIDTH, HEIGHT, background.data(), WIDTH * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, WIDTH, HEIGHT, screen.data(), WIDTH * 4);
    std::vector<std::unique_ptr<PixmanPicture>> layers;
    for (int s = SPRITE_COUNT / 2 - 1; s >= 0; --s) layers.push_back(std::make_unique<PixmanPicture>(sprite(s)));
    for (const Placed& standing : standingImages()) layers.push_back(std::make_unique<PixmanPicture>(standing));
    for (int s = SPRITE_COUNT - 1; s >= SPRITE_COUNT / 2; --s)
        layers.push_back(std::make_unique<PixmanPicture>(sprite(s)));
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, bg, nullptr, dst, 0, 0, 0, 0, 0, 0, WIDTH, HEIGHT);
        for (const auto& layer : layers)
            pixman_image_composite32(PIXMAN_OP_OVER, layer->image, nullptr, dst, 0, 0, 0, 0, layer->at.x, layer->at.y,
                                     layer->at.w, layer->at.h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(bg);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PixmanComposeScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
