// The rendered glyphs a face keeps: least recently used ones go first
// within the byte budget, what is served again is what a fresh rendering
// gives under every setting, and a glyph handed out outlives the cache
// entry and the face.

#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Face used only by the test with many characters, which needs a large character set.
const char* const JAPANESE_FACE = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

// The glyph costs `pixels` bytes of coverage in one row. Every byte holds `ink`, so a find can
// show which insert a kept glyph came from.
GlyphCache::Entry glyphOf(size_t pixels, uint8_t ink)
{
    auto glyph = std::make_shared<RenderedGlyph>();
    glyph->pixels.assign(pixels, ink);
    glyph->width = int(pixels);
    glyph->rows = 1;
    return glyph;
}

// Only the size and code vary. The other key fields are left at zero or false.
GlyphCacheKey keyOf(uint16_t code, int size_px = 20) { return GlyphCacheKey{size_px, code, 0, false, 0}; }

TEST(GlyphCache, LeastRecentlyUsedGoFirstAndTheBytesStayWithinTheBudget)
{
    // An entry's cost is its pixel bytes plus a fixed per-entry overhead. The budget here holds
    // exactly four 100-byte glyphs, so a fifth forces an eviction.
    const size_t entry = 100 + GlyphCache::ENTRY_OVERHEAD_BYTES;
    GlyphCache cache(4 * entry);
    for (uint16_t code = 1; code <= 4; ++code) cache.insert(keyOf(code), glyphOf(100, uint8_t(code)));
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.bytesUsed(), 4 * entry);

    // A successful find makes the entry the most recent. That is why inserting 5 evicts 2 rather
    // than 1.
    ASSERT_TRUE(cache.find(keyOf(1)));  // 1 is now the most recent, 2 the least
    cache.insert(keyOf(5), glyphOf(100, 5));
    EXPECT_FALSE(cache.find(keyOf(2)));
    for (uint16_t code : {1, 3, 4, 5}) {
        GlyphCache::Entry kept = cache.find(keyOf(code));
        ASSERT_TRUE(kept) << code;
        EXPECT_EQ(kept->pixels[0], code) << "each key keeps its own glyph";
    }

    // 300 inserts with sizes from 20 to 99 bytes and seven key sizes. The bytes in use must stay
    // within the budget after each one, not just at the end.
    for (uint16_t code = 100; code < 400; ++code) {
        cache.insert(keyOf(code, 10 + code % 7), glyphOf(20 + code % 80, 1));
        ASSERT_LE(cache.bytesUsed(), cache.budget()) << code;
    }
    EXPECT_TRUE(cache.find(keyOf(399, 10 + 399 % 7)));

    // Inserting an existing key replaces its glyph. The bytes are still counted within the budget
    // after the swap.
    cache.insert(keyOf(399, 10 + 399 % 7), glyphOf(100, 9));
    EXPECT_EQ(cache.find(keyOf(399, 10 + 399 % 7))->pixels[0], 9) << "a second insert replaces the glyph";
    EXPECT_LE(cache.bytesUsed(), cache.budget());
}

TEST(GlyphCache, HugeGlyphsAndAZeroBudgetKeepNothingAndAShrinkDropsAtOnce)
{
    const size_t entry = 100 + GlyphCache::ENTRY_OVERHEAD_BYTES;
    GlyphCache cache(8 * entry);
    // 2 * entry pixel bytes plus the overhead is more than a quarter of the 8-entry budget, so the
    // glyph is never stored at all.
    cache.insert(keyOf(1), glyphOf(2 * entry, 1));
    EXPECT_FALSE(cache.find(keyOf(1))) << "over a quarter of the budget alone";
    EXPECT_EQ(cache.bytesUsed(), 0u);

    for (uint16_t code = 1; code <= 8; ++code) cache.insert(keyOf(code), glyphOf(100, 1));
    GlyphCache::Entry held = cache.find(keyOf(8));
    // Shrinking the budget to three entries evicts at once, leaving 6, 7 and 8, the most recently
    // inserted.
    cache.setBudget(3 * entry);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(cache.find(keyOf(8))) << "the most recent stay";
    EXPECT_FALSE(cache.find(keyOf(5)));

    // With a zero budget the cache empties, and even a 1-byte glyph is refused.
    cache.setBudget(0);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytesUsed(), 0u);
    cache.insert(keyOf(9), glyphOf(1, 1));
    EXPECT_FALSE(cache.find(keyOf(9)));
    ASSERT_TRUE(held);
    // held was taken before both shrinks. Its shared pointer keeps the pixels readable after the
    // entry is evicted.
    EXPECT_EQ(held->pixels, std::vector<uint8_t>(100, 1)) << "a glyph handed out outlives its entry";
}

std::unique_ptr<Font> faceFromFile(const char* path)
{
    const std::string bytes = readFile(path);
    return std::make_unique<Font>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
}

// Compares the metrics and the coverage bytes by value, because the two faces hand out different
// objects.
void expectSameGlyph(const RenderedGlyph& a, const RenderedGlyph& b, const std::string& what)
{
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.rows, b.rows) << what;
    EXPECT_EQ(a.left, b.left) << what;
    EXPECT_EQ(a.top, b.top) << what;
    EXPECT_TRUE(a.pixels == b.pixels) << what;
}

// Each setting drawn on a face that keeps its glyphs, twice over, against
// a face that keeps none: a key that missed a setting would serve the
// glyph of another.
TEST(FontGlyphCache, KeptGlyphsAreWhatAFreshRenderingGivesUnderEverySetting)
{
    struct Setting {
        int size_px;
        int hinting;
        bool lightrender;
        bool subpixel;
        float x_offset;
    };
    const Setting settings[] = {
        {20, 0, false, false, 0.0f}, {32, 0, false, false, 0.0f}, {20, 2, false, false, 0.0f},
        {20, 1, true, false, 0.0f},  {20, 1, false, false, 0.0f}, {20, 0, false, true, 0.0f},
        {20, 0, false, true, 0.5f},  {20, 0, false, true, 0.25f}, {32, 2, true, true, 0.75f},
    };
    // Two faces are loaded from the same file. fresh has a zero budget, so it renders on each call
    // (its cache is checked empty after the loops) and gives the reference result.
    auto kept = faceFromFile(SANS_FACE);
    auto fresh = faceFromFile(SANS_FACE);
    fresh->setGlyphCacheBudget(0);
    const std::u16string text = u"Rag";
    std::vector<std::shared_ptr<const RenderedGlyph>> first;
    // Pass 0 records each glyph. Pass 1 expects the very same pointer back, which proves it came
    // from the cache. There are 9 settings times 3 characters, so each pass produces 27 glyphs,
    // indexed by n.
    for (int pass = 0; pass < 2; ++pass) {
        size_t n = 0;
        for (const Setting& s : settings) {
            const GlyphRendering switches{s.hinting, s.subpixel, s.lightrender};
            for (Font* face : {kept.get(), fresh.get()}) {
                face->set_size(s.size_px);
                face->setRendering(switches);
            }
            for (char16_t code : text) {
                const std::string what = "pass " + std::to_string(pass) + " size " + std::to_string(s.size_px) +
                                         " hinting " + std::to_string(s.hinting) + " offset " +
                                         std::to_string(s.x_offset) + " char " + char(code);
                auto glyph = kept->coverage(code, s.x_offset);
                expectSameGlyph(*glyph, *fresh->coverage(code, s.x_offset), what);
                if (pass == 0) first.push_back(glyph);
                else EXPECT_EQ(glyph, first[n]) << what << ": served again, not rendered again";
                ++n;
            }
        }
    }
    EXPECT_EQ(fresh->glyphCache().size(), 0u);
    // The settings above change the glyphs (or the key would not matter).
    EXPECT_NE(first[0]->pixels, first[3]->pixels) << "size";
    EXPECT_NE(first[0]->pixels, first[6]->pixels) << "full hinting";
    EXPECT_NE(first[15]->pixels, first[18]->pixels) << "half a pixel along";

    // Without fractional positioning the offset is no part of the glyph.
    kept->set_size(20);
    // Default rendering has no subpixel positioning. The 0.5 offset then maps to the same cache
    // entry, so the same pointer is returned.
    kept->setRendering(GlyphRendering{});
    EXPECT_EQ(kept->coverage('R', 0.5f), kept->coverage('R', 0.0f));
}

TEST(FontGlyphCache, ThousandsOfCharactersAtSeveralSizesStayWithinTheBudget)
{
    // 600 consecutive codes from 0x4E00 at three sizes make 1800 renderings against a 256 KiB
    // budget. The budget must hold after each size, with more than 50 glyphs still kept.
    auto face = faceFromFile(JAPANESE_FACE);
    const size_t budget = 256 * 1024;
    face->setGlyphCacheBudget(budget);
    for (int size_px : {16, 24, 40}) {
        face->set_size(size_px);
        for (uint16_t code = 0x4E00; code < 0x4E00 + 600; ++code) face->coverage(code, 0);
        EXPECT_LE(face->glyphCache().bytesUsed(), budget) << size_px;
    }
    EXPECT_GT(face->glyphCache().size(), 50u);
    // A second request for the last code rendered returns the same object, which shows the newest
    // glyph was not evicted.
    const auto newest = face->coverage(0x4E00 + 599, 0);
    EXPECT_EQ(face->coverage(0x4E00 + 599, 0), newest) << "the newest glyphs are kept";
}

TEST(FontGlyphCache, GlyphHeldWhenItsFaceClosesStaysReadable)
{
    auto face = faceFromFile(SANS_FACE);
    face->set_size(24);
    // The returned shared pointer owns the rendered glyph. Resetting the face leaves the held
    // pixels intact.
    std::shared_ptr<const RenderedGlyph> held = face->coverage('W', 0);
    const std::vector<uint8_t> copy = held->pixels;
    ASSERT_FALSE(copy.empty());
    face.reset();
    EXPECT_EQ(held->pixels, copy);
}

}  // namespace
