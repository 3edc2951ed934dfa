// Moving the pointer across a screen of 20 picture buttons (4 rows of 5,
// 100 x 40 each, cut from the button picture) over a picture background
// and 20 sprites, at 640x480, composed and presented through the headless
// window. Each step is one motion event as the event loop hands it to the
// engine: the pointer goes to the next button, so every step changes the
// lit button. BM_FullScreenRefresh is one whole-screen recomposition and
// presentation of the same scene, the cost a hover would have if it
// repainted everything. The argument 1 runs with the window (composition,
// upload and presentation), 0 without it (composition alone).

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <memory>

#include "engine/TavrelLabel.h"
#include "media/MediaEvents.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int COLUMNS = 5;
constexpr int ROWS = 4;

void fillImage(AnimationInfo& anim, int w, int h, int seed)
{
    anim.num_of_cells = 1;
    anim.trans_mode = AnimationInfo::TRANS_COPY;
    anim.allocImage(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            anim.image_surface->at(i, j) = 0xFF000000u | uint32_t(((i + seed * 31) & 0xFF) << 16 | (j & 0xFF) << 8 | seed);
}

struct ButtonScreen {
    std::unique_ptr<TavrelLabel> engine;

    explicit ButtonScreen(bool with_window)
    {
        engine = makeBenchEngine(WIDTH, HEIGHT, with_window);
        TavrelLabel& e = *engine;
        fillImage(e.layers.bg_info, WIDTH, HEIGHT, 3);
        for (int s = 0; s < 20; ++s) {
            AnimationInfo& sprite = e.layers.sprite_info[size_t(100 + s)];
            fillImage(sprite, 64, 64, s);
            sprite.trans_mode = AnimationInfo::TRANS_ALPHA;
            sprite.pos.x = (s * 97) % (WIDTH - 64);
            sprite.pos.y = (s * 53) % (HEIGHT - 64);
            sprite.visible = true;
            sprite.update_showing();
        }
        for (int n = 0; n < COLUMNS * ROWS; ++n) {
            ButtonElt& button = e.buttons.button_map[n + 1];
            const Rect area{20 + (n % COLUMNS) * 122, 40 + (n / COLUMNS) * 100, 100, 40};
            button.select_rect = button.image_rect = area;
            button.anim[0] = std::make_shared<AnimationInfo>();
            fillImage(*button.anim[0], area.w, area.h, 200 + n);
            button.anim[0]->pos = area;
            button.anim[0]->visible = true;
            button.anim[0]->update_showing();
        }
        e.waits.wait_state = TavrelLabel::WAIT_BUTTON;
        e.flush(REFRESH_BASE, nullptr, true, true);
    }

    const Rect& area(int n) const { return engine->buttons.button_map.at(n + 1).select_rect; }
};

void BM_HoverMotionAcross20Buttons(benchmark::State& state)
{
    ButtonScreen screen(state.range(0) != 0);
    TavrelLabel& e = *screen.engine;
    int n = 0;
    media::MediaEvent motion;
    motion.kind = media::MediaEvent::MOUSE_MOTION;
    for (auto _ : state) {
        const Rect& area = screen.area(n);
        motion.x = area.x + area.w / 2;
        motion.y = area.y + area.h / 2;
        e.mouseMoveEvent(motion);
        n = (n + 1) % (COLUMNS * ROWS);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HoverMotionAcross20Buttons)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FullScreenRefresh(benchmark::State& state)
{
    ButtonScreen screen(state.range(0) != 0);
    TavrelLabel& e = *screen.engine;
    for (auto _ : state) e.flush(REFRESH_BASE, nullptr, true, true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullScreenRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
