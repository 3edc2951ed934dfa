#include "graphics/SpriteRules.h"

#include <algorithm>

SpriteRange normaliseSpriteRange(int first, int last, int count)
{
    if (first > last) std::swap(first, last);
    SpriteRange range;
    range.first = std::max(first, 0);
    range.last = std::min(last, count - 1);
    range.valid = range.first <= range.last;
    return range;
}

Point standingPosition(int index, int image_w, int image_h, int screen_w, int underline)
{
    return Point{screen_w * (index + 1) / 4 - image_w / 2, underline - image_h + 1};
}

int standingIndex(const CBString& word)
{
    if (word.size() != 1) return -1;
    switch (word[0]) {
    case 'l': case 'L': return 0;
    case 'c': case 'C': return 1;
    case 'r': case 'R': return 2;
    default: return -1;
    }
}

std::array<int, 3> parseHumanOrder(const CBString& order)
{
    std::array<int, 3> result{-1, -1, -1};
    for (size_t i = 0; i < 3 && i < order.size(); ++i) result[i] = standingIndex(order.substr(i, 1));
    return result;
}

void rgbGradation(const SurfaceView& image, const Rgb& top, const Rgb& bottom, const Rgb& key, uint8_t alpha)
{
    if (image.empty()) return;
    const uint32_t key_bits = rgbToPixel(key);
    auto rowHasKey = [&](int y) {
        const uint32_t* row = image.row(y);
        return std::any_of(row, row + image.width_px, [key_bits](uint32_t p) { return (p & RGB_MASK) == key_bits; });
    };
    int first = -1, last = -1;
    for (int y = 0; y < image.height_px; ++y) {
        if (!rowHasKey(y)) continue;
        if (first < 0) first = y;
        last = y;
    }
    if (first < 0) return;
    auto channel = [&](int c1, int c2, int y) {
        return first == last ? c1 : c1 + (c2 - c1) * (y - first) / (last - first);
    };
    for (int y = first; y <= last; ++y) {
        const uint32_t colour = uint32_t(alpha) << 24 | uint32_t(channel(top.r, bottom.r, y)) << 16 |
                                uint32_t(channel(top.g, bottom.g, y)) << 8 | uint32_t(channel(top.b, bottom.b, y));
        uint32_t* row = image.row(y);
        for (int x = 0; x < image.width_px; ++x)
            if ((row[x] & RGB_MASK) == key_bits) row[x] = colour;
    }
}
