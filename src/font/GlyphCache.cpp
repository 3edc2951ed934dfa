/*
 * A least-recently-used store of rendered glyphs. index_ maps each key to its node in order_, a
 * list kept most recent first. A hit moves to the front by splicing, and trimming drops nodes from
 * the back. insert, trimTo and clear keep bytes_used_ equal to the summed cost of the stored
 * glyphs.
 */
#include "font/GlyphCache.h"

size_t GlyphCacheKeyHash::operator()(const GlyphCacheKey& key) const
{
    // Size fills bits 32 to 63, the code bits 16 to 31, hinting bits 1 to 7 and lightrender bit 0;
    // the shift is folded in by multiplication.
    uint64_t packed = (uint64_t(uint32_t(key.size_px)) << 32) | (uint64_t(key.code) << 16) |
                      (uint64_t(key.hinting & 0x7F) << 1) | (key.lightrender ? 1u : 0u);
    packed ^= uint64_t(key.x_shift_64) * 0x9E3779B97F4A7C15ull;
    return std::hash<uint64_t>()(packed);
}

GlyphCache::Entry GlyphCache::find(const GlyphCacheKey& key)
{
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
}

void GlyphCache::insert(const GlyphCacheKey& key, Entry glyph)
{
    if (!glyph) return;
    const size_t bytes = cost(*glyph);
    if (bytes > budget_bytes_ / 4) return;
    auto found = index_.find(key);
    if (found != index_.end()) {
        bytes_used_ -= cost(*found->second->second);
        order_.erase(found->second);
        index_.erase(found);
    }
    // The glyph costs at most a quarter of the budget, so this subtraction cannot wrap.
    trimTo(budget_bytes_ - bytes);
    order_.emplace_front(key, std::move(glyph));
    index_.emplace(key, order_.begin());
    bytes_used_ += bytes;
}

void GlyphCache::clear()
{
    index_.clear();
    order_.clear();
    bytes_used_ = 0;
}

void GlyphCache::setBudget(size_t bytes)
{
    budget_bytes_ = bytes;
    trimTo(bytes);
}

void GlyphCache::trimTo(size_t bytes)
{
    while (bytes_used_ > bytes && !order_.empty()) {
        bytes_used_ -= cost(*order_.back().second);
        index_.erase(order_.back().first);
        order_.pop_back();
    }
}
