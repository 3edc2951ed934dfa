// Decoding throughput of the three member compressions beside zlib's
// inflate and plain bzip2, all producing the same 640×480 24-bit BMP
// (921,654 bytes). Figures are MB/s of output (bytes_per_second).
#include "archive/Decoders.h"
#include "archive/Encoders.h"

#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned WIDTH = 640;
constexpr unsigned HEIGHT = 480;

// A picture like a visual-novel background: smooth gradients, a flat sky,
// mild noise and a few hard edges.
Bytes makePicture()
{
    Bytes pixels(WIDTH * HEIGHT * 3);
    // The seed is fixed, so the picture, its compressed forms and the reported ratios are the same
    // on every run.
    unsigned state = 1;
    for (unsigned y = 0; y < HEIGHT; ++y) {
        for (unsigned x = 0; x < WIDTH; ++x) {
            state = state * 1103515245u + 12345u;
            // Two bits of the generator state (0..3), shifted to the range -1..2, so a channel
            // moves at most one step down or two steps up.
            int noise = static_cast<int>((state >> 28) & 3) - 1;
            unsigned char* p = &pixels[(y * WIDTH + x) * 3];
            // The top third (y below 160) is a flat sky: red and blue are constant and green rises
            // by one every 8 rows, from 180 up to 199.
            if (y < HEIGHT / 3) {
                p[0] = 230;
                p[1] = static_cast<unsigned char>(180 + y / 8);
                p[2] = 120;
            } else {
                // shade lies in [0, 1], so red stays within 39..132 and green within 69..192 after
                // noise; neither can wrap around.
                double shade = 0.5 + 0.5 * std::sin(x / 40.0) * std::cos(y / 55.0);
                p[0] = static_cast<unsigned char>(40 + 90 * shade + noise);
                p[1] = static_cast<unsigned char>(70 + 120 * shade + noise);
                // Blue alternates between 60 and 150 in a checkerboard of 80x60 cells, which gives
                // the hard edges.
                p[2] = static_cast<unsigned char>(((x / 80 + y / 60) % 2 ? 150 : 60) + noise);
            }
        }
    }
    return pixels;
}

struct Fixtures {
    Bytes bmp;   // the decoded form every benchmark produces
    Bytes spb;
    Bytes lzss;
    Bytes nbz;   // length header + bzip2 stream
    Bytes zlib;

    Fixtures()
    {
        // The reference BMP comes from decoding the SPB encoding. Its length is asked for first,
        // then the member is decoded into a buffer of exactly that size, and the other encodings
        // are made from that reference.
        Bytes pixels = makePicture();
        spb = encodeSPB(WIDTH, HEIGHT, pixels.data());
        bmp.resize(spbMemberLength(spb.data(), spb.size(), nullptr));
        decodeSpbMember(spb.data(), spb.size(), nullptr, bmp.data(), bmp.size());
        lzss = encodeLZSS(bmp.data(), bmp.size());
        nbz = encodeNBZ(bmp.data(), bmp.size());
        // compressBound gives the worst-case size. compress2 writes the real size back into
        // zlib_size, and the buffer is then cut to it.
        uLongf zlib_size = compressBound(bmp.size());
        zlib.resize(zlib_size);
        if (compress2(zlib.data(), &zlib_size, bmp.data(), bmp.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("zlib compression failed");
        zlib.resize(zlib_size);
    }
};

const Fixtures& fixtures()
{
    // Built once, on the first call, so the encoding happens before any timed loop begins and is
    // shared by all five benchmarks.
    static const Fixtures f;
    return f;
}

void report(benchmark::State& state, size_t compressed)
{
    const Fixtures& f = fixtures();
    // Throughput counts decoded output bytes per iteration. The ratio is decoded size over
    // compressed size, so a hypothetical 300,000-byte member of the 921,654-byte BMP reports about
    // 3.07.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bmp.size()));
    state.counters["ratio"] = static_cast<double>(f.bmp.size()) / static_cast<double>(compressed);
}

void check(bool ok)
{
    if (!ok) throw std::runtime_error("decoded bytes differ");
}

void BM_SPB(benchmark::State& state)
{
    const Fixtures& f = fixtures();
    Bytes out(f.bmp.size());
    for (auto _ : state) {
        decodeSpbMember(f.spb.data(), f.spb.size(), nullptr, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    // The output is compared only once, after the loop, so verification stays out of the timing.
    check(out == f.bmp);
    report(state, f.spb.size());
}

void BM_LZSS(benchmark::State& state)
{
    const Fixtures& f = fixtures();
    Bytes out(f.bmp.size());
    for (auto _ : state) {
        decodeLzssMember(f.lzss.data(), f.lzss.size(), nullptr, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    check(out == f.bmp);
    report(state, f.lzss.size());
}

void BM_NBZ(benchmark::State& state)
{
    const Fixtures& f = fixtures();
    Bytes out(f.bmp.size());
    for (auto _ : state) {
        decodeNbzMember(f.nbz.data(), f.nbz.size(), nullptr, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    check(out == f.bmp);
    report(state, f.nbz.size());
}

void BM_PlainBzip2(benchmark::State& state)
{
    const Fixtures& f = fixtures();
    Bytes out(f.bmp.size());
    for (auto _ : state) {
        unsigned int size = static_cast<unsigned int>(out.size());
        // Skips the 4-byte length header of the NBZ form to hand bzip2 its bare stream. size is
        // reset on each pass because the call overwrites it with the produced length.
        BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &size,
                                   const_cast<char*>(reinterpret_cast<const char*>(f.nbz.data() + 4)),
                                   static_cast<unsigned int>(f.nbz.size() - 4), 0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    check(out == f.bmp);
    // The ratio uses the whole NBZ member, header included, so it matches BM_NBZ's ratio.
    report(state, f.nbz.size());
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Fixtures& f = fixtures();
    Bytes out(f.bmp.size());
    for (auto _ : state) {
        // Reset on each pass because uncompress writes the produced length back into it.
        uLongf size = out.size();
        uncompress(out.data(), &size, f.zlib.data(), f.zlib.size());
        benchmark::DoNotOptimize(out.data());
    }
    check(out == f.bmp);
    report(state, f.zlib.size());
}

}  // namespace

BENCHMARK(BM_SPB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZSS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NBZ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBzip2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
