// Playing generated movies as fast as one core allows: demux, decode,
// scale and convert every picture to the 640x480 screen on the worker,
// resample the sound for a 44.1 kHz stereo device, and compose each
// picture with a subtitle line above it into the screen on the main thread
// (as the engine does), with no picture dropped. The whole process is held to one CPU. "x_realtime" is seconds
// of movie played per second of wall time.
#include "MovieGenerator.h"
#include "engine/MovieScreen.h"
#include "movie/MoviePlayer.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int SECONDS = 4;
constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

// Movies are written once per run into a temporary folder.
class Movies {
public:
    ~Movies()
    {
        for (const auto& entry : paths_) std::remove(entry.second.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    const std::string& path(const std::string& name, const MovieRecipe& recipe)
    {
        auto found = paths_.find(name);
        if (found != paths_.end()) return found->second;
        if (dir_.empty()) {
            char pattern[] = "/tmp/tavrel-bench-XXXXXX";
            if (!mkdtemp(pattern)) std::abort();
            dir_ = pattern;
        }
        std::string path = dir_ + "/" + name;
        std::string error;
        if (!writeMovie(recipe, path, error)) path.clear();
        if (path.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return paths_[name] = path;
    }

private:
    std::string dir_;
    std::map<std::string, std::string> paths_;
};

Movies& movies()
{
    static Movies all;
    return all;
}

MovieRecipe textured(const char* container, const char* video, const char* audio, int w, int h, int64_t bit_rate)
{
    MovieRecipe r;
    r.container = container;
    r.video_codec = video;
    r.audio_codec = audio;
    r.width_px = w;
    r.height_px = h;
    r.textured = true;
    r.video_bit_rate = bit_rate;
    r.second_colours.assign(SECONDS, 0x4080C0);
    return r;
}

// A subtitle line as the engine shows one: a 480x40 text record near the
// bottom, blended at the opacity of a definition's alpha.
std::vector<std::unique_ptr<AnimationInfo>> subtitleLine()
{
    std::vector<std::unique_ptr<AnimationInfo>> overlays;
    auto line = std::make_unique<AnimationInfo>();
    line->allocImage(480, 40);
    line->fill(0xFF, 0xE8, 0xB0, 0xC0);
    line->pos = Rect{80, 400, 480, 40};
    line->trans = 200;
    overlays.push_back(std::move(line));
    return overlays;
}

void holdToOneCpu()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

void playWholeMovie(benchmark::State& state, const std::string& name, const MovieRecipe& recipe)
{
    const std::string& path = movies().path(name, recipe);
    if (path.empty()) {
        state.SkipWithError("this FFmpeg cannot encode the movie");
        return;
    }
    holdToOneCpu();
    std::unique_ptr<ImageBuffer> screen = ImageBuffer::create(SCREEN_W, SCREEN_H);
    const std::vector<std::unique_ptr<AnimationInfo>> overlays = subtitleLine();
    std::vector<int16_t> sound(1024 * 2);
    uint64_t pictures = 0;
    uint64_t dropped = 0;
    for (auto _ : state) {
        auto now = std::make_shared<std::atomic<int64_t>>(0);
        movie::MovieOptions options;
        options.screen_width_px = SCREEN_W;
        options.screen_height_px = SCREEN_H;
        options.audio = movie::AudioFormat{44100, 0x8010, 2};
        options.clock = [now] { return now->load(); };
        CBString error;
        auto player = movie::MoviePlayer::open(movie::MovieSource::fromPath(path), options, error);
        if (!player) {
            state.SkipWithError(error.c_str());
            return;
        }
        player->start();
        // The sound drives the clock: each pull moves it by the pull's
        // length, and every picture that came due is composed.
        while (!player->finished()) {
            player->waitForDecoder(10000);
            std::fill(sound.begin(), sound.end(), 0);
            player->fill(reinterpret_cast<uint8_t*>(sound.data()), int(sound.size() * 2));
            *now += 1024 * 1000000 / 44100;
            while (const movie::MovieFrame* frame = player->frameDue()) {
                composeMovieScreen(frame, overlays, screen->view());
                ++pictures;
            }
            benchmark::DoNotOptimize(screen->pixels());
        }
        dropped += player->framesDropped();
    }
    state.counters["x_realtime"] = benchmark::Counter(double(SECONDS) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.counters["pictures"] = double(pictures) / double(state.iterations());
    state.counters["dropped"] = double(dropped) / double(state.iterations());
}

void BM_Mpeg1_640x480(benchmark::State& state)
{
    playWholeMovie(state, "mpeg1-640x480.mpg", textured("mpeg", "mpeg1video", "mp2", 640, 480, 2500000));
}
BENCHMARK(BM_Mpeg1_640x480)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_H264_1280x720(benchmark::State& state)
{
    // Debian's FFmpeg encodes H.264 through libx264; without it, VP9.
    const bool h264 = hasEncoder("libx264");
    playWholeMovie(state, h264 ? "h264-1280x720.mp4" : "vp9-1280x720.webm",
                   h264 ? textured("mp4", "libx264", "aac", 1280, 720, 0)
                        : textured("webm", "libvpx-vp9", "libopus", 1280, 720, 0));
}
BENCHMARK(BM_H264_1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
