// A full-screen refresh at 800x600: a background, three standing images and
// 50 sprites, composed into the accumulation surface alone, and the same
// composed, uploaded and presented through the window (headless software
// renderer). items_per_second is frames per second; the difference between
// the two is the time spent outside composition.

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <memory>

#include "engine/TavrelLabel.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// An image with an opaque body and a soft edge, in varied colours.
void giveImage(AnimationInfo& anim, int x, int y, int w, int h, int seed)
{
    anim.image_name = "bench";
    anim.num_of_cells = 1;
    anim.trans_mode = AnimationInfo::TRANS_ALPHA;
    anim.allocImage(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int edge = std::min(std::min(i, w - 1 - i), std::min(j, h - 1 - j));
            const uint32_t alpha = edge >= 16 ? 255u : uint32_t(edge * 16);
            const uint32_t r = (i * 3 + seed * 40) & 0xFF, g = (j * 5 + seed * 7) & 0xFF, b = (i + j + seed) & 0xFF;
            anim.image_surface->at(i, j) = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    }
    anim.pos.x = x;
    anim.pos.y = y;
    anim.visible = true;
    anim.update_showing();
}

struct Scene {
    std::unique_ptr<TavrelLabel> engine;

    explicit Scene(bool with_window)
    {
        engine = makeBenchEngine(WIDTH, HEIGHT, with_window);
        TavrelLabel& e = *engine;
        // A picture background rather than a plain colour.
        for (int j = 0; j < HEIGHT; ++j)
            for (int i = 0; i < WIDTH; ++i)
                e.layers.bg_info.image_surface->at(i, j) =
                    0xFF000000u | uint32_t((i & 0xFF) << 16 | (j & 0xFF) << 8 | 0x40);
        for (int t = 0; t < 3; ++t) giveImage(e.layers.tachi_info[t], 20 + t * 260, 100, 240, 500, t);
        for (int s = 0; s < 50; ++s) {
            // Half behind the standing images, half in front.
            const int number = s < 25 ? 600 + s : s;
            giveImage(e.layers.sprite_info[number], (s * 137) % (WIDTH - 96), (s * 71) % (HEIGHT - 96), 96, 96, s);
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

// The part outside composition on its own: upload and present.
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

}  // namespace

BENCHMARK_MAIN();
