// The cost of sound on the audio thread, and how soon music is heard.
//
// BM_mixEffectsAndMusic: 8 effect channels looping and Ogg Vorbis music
// streaming at 44.1 kHz stereo, mixed by SDL_mixer on the dummy driver's
// audio thread for two seconds while the main thread sleeps. cpu_share is
// the process CPU time over the wall time (1.0 = one whole core); the same
// run with nothing playing gives idle_share, the driver's own cost.
//
// BM_bgmToFirstMusicBuffer: from the start of a piece (bytes in memory, as
// the `bgm` command has them) to the first mixed buffer that holds
// something other than silence. The dummy driver mixes 512 frames
// (11.6 ms) at a time, a real card 4096 (93 ms): one buffer bounds what
// can be seen here.

#include <benchmark/benchmark.h>

#include "SoundFiles.h"
#include "media/AudioDevice.h"
#include "media/MediaSystem.h"
#include "media/SoundMixer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Audio {
    media::MediaSystem system;
    media::AudioDevice device;
    Audio() { device.open(44100, media::AudioDevice::FORMAT_S16LSB, 2); }
};

Audio& audio()
{
    static Audio* shared = new Audio;
    return *shared;
}

std::shared_ptr<const media::SoundMixer::Bytes> bytesOf(const std::string& text)
{
    return std::make_shared<const media::SoundMixer::Bytes>(text.begin(), text.end());
}

double shareWhileSleeping(double seconds)
{
    const double cpu0 = processCpuSeconds();
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return (processCpuSeconds() - cpu0) / wall;
}

void BM_mixEffectsAndMusic(benchmark::State& state)
{
    if (!audio().device.isOpen()) {
        state.SkipWithError("no audio device");
        return;
    }
    const std::string effect = sound_files::wav(1500, 523.0, 0.3, 44100, 2);
    auto music = bytesOf(sound_files::oggVorbis(5000, 220.0, 0.3));
    double idle = 0, busy = 0;
    for (auto _ : state) {
        idle = shareWhileSleeping(1.0);
        media::SoundMixer mixer;
        for (int channel = 1; channel <= 8; ++channel) {
            mixer.loadSample(channel, reinterpret_cast<const unsigned char*>(effect.data()), effect.size());
            mixer.setChannelVolume(channel, 64);
            mixer.playChannel(channel, true);
        }
        mixer.playMusic(music, true, 100, false);
        busy = shareWhileSleeping(2.0);
    }
    state.counters["idle_share"] = idle;
    state.counters["cpu_share"] = busy;
}
BENCHMARK(BM_mixEffectsAndMusic)->Iterations(1)->Unit(benchmark::kMillisecond);

std::atomic<int64_t> first_sound_ns{0};

void watchForSound(void*, const unsigned char* stream, int bytes)
{
    if (first_sound_ns.load() != 0) return;
    for (int i = 0; i < bytes; ++i) {
        if (stream[i] != 0) {
            first_sound_ns.store(Clock::now().time_since_epoch().count());
            return;
        }
    }
}

void BM_bgmToFirstMusicBuffer(benchmark::State& state)
{
    if (!audio().device.isOpen()) {
        state.SkipWithError("no audio device");
        return;
    }
    auto music = bytesOf(sound_files::oggVorbis(3000, 220.0, 0.3));
    media::observeOutput(watchForSound, nullptr);
    double total_ms = 0, worst_ms = 0;
    for (auto _ : state) {
        media::SoundMixer mixer;
        first_sound_ns.store(0);
        const auto start = Clock::now();
        mixer.playMusic(music, false, 128, false);
        while (first_sound_ns.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double ms = double(first_sound_ns.load() - start.time_since_epoch().count()) / 1e6;
        state.SetIterationTime(ms / 1000);
        total_ms += ms;
        worst_ms = std::max(worst_ms, ms);
    }
    media::observeOutput(nullptr, nullptr);
    state.counters["mean_ms"] = total_ms / double(state.iterations());
    state.counters["worst_ms"] = worst_ms;
}
BENCHMARK(BM_bgmToFirstMusicBuffer)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // No sound card is needed: the dummy driver mixes in real time.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
