// The texts of the system menus a game may translate, and `input`: a line
// the player types into a box in the text window (through the system's
// input methods, so Japanese can be typed), or the default when the game
// runs unattended.

#include "common/Coordinates.h"
#include "engine/TavrelLabel.h"
#include "graphics/PixelOps.h"
#include "media/MediaWindow.h"
#include "script/ScriptEncoding.h"
#include "text/Encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The encoder is a function-local static built on the first call, so fromUtf8, utf8Advance and
// drawUtf8 all share one instance.
const UTF8Encoding& utf8()
{
    static const UTF8Encoding encoding;
    return encoding;
}

// Typed UTF-8 text in the script's encoding; characters it cannot hold
// are left out.
CBString fromUtf8(const CBString& text)
{
    // Text in a script that is not CP932 is returned as typed. The loop stops at the end, at a NUL
    // byte, or when a decode consumes no bytes; that last check is what keeps the loop from
    // spinning on a bad sequence.
    if (!script_text::isCp932()) return text;
    CBString out;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && *p) {
        int length = 0;
        const uint16_t code = utf8().DecodeChar(p, end, length);
        if (length <= 0) break;
        p += length;
        const CBString bytes = file_encoding->Encode(code);
        // Testing the first byte for NUL as well as for emptiness keeps a NUL out of the result,
        // which would otherwise cut the string short for any reader that stops at NUL.
        if (!bytes.empty() && bytes[0] != '\0') out += bytes;
    }
    return out;
}

constexpr uint32_t BOX_FILL = 0xE0101828u;  // dark blue, mostly opaque
constexpr uint32_t BOX_EDGE = 0xFFC0C8D8u;
const Rgb TEXT_COLOUR{0xFF, 0xFF, 0xFF};
const Rgb COMPOSING_COLOUR{0xFF, 0xE0, 0x80};

// Each colour channel becomes (s*a + d*(255-a))/255, and the destination's alpha bits are kept
// through ALPHA_MASK. For example, s=200, d=100 and a=128 give (25600+12700)/255 = 150. An alpha
// of 255 writes s exactly, and an alpha of 0 leaves the pixel as it was.
void blendPixel(uint32_t& pixel, uint32_t colour)
{
    const uint32_t a = colour >> 24;
    auto mix = [&](int shift) {
        const uint32_t d = (pixel >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
        return ((s * a + d * (255 - a)) / 255) << shift;
    };
    pixel = (pixel & ALPHA_MASK) | mix(16) | mix(8) | mix(0);
}

void fillBlended(const SurfaceView& surface, Rect area, const Rect& clip, uint32_t colour)
{
    // A nonzero result from doClipping ends the fill. Otherwise the area, which is passed by
    // pointer, is narrowed to the clip and then to the surface, so the loops only touch rows and
    // columns that exist.
    if (AnimationInfo::doClipping(&area, clip, nullptr) != 0) return;
    if (!clipToSurface(surface, area, &area)) return;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) blendPixel(surface.row(y)[x], colour);
}

void frame(const SurfaceView& surface, const Rect& box, const Rect& clip, uint32_t colour)
{
    // The four strips are top, bottom, left and right, so each corner is blended twice. That only
    // shows with a colour that is not fully opaque.
    fillBlended(surface, Rect{box.x, box.y, box.w, 1}, clip, colour);
    fillBlended(surface, Rect{box.x, box.y + box.h - 1, box.w, 1}, clip, colour);
    fillBlended(surface, Rect{box.x, box.y, 1, box.h}, clip, colour);
    fillBlended(surface, Rect{box.x + box.w - 1, box.y, 1, box.h}, clip, colour);
}

// Width of UTF-8 text set with the face of `font` at its size.
float utf8Advance(Fontinfo& font, const CBString& text)
{
    // The width is summed with the same decoding and stopping rules, and the same GlyphAdvance
    // steps, as drawUtf8 uses, so a measured width matches how far drawing moves the pen.
    float width = 0;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && *p) {
        int length = 0;
        const uint16_t code = utf8().DecodeChar(p, end, length);
        if (length <= 0) break;
        width += font.GlyphAdvance(code);
        p += length;
    }
    return width;
}

// Draws UTF-8 text from pen x on the line whose top is y; returns the pen
// after it. Only what lies inside `clip` changes.
float drawUtf8(const SurfaceView& surface, Fontinfo& font, const CBString& text, float x, int y, const Rgb& colour,
               const Rect& clip)
{
    // Each glyph's left edge is floored to a whole pixel, and the fractional rest goes to
    // render_glyph as an offset. For example, x=10.6 and minx=1 give left=11 with an offset of
    // 0.6. The glyph's top is y + ascent - ceil(maxy), which puts every glyph on the baseline at y
    // + ascent.
    const int size = font.doSize();
    Font* face = font.font();
    const int ascent = face->ascent();
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && *p) {
        int length = 0;
        const uint16_t code = utf8().DecodeChar(p, end, length);
        if (length <= 0) break;
        p += length;
        float minx = 0, maxy = 0;
        face->get_metrics(code, &minx, nullptr, nullptr, &maxy);
        const float left = std::floor(x + minx);
        face->set_size(size);
        // The glyph is rendered white on black, and the colour that is actually drawn comes from
        // alphaBlendText's argument.
        const glyph_bitmap glyph = face->render_glyph(code, Rgb{0xFF, 0xFF, 0xFF}, Rgb{0, 0, 0}, x + minx - left);
        if (!glyph.empty()) {
            const Rect at{int(left), y + ascent - int(std::ceil(maxy)), glyph.width, glyph.rows};
            alphaBlendText(surface, at, glyph.view(), colour, &clip, false);
        }
        // The pen advances even when the bitmap is empty, so spaces still take up their width.
        x += font.GlyphAdvance(code);
    }
    return x;
}

}  // namespace

void TavrelLabel::initLocale()
{
    // The locale strings are told the script's text marker and whether the script is CP932.
    locale.init(file_encoding->text_marker, script_text::isCp932());
}

int TavrelLabel::localestringCommand(const CBString&)
{
    // A key that is not a bareword, or that names no slot, is logged and its value is never read.
    const Expression key = script_h.readStrExpr();
    if (key.type() != Expression::ET_BAREWORD) {
        errorAndCont("localestring: improper var " + key.as_string() + " (should be bareword)\n");
        return RESULT_CONTINUE;
    }
    LocaleStrings::Slot slot = locale.slot(key.as_string());
    if (slot.strings.empty()) {
        errorAndCont("localestring: unrecognized var '" + key.as_string() + "'\n");
        return RESULT_CONTINUE;
    }
    const CBString marker = slot.marked ? CBString(1, file_encoding->text_marker) : CBString();
    // One key may stand for several strings. Every one of them gets the same value, with the text
    // marker put in front when the slot is marked.
    for (CBString* target : slot.strings) *target = marker + script_h.readStrValue();
    return RESULT_CONTINUE;
}

// The command runs more than once for one entry. It reads the same arguments on every pass,
// including up to four trailing integers that are dropped. The first pass opens the box and waits.
// closeLineEntry then sets done and wakes the engine, and the next pass stores the text converted
// back from UTF-8 and resets the entry.
int TavrelLabel::inputCommand(const CBString& word)
{
    Expression destination = script_h.readStrExpr();
    destination.require(Expression::ET_STRING, true);
    const CBString prompt = script_h.readStrValue();
    const CBString fallback = script_h.readStrValue();
    const int width = script_h.readIntValue();
    const int height = script_h.readIntValue();
    for (int i = 0; i < 4 && script_h.hasMoreArgs(); ++i) script_h.readIntValue();

    if (line_entry.done) {
        // Run again after Enter or Escape ended the entry.
        destination.mutate(fromUtf8(line_entry.text));
        line_entry.reset();
        return RESULT_CONTINUE;
    }
    if (line_entry.active) return RESULT_WAIT | RESULT_REREAD;  // a timer woke the command
    // Without a window, or when headless or in autoplay, the fallback is stored as the script
    // wrote it, with no conversion, and is reported on standard output.
    if (!window || options.headless_flag || options.autoplay_flag) {
        destination.mutate(fallback);
        std::printf("%s: %s is set to the default value, %s\n", word.c_str(), destination.debug_string().c_str(),
                    fallback.c_str());
        return RESULT_CONTINUE;
    }
    // The box stands in the text window: the window comes up first.
    if (int result = windowChangeResult(enterTextDisplayMode(false)); result != 0 && result != RESULT_CONTINUE)
        return result;
    openLineEntry(prompt, fallback, width, height);
    return RESULT_WAIT | RESULT_REREAD;
}

// The width and height arguments are ignored. The box starts out holding the fallback, so pressing
// Enter at once accepts the default.
void TavrelLabel::openLineEntry(const CBString& prompt, const CBString& fallback, int, int)
{
    line_entry.active = true;
    line_entry.done = false;
    line_entry.prompt = script_text::toUtf8(prompt);
    line_entry.fallback = script_text::toUtf8(fallback);
    line_entry.text = line_entry.fallback;
    line_entry.composition.clear();

    // The box spans the text area, on the line below the prompt, which
    // stands where the pen is (or at the top when the page is full).
    Fontinfo font = text_display.sentence_font;
    const int line = font.line_space();
    int top = font.top_y + font.pos_y;
    if (font.vertical || font.isNoRoomForLines(3)) top = font.top_y;
    const int ratio1 = screen_ratio1, ratio2 = screen_ratio2;
    const Rect area = font.getFullArea(ratio1, ratio2);
    Rect box{area.x, top * ratio1 / ratio2 + line + 4, std::max(area.w, 8 * line), line + 8};
    box.x = std::clamp(box.x, 0, std::max(0, screen_width - 16));
    box.w = std::min(box.w, screen_width - box.x);
    // Keeping y at line+4 or more keeps the prompt strip, which is drawn line+4 above the box, on
    // the screen.
    box.y = std::clamp(box.y, line + 4, std::max(line + 4, screen_height - box.h));
    line_entry.box = box;

    // The overlay is registered only once and stays registered for the object's lifetime; it draws
    // only while an entry is active.
    if (!line_entry.overlay_added) {
        compositor.overlay_layers.push_back([this](const SurfaceView& surface, const Rect& clip, int) {
            if (line_entry.active) drawLineEntry(surface, clip);
        });
        line_entry.overlay_added = true;
    }
    if (window) window->startTextInput(box);
    markWholeScreenDirty();
    flush(refreshMode());
}

// Removing the timer and pushing a timer event makes the waiting input command run again soon, and
// that pass finds done set.
void TavrelLabel::closeLineEntry()
{
    if (window) window->stopTextInput();
    line_entry.active = false;
    line_entry.done = true;
    markWholeScreenDirty();
    flush(refreshMode());
    removeTimer();
    media::pushUserEvent(media::TIMER_EVENT);
}

bool TavrelLabel::lineEntryEvent(const media::MediaEvent& event)
{
    // Events that arrive while no entry is active pass through to normal handling.
    if (!line_entry.active) return false;
    switch (event.kind) {
    case media::MediaEvent::TEXT_INPUT:
        // Committed text ends the composition. An editing event replaces the composition as a
        // whole.
        line_entry.text += event.text;
        line_entry.composition.clear();
        break;
    case media::MediaEvent::TEXT_EDITING:
        line_entry.composition = event.text;
        break;
    case media::MediaEvent::KEY_DOWN:
        // While an input method composes, the keys are its own.
        if (!line_entry.composition.empty()) return true;
        if (event.key == media::KEY_BACKSPACE) {
            line_entry.eraseLast();
        } else if (event.key == media::KEY_RETURN || event.key == media::KEY_KP_ENTER) {
            closeLineEntry();
            return true;
        } else if (event.key == media::KEY_ESCAPE) {
            // Escape throws away what was typed and leaves the fallback to be stored.
            line_entry.text = line_entry.fallback;
            closeLineEntry();
            return true;
        } else {
            return true;
        }
        break;
    case media::MediaEvent::KEY_UP:
    case media::MediaEvent::MOUSE_BUTTON_DOWN:
    case media::MediaEvent::MOUSE_BUTTON_UP:
        return true;  // no click or menu key reaches the game meanwhile
    default:
        return false;
    }
    // Only the box is redrawn after an edit, since the prompt strip does not change.
    compositor.dirty_rect.add(line_entry.box);
    flush(refreshMode());
    return true;
}

void TavrelLabel::drawLineEntry(const SurfaceView& surface, const Rect& clip)
{
    const Rect& box = line_entry.box;
    Fontinfo font = text_display.sentence_font;
    // The box is always laid out horizontally, left to right, with no extra pitch, whatever the
    // sentence font uses.
    font.vertical = font.right_to_left = false;
    font.pitch_x = 0;
    const int line = font.line_space();
    const Rect prompt_area{box.x, box.y - line - 4, box.w, line + 4};
    fillBlended(surface, prompt_area, clip, BOX_FILL);
    drawUtf8(surface, font, line_entry.prompt, float(box.x + 4), prompt_area.y + 2, TEXT_COLOUR, clip);

    fillBlended(surface, box, clip, BOX_FILL);
    frame(surface, box, clip, BOX_EDGE);
    // The end of the line stays in view: a long entry scrolls left.
    const float room = float(box.w - 12);
    const float typed = utf8Advance(font, line_entry.text) + utf8Advance(font, line_entry.composition);
    Rect inside{box.x + 2, box.y + 2, box.w - 4, box.h - 4};
    // When nothing inside the box is visible, the text and the caret are skipped, but the fill and
    // the frame have already been drawn.
    if (AnimationInfo::doClipping(&inside, clip, nullptr) != 0) return;
    float x = float(box.x + 6) - std::max(0.0f, typed - room);
    x = drawUtf8(surface, font, line_entry.text, x, box.y + 4, TEXT_COLOUR, inside);
    const float composing_start = x;
    x = drawUtf8(surface, font, line_entry.composition, x, box.y + 4, COMPOSING_COLOUR, inside);
    // The composing text is underlined one line below its top.
    if (x > composing_start)
        fillBlended(surface, Rect{int(composing_start), box.y + 4 + line, int(x - composing_start), 1}, inside,
                    0xFFFFE080u);
    // The caret.
    fillBlended(surface, Rect{int(x) + 1, box.y + 4, 2, line}, inside, 0xFFFFFFFFu);
}
