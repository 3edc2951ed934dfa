#include <benchmark/benchmark.h>

#include <string>

#include "archive/DirPaths.h"
#include "engine/TavrelLabel.h"
#include "font/FontsStruct.h"
#include "text/Cp932Table.h"
#include "text/Encoding.h"

// One full page of the text window laid out and drawn the way the text
// display does it: per character the advance, the room check, the shadow
// and the glyph composited into the text layer. Glyphs per second:
// - Warm: the faces keep their measured advances and rendered glyphs
//   between pages (a page of characters the game has shown before);
// - Cold: both are forgotten before each page (its first characters are
//   measured and rendered, those that come again are not);
// - Uncached: no glyph is kept at all, every shadow and character is
//   rendered anew (what the cache saves).
// The English and Japanese pages repeat about 40 characters, so even a cold
// page mostly finds its glyphs rendered; the distinct page shows each
// character once (kana and kanji in code-page-932 order), so a cold page
// renders every glyph it shows and warm against cold is what the cache
// saves a page of new text.

namespace {

// The faces are looked up as a game's own: by plain name in a game folder
// (names that climb out of it with ".." are refused).
const char* const LATIN_FOLDER = "/usr/share/fonts/truetype/dejavu/";
const char* const JAPANESE_FOLDER = "/usr/share/fonts/opentype/ipafont-gothic/";

std::string englishPage()
{
    std::string text;
    while (text.size() < 2000)
        text += "The quick brown fox jumps over the lazy dog, and the office's waffles are truly fine. ";
    return text;
}

std::string japanesePage()
{
    const UTF8Encoding utf8;
    const uint16_t line[] = {0x3053, 0x3093, 0x306B, 0x3061, 0x306F, 0x4E16, 0x754C, 0x3002, 0x30C6, 0x30AD,
                             0x30B9, 0x30C8, 0x3092, 0x8868, 0x793A, 0x3059, 0x308B, 0x3002};
    std::string text;
    while (text.size() < 2000)
        for (uint16_t code : line) text += utf8.Encode(code);
    return text;
}

// Hiragana, katakana and the kanji of the first level, each once, in the
// order of the code-page-932 table: far more than a page holds.
std::string distinctJapanesePage()
{
    const UTF8Encoding utf8;
    std::string text;
    for (size_t r = 0; r < cp932_dense_row_count; ++r) {
        const Cp932DenseRow& row = cp932_dense_rows[r];
        if (row.lead != 0x82 && row.lead != 0x83 && (row.lead < 0x88 || row.lead > 0x98)) continue;
        for (uint16_t code : row.cells) {
            const bool kana = code >= 0x3041 && code <= 0x30F6;
            const bool kanji = code >= 0x4E00 && code <= 0x9FFF;
            if (kana || kanji) text += utf8.Encode(code);
        }
    }
    return text;
}

enum class Caches { WARM, COLD, UNCACHED };

void drawPage(benchmark::State& state, const std::string& text, const char* face_folder, const char* face_file,
              Caches caches)
{
    DirPaths paths(face_folder);
    InitialiseFontSystem(&paths);
    Fonts.system_fallback = false;
    MapFont(0, face_file);
    TavrelLabel engine;
    engine.resetPictureLayers();
    engine.resetTextDisplay();
    Font* face = Fonts.font(0);
    if (caches == Caches::UNCACHED) face->setGlyphCacheBudget(0);

    const char* begin = text.data();
    const char* end = begin + text.size();
    int64_t glyphs = 0;
    for (auto _ : state) {
        if (caches != Caches::WARM) face->clearCaches();
        engine.text_display.sentence_font.clear();
        engine.clearTextLayer();
        for (const char* p = begin; p < end && !engine.text_display.sentence_font.isNoRoomForLines(1);) {
            int n = engine.drawChar(p, end, &engine.text_display.sentence_font, false, false, SurfaceView(),
                                    &engine.layers.text_info);
            if (n <= 0) break;
            p += n;
            ++glyphs;
        }
        benchmark::DoNotOptimize(engine.layers.text_info.imageView().pixels);
    }
    state.SetItemsProcessed(glyphs);
    state.counters["glyphs_a_page"] = double(glyphs) / double(state.iterations());
    Fonts.clearFaces();
}

void BM_EnglishPage(benchmark::State& state, Caches caches)
{
    drawPage(state, englishPage(), LATIN_FOLDER, "DejaVuSans.ttf", caches);
}
void BM_JapanesePage(benchmark::State& state, Caches caches)
{
    drawPage(state, japanesePage(), JAPANESE_FOLDER, "ipagp.ttf", caches);
}

void BM_DistinctJapanesePage(benchmark::State& state, Caches caches)
{
    drawPage(state, distinctJapanesePage(), JAPANESE_FOLDER, "ipagp.ttf", caches);
}

}  // namespace

BENCHMARK_CAPTURE(BM_EnglishPage, Warm, Caches::WARM);
BENCHMARK_CAPTURE(BM_EnglishPage, Cold, Caches::COLD);
BENCHMARK_CAPTURE(BM_EnglishPage, Uncached, Caches::UNCACHED);
BENCHMARK_CAPTURE(BM_JapanesePage, Warm, Caches::WARM);
BENCHMARK_CAPTURE(BM_JapanesePage, Cold, Caches::COLD);
BENCHMARK_CAPTURE(BM_JapanesePage, Uncached, Caches::UNCACHED);
BENCHMARK_CAPTURE(BM_DistinctJapanesePage, Warm, Caches::WARM);
BENCHMARK_CAPTURE(BM_DistinctJapanesePage, Cold, Caches::COLD);
BENCHMARK_CAPTURE(BM_DistinctJapanesePage, Uncached, Caches::UNCACHED);
BENCHMARK_MAIN();
