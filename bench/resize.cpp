// Shrinking a full-screen 800x600 picture of two cells to half its size
// (box smoothing, then bilinear sampling), as image tags with a scale do.

#include <benchmark/benchmark.h>

#include "graphics/AnimationInfo.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

void BM_ResizeHalf(benchmark::State& state)
{
    auto src = ImageBuffer::create(WIDTH, HEIGHT);
    auto dst = ImageBuffer::create(WIDTH / 2, HEIGHT / 2);
    const SurfaceView view = src->view();
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) view.row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13);
    for (auto _ : state) {
        AnimationInfo::resizeSurface(src->view(), dst->view(), 2);
        benchmark::DoNotOptimize(dst->pixels());
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
BENCHMARK(BM_ResizeHalf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
