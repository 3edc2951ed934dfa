/*
 * Wraps FreeType: a Font keeps one face's bytes in memory, opens them as a memory face, and may
 * carry a fallback face that follows its size and rendering switches. Each per-character call
 * first picks the face that has the character (faceFor), then measures or renders on that face, so
 * each face fills its own caches. Measurements are cached in a map keyed by size, character,
 * hinting and subpixel switch. Coverage goes into the GlyphCache under a key that also holds light
 * rendering and the subpixel shift. render_glyph pairs a copy of that coverage with a palette kept
 * for the last colour pair.
 */
#include "font/Font.h"

#include "archive/GameFiles.h"
#include "common/ProgramExit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

// The one FreeType library handle every face opens under; null before FontInitialise and after
// FontFinished.
FT_Library freetype = nullptr;

namespace {

// Load flags per hinting mode; embedded bitmaps are never used, so every
// size renders from the outline and anti-aliases alike.
const FT_Int32 load_modes[3] = {FT_LOAD_NO_HINTING, FT_LOAD_TARGET_LIGHT, FT_LOAD_DEFAULT};

// Hinting modes out of range hint fully.
int hintingMode(const GlyphRendering& rendering)
{
    const int hinting = rendering.hinting;
    // The result indexes load_modes, so anything outside 0..2 becomes 2: hinting 5 or -1 both load
    // with FT_LOAD_DEFAULT.
    return (hinting >= 0 && hinting <= 2) ? hinting : 2;
}

FT_Int32 loadFlags(const GlyphRendering& rendering) { return load_modes[hintingMode(rendering)] | FT_LOAD_NO_BITMAP; }

// Writes to stderr and exits with status 1; the constructors rely on it never returning, so a
// constructed Font has an open face.
[[noreturn]] void fatal(const char* message)
{
    std::fputs(message, stderr);
    exitProgram(1);
}

// A face file the host names (a system face): regular files only, within
// the face cap.
bool readWholeFile(const CBString& path, std::vector<unsigned char>& out)
{
    GameFileRead read = GameFiles::readHostPath(path, GameFileKind::FONT);
    if (!read.ok()) return false;
    out = std::move(read.bytes);
    return true;
}

// Pixels of a 26.6 value: fractional with subpixel positioning, else floored.
float fromFixed(FT_Pos value, bool subpixel)
{
    // For example 1000 in 26.6 is 15.625 pixels with subpixel positioning and 15 without.
    float pixels = static_cast<float>(value) / 64.0f;
    return subpixel ? pixels : std::floor(pixels);
}

// Rounds up by adding 63 and clearing the fraction: 1000 becomes 1024, i.e. 16 pixels; -100
// becomes -64, i.e. -1.
int ceilPixels(FT_Pos value) { return static_cast<int>(((value + 63) & -64) / 64); }

// The largest glyph drawn, in ems of the pixel size plus a margin. Real
// faces stay within about two ems even for swashes; a broken or hostile
// face can scale an outline to the rasteriser's limit of 32767 pixels a
// side, a gigabyte of coverage and seconds of work for every character.
constexpr long MAX_GLYPH_EMS = 8;
constexpr long GLYPH_MARGIN_PX = 64;

// Whether the loaded glyph's outline fits the size limit. Glyphs of other
// formats (embedded bitmaps are never loaded) are left to the renderer.
bool glyphFits(FT_GlyphSlot slot, int size_px)
{
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // At 26 pixels the limit is 8 * 26 + 64 = 272 pixels a side; a size of zero or less counts as
    // 1, giving 72.
    const double limit_px = double(MAX_GLYPH_EMS) * std::max(size_px, 1) + GLYPH_MARGIN_PX;
    const double width_px = (double(box.xMax) - double(box.xMin)) / 64.0;
    const double height_px = (double(box.yMax) - double(box.yMin)) / 64.0;
    return width_px <= limit_px && height_px <= limit_px;
}

}  // namespace

// FreeType reads a memory face straight from face_data, so those bytes must outlive the face. size
// stays 0 until set_size succeeds; last_error holds the latest glyph load's result.
struct FontInternals {
    std::vector<unsigned char> face_data;
    std::vector<unsigned char> metrics_data;
    FT_Face face = nullptr;
    int last_error = 0;
    int size = 0;
    bool owns_data = true;
    // The palette of the colours rendered last: glyphs come white on black
    // nearly always, and a palette costs 768 divisions.
    bool palette_made = false;
    Rgb palette_foreground, palette_background;
    std::array<Rgb, 256> palette{};

    // The body runs before the members are destroyed, so the face is released while face_data
    // still holds its bytes.
    ~FontInternals()
    {
        if (face) FT_Done_Face(face);
    }
};

void FontInitialise()
{
    // Returns at once when the handle exists, so each open may call it; a failed start is fatal.
    if (freetype) return;
    if (FT_Init_FreeType(&freetype) != 0) fatal("ERROR: Failed to initialise FreeType.\n");
}

void FontFinished()
{
    if (freetype) FT_Done_FreeType(freetype);
    freetype = nullptr;
}

std::array<Rgb, 256> glyphPalette(const Rgb& foreground, const Rgb& background)
{
    std::array<Rgb, 256> palette;
    for (int i = 0; i < 256; ++i) {
        palette[i].r = static_cast<uint8_t>(background.r + (i * (foreground.r - background.r)) / 255);
        palette[i].g = static_cast<uint8_t>(background.g + (i * (foreground.g - background.g)) / 255);
        palette[i].b = static_cast<uint8_t>(background.b + (i * (foreground.b - background.b)) / 255);
    }
    return palette;
}

Font::Font(const CBString& file, const CBString& metrics_file) : internals_(std::make_unique<FontInternals>())
{
    if (!readWholeFile(file, internals_->face_data)) fatal("ERROR: This should never happen.\n");
    if (!metrics_file.empty() && !readWholeFile(metrics_file, internals_->metrics_data)) {
        fatal("ERROR: This should never happen.\n");
    }
    open();
}

Font::Font(const unsigned char* data, size_t length, const unsigned char* metrics_data, size_t metrics_length)
    : internals_(std::make_unique<FontInternals>())
{
    // A null pointer or zero length leaves face_data empty, which open then treats as a fatal face
    // error.
    if (data && length) internals_->face_data.assign(data, data + length);
    if (metrics_data && metrics_length) internals_->metrics_data.assign(metrics_data, metrics_data + metrics_length);
    open();
}

Font::~Font() = default;

void Font::open()
{
    FontInitialise();
    FontInternals& in = *internals_;
    if (in.face_data.empty() ||
        FT_New_Memory_Face(freetype, in.face_data.data(), static_cast<FT_Long>(in.face_data.size()), 0, &in.face) != 0) {
        in.face = nullptr;
        fatal("ERROR: Failed to open face.\n");
    }
    if (!in.metrics_data.empty()) {
        FT_Open_Args args{};
        args.flags = FT_OPEN_MEMORY;
        args.memory_base = in.metrics_data.data();
        args.memory_size = static_cast<FT_Long>(in.metrics_data.size());
        // A metrics file the face cannot use leaves the face as it is.
        FT_Attach_Stream(in.face, &args);
    }
}

void Font::setFallback(std::unique_ptr<Font> fallback)
{
    // Replacing the fallback releases the old one; the new one takes our switches and, once a size
    // has been set, our size.
    fallback_ = std::move(fallback);
    if (!fallback_) return;
    fallback_->setRendering(rendering_);
    if (internals_->size) fallback_->set_size(internals_->size);
}

void Font::setRendering(const GlyphRendering& rendering)
{
    rendering_ = rendering;
    if (fallback_) fallback_->setRendering(rendering);
}

void Font::set_size(int pixels)
{
    // The fallback is told first and always, even when our own size is unchanged or the request is
    // rejected. Zero or less is ignored; the height goes in as 26.6 with width 0 (same as height)
    // and resolution 0 (72 dpi), so points equal pixels. A failing call keeps the old size.
    if (fallback_) fallback_->set_size(pixels);
    if (pixels == internals_->size || pixels <= 0) return;
    if (FT_Set_Char_Size(internals_->face, 0, static_cast<FT_F26Dot6>(pixels) * 64, 0, 0) == 0) {
        internals_->size = pixels;
    }
}

int Font::size() const { return internals_->size; }

int Font::ascent()
{
    FT_Face face = internals_->face;
    if (!face->size) return 0;
    // The ascender in font units times the size's 16.16 y scale gives 26.6 pixels, rounded up;
    // with no active size the result is 0.
    return ceilPixels(FT_MulFix(face->ascender, face->size->metrics.y_scale));
}

int Font::lineskip()
{
    FT_Face face = internals_->face;
    if (!face->size) return 0;
    return ceilPixels(FT_MulFix(face->height, face->size->metrics.y_scale));
}

// Glyph index 0 is the face's missing-glyph slot, so only a real mapping counts.
bool Font::hasOwnChar(uint16_t ch) const { return FT_Get_Char_Index(internals_->face, ch) != 0; }

bool Font::has_char(uint16_t ch) const { return hasOwnChar(ch) || (fallback_ && fallback_->hasOwnChar(ch)); }

Font* Font::faceFor(uint16_t ch)
{
    // Our own glyph wins; the fallback serves only characters it has and we lack, and a character
    // neither has stays here.
    if (fallback_ && !hasOwnChar(ch) && fallback_->hasOwnChar(ch)) return fallback_.get();
    return this;
}

const Font::GlyphMetrics& Font::metrics(uint16_t ch)
{
    const bool subpixel = rendering_.subpixel;
    // Size from bit 24, character in bits 8..23, hinting in bits 1..2, subpixel in bit 0: size 26,
    // 'A', full hinting, subpixel on gives 26<<24 | 65<<8 | 4 | 1. Light rendering does not affect
    // loading, so it is not in the key.
    const uint64_t key = (uint64_t(internals_->size) << 24) | (uint64_t(ch) << 8) |
                         (uint64_t(rendering_.hinting & 3) << 1) | (subpixel ? 1u : 0u);
    auto found = metrics_cache_.find(key);
    if (found != metrics_cache_.end()) return found->second;

    GlyphMetrics m;
    FT_Face face = internals_->face;
    // renderCoverage leaves its shift set on the shared face; clearing the transform keeps
    // measurements unshifted.
    FT_Set_Transform(face, nullptr, nullptr);
    internals_->last_error = FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), loadFlags(rendering_));
    if (internals_->last_error == 0) {
        const FT_Glyph_Metrics& gm = face->glyph->metrics;
        m.advance = fromFixed(face->glyph->advance.x, subpixel);
        m.minx = fromFixed(gm.horiBearingX, subpixel);
        m.maxy = fromFixed(gm.horiBearingY, subpixel);
        m.maxx = fromFixed(gm.horiBearingX + gm.width, subpixel);
        m.miny = fromFixed(gm.horiBearingY - gm.height, subpixel);
    }
    // A failed load caches all-zero metrics, so the character is not loaded again at this setting.
    // unordered_map elements do not move on rehash, so the returned reference lasts until
    // clearCaches.
    return metrics_cache_.emplace(key, m).first->second;
}

float Font::advance(uint16_t ch)
{
    Font* face = faceFor(ch);
    return face->metrics(ch).advance;
}

void Font::get_metrics(uint16_t ch, float* minx, float* maxx, float* miny, float* maxy)
{
    const GlyphMetrics& m = faceFor(ch)->metrics(ch);
    if (minx) *minx = m.minx;
    if (maxx) *maxx = m.maxx;
    if (miny) *miny = m.miny;
    if (maxy) *maxy = m.maxy;
}

void Font::clearCaches()
{
    metrics_cache_.clear();
    glyphs_.clear();
    if (fallback_) fallback_->clearCaches();
}

std::shared_ptr<const RenderedGlyph> Font::coverage(uint16_t ch, float x_offset)
{
    Font* owner = faceFor(ch);
    if (owner != this) return owner->coverage(ch, x_offset);

    // The shift is kept in 1/64 pixels: an offset of 0.3 becomes lround(19.2) = 19. Without
    // subpixel positioning every offset shares shift 0 and one cache entry.
    const long x_shift_64 = rendering_.subpixel ? std::lround(x_offset * 64.0f) : 0;
    const GlyphCacheKey key{internals_->size, ch, uint8_t(hintingMode(rendering_)), rendering_.lightrender,
                            x_shift_64};
    if (std::shared_ptr<const RenderedGlyph> kept = glyphs_.find(key)) return kept;
    auto glyph = std::make_shared<const RenderedGlyph>(renderCoverage(ch, x_shift_64));
    glyphs_.insert(key, glyph);
    // The caller's pointer stays usable even if the cache does not keep the glyph.
    return glyph;
}

RenderedGlyph Font::renderCoverage(uint16_t ch, long x_shift_64)
{
    RenderedGlyph result;
    FT_Face face = internals_->face;
    FT_Vector delta{static_cast<FT_Pos>(x_shift_64), 0};
    // The shift is set before the load so the outline itself is translated.
    FT_Set_Transform(face, nullptr, &delta);
    internals_->last_error = FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), loadFlags(rendering_));
    // A failed load, an outline over the size limit or a failed rasterisation returns an empty
    // glyph with both offsets 0.
    if (internals_->last_error != 0) return result;
    if (!glyphFits(face->glyph, internals_->size)) return result;
    const FT_Render_Mode mode = rendering_.lightrender ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_NORMAL;
    if (FT_Render_Glyph(face->glyph, mode) != 0) return result;

    const FT_Bitmap& bitmap = face->glyph->bitmap;
    result.left = static_cast<float>(face->glyph->bitmap_left);
    result.top = static_cast<float>(face->glyph->bitmap_top);
    // A blank glyph such as a space, or a bitmap that is not 8-bit grey, keeps its offsets but has
    // no pixels.
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return result;
    }
    result.width = static_cast<int>(bitmap.width);
    result.rows = static_cast<int>(bitmap.rows);
    // The result is packed at width bytes a row; rows are copied one at a time because FreeType's
    // pitch may pad each row past its width.
    result.pixels.resize(size_t(result.width) * result.rows);
    // A negative pitch stores the rows bottom-up.
    for (int y = 0; y < result.rows; ++y) {
        const unsigned char* src = bitmap.pitch >= 0 ? bitmap.buffer + size_t(y) * bitmap.pitch
                                                     : bitmap.buffer + size_t(result.rows - 1 - y) * -bitmap.pitch;
        std::memcpy(&result.pixels[size_t(y) * result.width], src, result.width);
    }
    return result;
}

glyph_bitmap Font::render_glyph(uint16_t ch, const Rgb& foreground, const Rgb& background, float x_offset)
{
    Font* owner = faceFor(ch);
    if (owner != this) return owner->render_glyph(ch, foreground, background, x_offset);

    const std::shared_ptr<const RenderedGlyph> glyph = coverage(ch, x_offset);
    glyph_bitmap result;
    result.left = glyph->left;
    result.top = glyph->top;
    FontInternals& cache = *internals_;
    // The palette is rebuilt only when the colours differ from this face's previous call.
    if (!cache.palette_made || !(cache.palette_foreground == foreground) || !(cache.palette_background == background)) {
        cache.palette = glyphPalette(foreground, background);
        cache.palette_foreground = foreground;
        cache.palette_background = background;
        cache.palette_made = true;
    }
    result.palette = cache.palette;
    // The pixels are copied out of the shared coverage, so the caller owns its copy.
    result.pixels = glyph->pixels;
    result.width = glyph->width;
    result.rows = glyph->rows;
    return result;
}
