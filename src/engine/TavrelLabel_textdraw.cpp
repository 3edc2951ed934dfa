// Characters onto the screen: each glyph's coverage (kept by its face)
// coloured while it is composited into the text layer, the window coming
// and going, page starts, and strings drawn whole for string sprites.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/PixelOps.h"
#include "media/MediaWindow.h"
#include "text/Encoding.h"
#include "text/VerticalForms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const Rgb BLACK{0, 0, 0};

Rect unite(const Rect& a, const Rect& b)
{
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool meets(const Rect& a, const Rect& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

// Every pixel of rect (cut to the surface) becomes 0, transparent black.
void clearToTransparent(const SurfaceView& surface, const Rect& rect)
{
    Rect inside;
    if (!clipToSurface(surface, rect, &inside)) return;
    for (int y = inside.y; y < inside.y + inside.h; ++y)
        std::memset(surface.row(y) + inside.x, 0, size_t(inside.w) * sizeof(uint32_t));
}

}  // namespace

// The face keeps what it rendered: a shadow and its character, and the
// same character anywhere later, cost one rendering.
const RenderedGlyph& TavrelLabel::renderGlyph(Font* font, uint16_t code, int size, float x_fraction)
{
    font->set_size(size);
    text_display.last_glyph = font->coverage(code, x_fraction);
    return *text_display.last_glyph;
}

void TavrelLabel::drawGlyph(const SurfaceView& surface, Fontinfo* info, const Rgb& color, uint16_t code, float x,
                            int y, bool shadow, AnimationInfo* cache_info, const Rect* clip, Rect& out_rect)
{
    const int size = info->doSize();
    Font* font = info->font();
    float minx = 0, maxy = 0;
    font->get_metrics(code, &minx, nullptr, nullptr, &maxy);
    const int ascent = font->ascent();
    // In a vertical column (x, y is its cell's top-left) a character either
    // stands upright, centred across the column, or turns with the line.
    const VerticalForm form = info->vertical ? verticalForm(code) : VerticalForm::UPRIGHT;
    const bool rotate = form == VerticalForm::ROTATED;
    if (info->vertical && !rotate) {
        x += (float(size) - font->advance(code)) / 2;
        if (form == VerticalForm::CORNER) {
            x += float(size) / 2;
            y -= size / 2;
        }
    }
    const float left = std::floor(x + minx);
    const RenderedGlyph& glyph = renderGlyph(font, code, size, rotate ? 0.0f : (x + minx) - left);

    if (rotate) {
        // Turned clockwise, the glyph's top faces right: its baseline runs
        // down the column where the centre of its em box meets the
        // column's centre, and its left bearing moves it down the line.
        const int descent = font->lineskip() - ascent;
        const int baseline_x = static_cast<int>(x) + (size - (ascent - descent)) / 2;
        out_rect.x = baseline_x - glyph.rows + static_cast<int>(std::ceil(maxy));
        out_rect.y = y + static_cast<int>(std::floor(minx));
        out_rect.w = glyph.rows;
        out_rect.h = glyph.width;
    } else {
        out_rect.x = static_cast<int>(left);
        out_rect.y = y + ascent - static_cast<int>(std::ceil(maxy));
        out_rect.w = glyph.width;
        out_rect.h = glyph.rows;
    }
    if (shadow) {
        out_rect.x += info->right_to_left ? -settings.shadedistance[0] : settings.shadedistance[0];
        out_rect.y += settings.shadedistance[1];
    }
    if (glyph.empty()) return;

    const GlyphView view = glyph.view();
    if (cache_info == &layers.text_info) {
        text_display.inked_area = unite(text_display.inked_area, out_rect);
        Rect on_layer;
        if (clipToSurface(layers.text_info.imageView(), out_rect, &on_layer))
            layers.text_ink = unite(layers.text_ink, on_layer);
        layers.text_info.blendText(view, out_rect.x, out_rect.y, color, clip, rotate);
        if (!surface.empty()) layers.text_info.blendOnSurface(surface, 0, 0, out_rect, 256);
        return;
    }
    if (cache_info) cache_info->blendText(view, out_rect.x, out_rect.y, color, clip, rotate);
    if (!surface.empty()) alphaBlendText(surface, out_rect, view, color, clip, rotate);
}

int TavrelLabel::drawChar(const char* text, const char* end, Fontinfo* info, bool flush, bool log,
                          const SurfaceView& surface, AnimationInfo* cache_info, const Rect* clip)
{
    if (text >= end || *text == '\0') return 0;
    int n = 0;
    if (info->processCode(text, end)) {
        n = std::max(1, file_encoding->Charsz(text, end, info));
    } else {
        const uint16_t code = file_encoding->DecodeWithLigatures(text, end, info, n);
        if (n <= 0) return 0;
        int next_length = 0;
        const uint16_t next = text + n < end ? file_encoding->DecodeWithLigatures(text + n, end, info, next_length) : 0;
        const float advance = info->GlyphAdvance(code, next);
        if (isNonspacing(code)) info->advanceBy(-advance);
        if (info->isNoRoomFor(advance)) info->newLine();

        float x = float(screen_ratio1) * (info->top_x + info->pos_x) / float(screen_ratio2);
        if (info->right_to_left) x -= advance;
        const int y = screen_ratio1 * (info->top_y + info->pos_y) / screen_ratio2;

        Rect area;
        if (info->shadow) {
            Rect shadow_area;
            drawGlyph(surface, info, BLACK, code, x, y, true, cache_info, clip, shadow_area);
        }
        drawGlyph(surface, info, info->text_color, code, x, y, false, cache_info, clip, area);
        info->addShadeArea(area, settings.shadedistance.data());

        if (isTextTarget(surface)) {
            if (flush) {
                presentText();
                presentTextRect(area);
            } else if (!clip || meets(area, *clip)) {
                markTextDirty(area);
            }
        } else if (flush) {
            presentTextRect(area);
        }
        info->advanceBy(advance);
        if (info == &text_display.sentence_font) {
            // Cursors that follow the text sit at the pen (script coordinates).
            layers.text_pen_x = info->top_x + static_cast<int>(info->pos_x);
            layers.text_pen_y = info->top_y + info->pos_y;
        }
    }
    if (log) {
        CBString bytes(text, static_cast<size_t>(n));
        appendTextBuffer(bytes);
        if (text[0] == '~') appendTextBuffer(bytes);
    }
    return n;
}

void TavrelLabel::drawString(const CBString& text, const Rgb& color, Fontinfo* info, bool flush,
                             const SurfaceView& surface, Rect* out_rect, AnimationInfo* cache_info)
{
    const float start_x = info->pos_x;
    const int start_y = info->pos_y;
    const Rgb saved_color = info->text_color;
    info->text_color = color;

    const char marker = file_encoding->text_marker;
    const char* p = text.c_str();
    const char* end = p + text.size();
    bool leading = true;
    float max_x = start_x;
    int max_bottom = start_y;
    while (p < end && *p) {
        if (*p == marker) {
            ++p;
            leading = false;
            continue;
        }
        if (leading && (*p == ' ' || *p == '\t')) {
            ++p;
            continue;
        }
        leading = false;
        if (*p == '\n' || (*p == '\\' && info->accepts_newlines)) {
            info->newLine();
            ++p;
            continue;
        }
        int n = drawChar(p, end, info, false, false, surface, cache_info);
        if (n <= 0) break;
        p += n;
        max_x = std::max(max_x, info->pos_x);
        max_bottom = std::max(max_bottom, info->pos_y + info->line_space());
    }
    info->text_color = saved_color;
    Rect area{static_cast<int>(start_x), start_y, static_cast<int>(max_x - start_x), max_bottom - start_y};
    info->addShadeArea(area, settings.shadedistance.data());
    if (flush) this->flush(compositor.text_refresh_mode, &area);
    if (out_rect) *out_rect = area;
}

int TavrelLabel::enterTextDisplayMode(bool text_flag)
{
    // A save restarts the page: its state is taken before its first text.
    if (text_display.pretext_state < 2 && text_flag) takePageSnapshot();
    transition.erase_pending = false;
    if (waits.display_mode == 1) return 0;
    if (waits.wait_state & WAIT_EFFECT) {
        // The window's transition runs: this is the command run again.
        if (doEffect(effects.window_effect, true) != RESULT_CONTINUE) return RESULT_WAIT | RESULT_REREAD;
        waits.display_mode = 1;
        return RESULT_CONTINUE | RESULT_NO_READ;
    }
    compositor.dirty_rect.clear();
    compositor.dirty_rect.add(layers.sentence_font_info.pos);
    if (compositor.effect_dst_surface)
        refreshSurface(compositor.effect_dst_surface->view(), &compositor.dirty_rect.bounding_box,
                       compositor.text_refresh_mode);
    int result = setEffect(effects.window_effect, false, true);
    // A transition of kind 0 has nothing to run: the window is up at once.
    if (result == RESULT_CONTINUE) {
        waits.display_mode = 1;
        flush(refreshMode());
        return 0;
    }
    return result;
}

void TavrelLabel::clearCurrentTextBuffer()
{
    text_display.sentence_font.clear();
    if (text_log.current_text_buffer) text_log.current_text_buffer->contents.clear();
    text_display.snapshot_pending = true;
    text_display.chars_since_wait = 0;
    clearTextLayer();
    text_log.shelter_text_buffer = text_log.current_text_buffer;
}

void TavrelLabel::newPage()
{
    advanceTextBuffer();
    clearCurrentTextBuffer();
    // Unattended play shows whole pages: the cleared window is composed
    // with the next page, when that is shown.
    if (options.autoplay_flag)
        markTextDirty(layers.sentence_font_info.pos);
    else
        flushTextWindow();
}

void TavrelLabel::restoreTextBuffer()
{
    clearTextLayer();
    if (!text_log.current_text_buffer) return;
    Fontinfo f = text_display.sentence_font;
    f.clear();
    const CBString& contents = text_log.current_text_buffer->contents;
    const char* p = contents.c_str();
    const char* end = p + contents.size();
    if (p < end) {
        int length = 0;
        uint16_t first = file_encoding->DecodeWithLigatures(p, end, &f, length);
        if (text_display.indent_chars.count(first)) f.indent = f.GlyphAdvance(first);
    }
    while (p < end && *p) {
        if (*p == '\n') {
            f.newLine();
            ++p;
            continue;
        }
        int n = drawChar(p, end, &f, false, false, SurfaceView(), &layers.text_info);
        if (n <= 0) break;
        // A doubled "~" was logged twice and is drawn once.
        p += (*p == '~' && p + 1 < end && p[1] == '~') ? 2 : n;
    }
}

void TavrelLabel::resetTextDisplay()
{
    text_display.reset();
    transition.reset();
    waits.display_mode = 0;
    waits.text_wait_state = 0;
    interp.textgosub_state = 0;
    freeTextBuffer();
    if (line_entry.active && window) window->stopTextInput();
    line_entry.reset();
}

// ---- How text reaches the screen ----
SurfaceView TavrelLabel::textTargetSurface()
{
    return compositor.accumulation_surface ? compositor.accumulation_surface->view() : SurfaceView();
}

void TavrelLabel::presentText() { flush(refreshMode()); }

// The rectangle is already composed into the accumulation surface: it is
// only handed to the window.
void TavrelLabel::presentTextRect(const Rect& rect) { flushDirect(rect, 0); }

void TavrelLabel::markTextDirty(const Rect& rect) { compositor.dirty_rect.add(rect); }

void TavrelLabel::flushTextWindow()
{
    flush(waits.display_mode == 1 ? compositor.text_refresh_mode : int(REFRESH_BASE), &layers.sentence_font_info.pos);
}

void TavrelLabel::clearTextLayer()
{
    clearToTransparent(layers.text_info.imageView(), layers.text_ink);
    layers.text_ink = Rect{};
    // The next flush repaints wherever text was, inside the window or not.
    if (text_display.inked_area.w > 0 && text_display.inked_area.h > 0)
        compositor.dirty_rect.add(text_display.inked_area);
    text_display.inked_area = Rect{};
}
