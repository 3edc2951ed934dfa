#pragma once

#include "graphics/Surface.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// The coverage of one glyph as a face rendered it, and a bounded store of
// the ones drawn recently. Pure of FreeType: the face fills it.

// An 8-bit coverage bitmap with its placement: no pixels when nothing
// could be rendered (a space, a glyph too large to draw).
struct RenderedGlyph {
    std::vector<uint8_t> pixels;  // rows * width bytes, top row first
    int width = 0;
    int rows = 0;
    float left = 0;  // pen position to the bitmap's left edge
    float top = 0;   // baseline up to the bitmap's top row

    bool empty() const { return pixels.empty(); }
    GlyphView view() const { return GlyphView{pixels.data(), width, rows, width}; }
};

// Everything that decides a glyph's coverage on one face. Bold and italic
// are faces of their own and a shadow is the same coverage drawn again, so
// neither appears here.
struct GlyphCacheKey {
    int size_px = 0;
    uint16_t code = 0;
    uint8_t hinting = 0;
    bool lightrender = false;
    int64_t x_shift_64 = 0;  // 1/64 pixel to the right (fractional positioning)

    bool operator==(const GlyphCacheKey& o) const
    {
        return size_px == o.size_px && code == o.code && hinting == o.hinting && lightrender == o.lightrender &&
               x_shift_64 == o.x_shift_64;
    }
};

struct GlyphCacheKeyHash {
    size_t operator()(const GlyphCacheKey& key) const;
};

// Least recently used glyphs go first once their bytes pass the budget, so
// a game that shows tens of thousands of distinct characters at several
// sizes keeps only its recent ones. A glyph handed out stays valid for as
// long as the caller holds it, whatever the cache drops meanwhile.
class GlyphCache {
public:
    using Entry = std::shared_ptr<const RenderedGlyph>;

    // Enough for a few thousand CJK glyphs at common text sizes.
    static constexpr size_t DEFAULT_BUDGET_BYTES = size_t(4) << 20;
    // What a kept glyph costs beyond its pixels (record, list and map nodes).
    static constexpr size_t ENTRY_OVERHEAD_BYTES = 128;

    explicit GlyphCache(size_t budget_bytes = DEFAULT_BUDGET_BYTES) : budget_bytes_(budget_bytes) {}

    // The glyph stored under the key (now the most recently used), or none.
    Entry find(const GlyphCacheKey& key);
    // Stores a glyph, dropping the least recently used ones as the budget
    // asks. A glyph that alone would take over a quarter of the budget is
    // not kept (a huge type size would otherwise empty the cache for one
    // character).
    void insert(const GlyphCacheKey& key, Entry glyph);
    void clear();
    // A smaller budget drops glyphs at once; 0 keeps none.
    void setBudget(size_t bytes);

    size_t budget() const { return budget_bytes_; }
    size_t bytesUsed() const { return bytes_used_; }
    size_t size() const { return index_.size(); }

private:
    using Order = std::list<std::pair<GlyphCacheKey, Entry>>;  // most recent first

    static size_t cost(const RenderedGlyph& glyph) { return glyph.pixels.size() + ENTRY_OVERHEAD_BYTES; }
    void trimTo(size_t bytes);

    size_t budget_bytes_;
    size_t bytes_used_ = 0;
    Order order_;
    std::unordered_map<GlyphCacheKey, Order::iterator, GlyphCacheKeyHash> index_;
};
