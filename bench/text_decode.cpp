/*
 * Measures how fast text is decoded by building a page of about 64 KiB and walking it one
 * character at a time with DecodeWithLigatures, counting characters and bytes over all iterations.
 * The same page builder serves UTF-8 and code page 932, because only the kana and kanji pass
 * through the encoding under test. The ligature run installs a global ligature table and a face
 * that covers every code, then clears the table again. A separate run times parseTags over
 * repeated tagged text.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "text/Encoding.h"
#include "text/Ligatures.h"
#include "text/Tags.h"

// Decoding runs for every character on every layout and drawing pass.
// Characters per second over a mixed English and Japanese page.

namespace {

// Answers yes for every code, so glyph coverage never limits what the decoder returns.
class AllGlyphs : public GlyphCoverage {
public:
    bool has_char(uint16_t) const override { return true; }
};

std::string page(const Encoding& encoding)
{
    // The quote pairs, double dash and ellipsis are what the quote and punctuation ligature sets
    // can match.
    std::string unit = "The office's fine ``waffles'' -- truly... ";
    const uint16_t kana[] = {0x3042, 0x3044, 0x3046, 0x30A2, 0x4E9C, 0x3002};
    for (uint16_t code : kana) unit += encoding.Encode(code);
    std::string text;
    while (text.size() < 64 * 1024) text += unit;
    return text;
}

void decodeAll(benchmark::State& state, const Encoding& encoding, const GlyphCoverage* face)
{
    const std::string text = page(encoding);
    const char* end = text.data() + text.size();
    // Kept across iterations because SetItemsProcessed takes the total count.
    int64_t characters = 0;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const char* p = text.data(); p < end;) {
            int length = 0;
            sum += encoding.DecodeWithLigatures(p, end, face, length);
            p += length;
            ++characters;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(characters);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Utf8Plain(benchmark::State& state)
{
    UTF8Encoding utf8;
    decodeAll(state, utf8, nullptr);
}

void BM_Utf8WithLigatures(benchmark::State& state)
{
    // The ligature table is global: it is cleared before the run so no earlier set leaks in, and
    // after it so later runs decode plain.
    ClearLigatures();
    DefaultLigatures(LIGATURES_QUOTES | LIGATURES_PUNCTUATION | LIGATURES_F | LIGATURES_ESCAPES);
    UTF8Encoding utf8;
    AllGlyphs face;
    decodeAll(state, utf8, &face);
    ClearLigatures();
}

void BM_Cp932(benchmark::State& state)
{
    CP932Encoding cp932;
    decodeAll(state, cp932, nullptr);
}

void BM_ParseTags(benchmark::State& state)
{
    std::string text;
    while (text.size() < 64 * 1024) text += "Plain ~b~bold~b~ and ~=30 i~big italic~d~ text. ";
    for (auto _ : state) benchmark::DoNotOptimize(parseTags(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_Utf8Plain);
BENCHMARK(BM_Utf8WithLigatures);
BENCHMARK(BM_Cp932);
BENCHMARK(BM_ParseTags);
BENCHMARK_MAIN();
