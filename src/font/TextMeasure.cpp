#include "font/TextMeasure.h"

#include "text/Encoding.h"
#include "text/InlineCommand.h"

TextHeight measureTextHeight(Fontinfo layout, const CBString& text, const std::set<uint16_t>& break_chars)
{
    TextHeight result;
    layout.SetXY(0, 0);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    const char* p = begin;
    // Where the current line began in the text, and the last place on it
    // where a word may move to the next line (none: nullptr).
    const char* line_start = begin;
    const char* last_break = nullptr;
    while (p < end && *p) {
        if (layout.processCode(p, end)) {
            const int n = file_encoding->Charsz(p, end, &layout);
            p += n > 0 ? n : 1;
            continue;
        }
        if (*p == '\\') {
            result.page_wait = true;
            return result;
        }
        if (*p == '\n') {
            ++p;
            // The LF that ends the last line opens no further line.
            if (p < end && *p) layout.newLine();
            line_start = p;
            last_break = nullptr;
            continue;
        }
        // Speed, wait and colour commands are not drawn: the display's own
        // reading of them decides what is skipped.
        const InlineCommand command = parseInlineCommand(p, end);
        if (command.kind != InlineCommand::NONE) {
            p += command.length;
            continue;
        }
        int length = 0;
        const uint16_t code = file_encoding->DecodeWithLigatures(p, end, &layout, length);
        if (length <= 0) break;
        if (code < 0x20 || code == '@') {
            last_break = p;
            p += length;
            continue;
        }
        // A break character is drawn like any other: only the place before
        // it is remembered.
        if (break_chars.count(code)) last_break = p;
        const float advance = layout.GlyphAdvance(code);
        if (layout.isNoRoomFor(advance)) {
            layout.newLine();
            if (last_break && last_break > line_start) {
                // The word from the break on moves to the new line; a word
                // longer than a line stays cut where it overflowed.
                p = last_break;
                line_start = p;
                last_break = nullptr;
                continue;
            }
            line_start = p;
            last_break = nullptr;
        }
        layout.advanceBy(advance);
        p += length;
    }
    result.height_px = layout.pos_y + layout.line_space();
    return result;
}
