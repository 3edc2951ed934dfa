#pragma once

#include "common/StringUtil.h"
#include "font/GlyphCache.h"
#include "graphics/Surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// One outline face at one pixel size, over FreeType. Every measurement and
// rendering call loads the glyph with the face's rendering switches; the
// size is a property of the shared face, so callers set it before each use.

// How glyphs are loaded and rendered. The rendering command sets them for
// every face at once (FontsStruct::setRendering); all off at start.
struct GlyphRendering {
    int hinting = 0;           // 0 none, 1 light, 2 full
    bool subpixel = false;     // fractional metrics and pen positions
    bool lightrender = false;  // light anti-aliasing

    bool operator==(const GlyphRendering& o) const
    {
        return hinting == o.hinting && subpixel == o.subpixel && lightrender == o.lightrender;
    }
    bool operator!=(const GlyphRendering& o) const { return !(*this == o); }
};

// Start and release the FreeType library (the global handle `freetype`).
// FontInitialise may be called again; it initialises once.
void FontInitialise();
void FontFinished();

// A rendered glyph: an 8-bit coverage bitmap whose palette colours it.
// Empty (no pixels) when nothing could be rendered, as for a space.
struct glyph_bitmap {
    std::vector<uint8_t> pixels;  // rows * width bytes
    int width = 0;
    int rows = 0;
    std::array<Rgb, 256> palette{};
    float left = 0;  // pen position to the bitmap's left edge
    float top = 0;   // baseline up to the bitmap's top row

    bool empty() const { return pixels.empty(); }
    GlyphView view() const { return GlyphView{pixels.data(), width, rows, width}; }
};

// Palette entry i of a glyph drawn in foreground on background:
// background + i * (foreground - background) / 255 per channel.
std::array<Rgb, 256> glyphPalette(const Rgb& foreground, const Rgb& background);

struct FontInternals;

class Font {
public:
    // From files the host names (system faces; a game's faces come as bytes
    // through the file service): the whole face is read into memory. An
    // unreadable file (also one that is not a regular file, or over the face
    // cap) is fatal ("ERROR: This should never happen."), as is a face
    // FreeType cannot open ("ERROR: Failed to open face."); both exit with
    // status 1.
    Font(const CBString& file, const CBString& metrics_file);
    // From memory; the font keeps its own copy of both buffers.
    Font(const unsigned char* data, size_t length, const unsigned char* metrics_data, size_t metrics_length);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void set_size(int pixels);
    int size() const;
    int ascent();
    int lineskip();
    float advance(uint16_t ch);
    void get_metrics(uint16_t ch, float* minx, float* maxx, float* miny, float* maxy);
    bool has_char(uint16_t ch) const;
    // The coverage of a glyph at the current size and switches, moved
    // x_offset pixels to the right when fractional positioning is on (in
    // 1/64 pixel steps; ignored otherwise). Rendered on first use and then
    // served from the face's glyph cache; what it returns stays valid while
    // held, also after the cache drops it or the face is closed.
    std::shared_ptr<const RenderedGlyph> coverage(uint16_t ch, float x_offset);
    // The same coverage as a copy with the palette of the two colours.
    glyph_bitmap render_glyph(uint16_t ch, const Rgb& foreground, const Rgb& background, float x_offset);

    // A second face for the characters this one lacks (the system fallback
    // pairs a Latin face with a Japanese one). Owned; sizes and rendering
    // switches follow ours.
    void setFallback(std::unique_ptr<Font> fallback);
    // The switches for every later measurement and rendering (and the
    // fallback's). Measurements are cached per switch setting.
    void setRendering(const GlyphRendering& rendering);
    const GlyphRendering& rendering() const { return rendering_; }
    // Forgets the measured advances and bearings and the rendered glyphs,
    // the fallback's too (benchmarks start cold).
    void clearCaches();
    // The bytes the rendered glyphs may take (the fallback has its own
    // budget); 0 renders every glyph anew.
    void setGlyphCacheBudget(size_t bytes) { glyphs_.setBudget(bytes); }
    const GlyphCache& glyphCache() const { return glyphs_; }

private:
    struct GlyphMetrics {
        float advance = 0;
        float minx = 0;
        float maxy = 0;
        float maxx = 0;
        float miny = 0;
    };
    bool hasOwnChar(uint16_t ch) const;
    Font* faceFor(uint16_t ch);
    const GlyphMetrics& metrics(uint16_t ch);
    RenderedGlyph renderCoverage(uint16_t ch, long x_shift_64);
    void open();

    std::unique_ptr<FontInternals> internals_;
    GlyphRendering rendering_;
    std::unique_ptr<Font> fallback_;
    std::unordered_map<uint64_t, GlyphMetrics> metrics_cache_;
    GlyphCache glyphs_;
};
