// One step of every transition kind on an 800x600 screen: the drawing that
// the engine does per timer event while a transition runs (the dirty box is
// the whole screen, as for a full-screen `print`). Each step must stay well
// inside one 60 Hz frame (16.7 ms) on one core; the reported time is per
// step, taken at the middle of a one-second transition. BM_effectStep is the
// drawing alone; BM_engineEffectStep the whole step as the engine runs it.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/TavrelLabel.h"
#include "graphics/TransitionDraw.h"
#include "media/MediaSystem.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

struct Screens {
    std::vector<uint32_t> old_pixels, new_pixels, screen_pixels, mask_pixels;
    SurfaceView mask;

    Screens()
        : old_pixels(WIDTH * HEIGHT), new_pixels(WIDTH * HEIGHT), screen_pixels(WIDTH * HEIGHT),
          mask_pixels(WIDTH * HEIGHT)
    {
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const size_t i = size_t(y) * WIDTH + x;
                old_pixels[i] = 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y);
                new_pixels[i] = 0xFF000000u | uint32_t(y * 5) << 16 | uint32_t(x) << 8 | uint32_t(x + y);
                mask_pixels[i] = uint32_t((x + y) * 255 / (WIDTH + HEIGHT));
            }
        screen_pixels = old_pixels;
        mask = SurfaceView{mask_pixels.data(), WIDTH, HEIGHT, WIDTH};
    }
    EffectSurfaces surfaces()
    {
        return EffectSurfaces{SurfaceView{old_pixels.data(), WIDTH, HEIGHT, WIDTH},
                              SurfaceView{new_pixels.data(), WIDTH, HEIGHT, WIDTH},
                              SurfaceView{screen_pixels.data(), WIDTH, HEIGHT, WIDTH}, &mask};
    }
};

void BM_effectStep(benchmark::State& state)
{
    Screens screens;
    const EffectSurfaces surfaces = screens.surfaces();
    EffectStep step;
    step.kind = int(state.range(0));
    step.amplitude = 4;
    step.duration_ms = 1000;
    step.counter_ms = 500;
    step.box = Rect{0, 0, WIDTH, HEIGHT};
    step.random_x = 1;
    step.random_y = -1;
    for (auto _ : state) {
        drawEffectStep(step, surfaces);
        benchmark::DoNotOptimize(screens.screen_pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * WIDTH * HEIGHT);
}

BENCHMARK(BM_effectStep)
    ->ArgName("kind")
    ->DenseRange(2, 18)
    ->Arg(100)
    ->Arg(101)
    ->Arg(102)
    ->Unit(benchmark::kMillisecond);

// The same step through the engine's doEffect: the measured clock, the step
// drawing cut to the dirty box and the hand-over of the screen (no window
// here, so nothing is uploaded).
void BM_engineEffectStep(benchmark::State& state)
{
    TavrelLabel engine;
    engine.screen_width = WIDTH;
    engine.screen_height = HEIGHT;
    engine.createWorkSurfaces();
    engine.resetPictureLayers();
    ScriptParser::Effect effect;
    effect.kind = int(state.range(0));
    effect.no = 4;
    effect.duration = 1000;
    engine.compositor.dirty_rect.fill(WIDTH, HEIGHT);
    engine.setEffect(effect, true, true);
    for (auto _ : state) {
        engine.waits.effect_counter = 500;
        engine.transition.effect_start_time = media::getTicks();
        benchmark::DoNotOptimize(engine.doEffect(effect, false));
    }
}

BENCHMARK(BM_engineEffectStep)
    ->ArgName("kind")
    ->DenseRange(2, 18)
    ->Arg(100)
    ->Arg(101)
    ->Arg(102)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
