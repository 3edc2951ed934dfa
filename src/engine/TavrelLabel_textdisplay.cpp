// A text line on its way to the window: the text branch of the statement
// dispatch, the pre-text subroutine, the inline wait and speed commands,
// click characters, and the click and page waits. Each pass draws at most
// one character and returns, so input and timers are served in between.

#include "engine/TavrelLabel.h"
#include "text/Encoding.h"
#include "text/InlineCommand.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Delays come from script numbers and counts multiplied together: the
// product is taken in 64 bits and held at the largest delay a timer takes.
int saturatedDelay(int64_t ms)
{
    // Negative products become 0 and anything past the int range becomes its largest value; 40 ms
    // at a speed percent of 1 gives 4000.
    return static_cast<int>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max()));
}

// Punctuation after which the next word needs room for four em widths.
bool isSentenceEnd(uint16_t code)
{
    switch (code) {
    // ASCII marks and their fullwidth forms both count.
    case '.': case ',': case ':': case ';': case '!': case '?':
    case 0xFF0E: case 0xFF0C: case 0xFF1A: case 0xFF1B: case 0xFF01: case 0xFF1F:
        return true;
    default:
        return false;
    }
}

}  // namespace

int TavrelLabel::textLine()
{
    const CBString& token = script_h.token();
    const char* begin = token.c_str();
    const char* end = begin + token.size();
    // Only at the window's very start, with text left in the token, does the first character set
    // the hanging indent: a character in indent_chars indents later lines by its own advance, and
    // any other sets the indent to 0.
    if (text_display.sentence_font.pos_x == 0 && text_display.sentence_font.pos_y == 0 &&
        interp.string_buffer_offset < int(token.size())) {
        int length = 0;
        uint16_t first = file_encoding->DecodeWithLigatures(begin + interp.string_buffer_offset, end,
                                                            &text_display.sentence_font, length);
        text_display.sentence_font.indent =
            text_display.indent_chars.count(first) ? text_display.sentence_font.GlyphAdvance(first) : 0;
    }
    // The pass may draw one character, start a wait or call a subroutine; the wrap check then
    // looks at the character now at the offset.
    int result = textCommand();
    breakLineAhead();
    // At the end of the line the pass always continues; a line with text gets a newline in the log
    // and the pen, unless a "/" before the newline asked for none.
    if (script_h.readStrBuf(interp.string_buffer_offset) == '\n') {
        result = RESULT_CONTINUE;
        if (!text_display.sentence_font.isLineEmpty() && !text_display.no_newline) {
            appendTextBuffer('\n');
            text_display.sentence_font.newLine();
        }
        // A state above 1 means text was shown, so the next line calls the pre-text subroutine
        // again.
        if (text_display.pretext_state > 1) text_display.pretext_state = 0;
    }
    return result;
}

void TavrelLabel::breakLineAhead()
{
    if (text_display.no_newline) return;
    const CBString& token = script_h.token();
    if (interp.string_buffer_offset < 0 || interp.string_buffer_offset >= int(token.size())) return;
    const char* begin = token.c_str();
    const char* end = begin + token.size();
    const char* p = begin + interp.string_buffer_offset;
    // Measuring uses a copy, so the real pen and font state do not move.
    Fontinfo f = text_display.sentence_font;
    int length = 0;
    const uint16_t c = file_encoding->DecodeWithLigatures(p, end, &f, length);
    // Wrapping is only considered where a break character starts a word.
    if (!text_display.break_chars.count(c) || length <= 0) return;

    float width = f.GlyphAdvance(c);
    p += length;
    while (p < end) {
        // Bytes the font takes as a code are skipped by their size and add no width.
        if (f.processCode(p, end)) {
            p += file_encoding->Charsz(p, end, &f);
            continue;
        }
        // The display draws nothing of an inline command, blanks after its
        // number included, so neither is measured.
        const InlineCommand command = parseInlineCommand(p, end);
        if (command.kind != InlineCommand::NONE) {
            p += command.length;
            continue;
        }
        uint16_t code = file_encoding->DecodeWithLigatures(p, end, &f, length);
        // The word ends at the token's end, a newline, a click or page wait, or the next break
        // character; a length of zero ends it too, so the loop cannot spin.
        if (length <= 0 || code == 0 || code == '\n' || code == '@' || code == '\\' ||
            text_display.break_chars.count(code))
            break;
        width += f.GlyphAdvance(code);
        p += length;
    }
    if (interp.string_buffer_offset > 4) {
        const char* here = begin + interp.string_buffer_offset;
        const char* before = file_encoding->Previous(here, begin);
        int before_length = 0;
        uint16_t previous = file_encoding->DecodeChar(before, here, before_length);
        // After sentence-end punctuation the word claims at least four em widths, so it moves down
        // when less room than that is left, even if the word is short.
        if (isSentenceEnd(previous)) width = std::max(width, 4 * f.em_width());
    }
    // The newline goes to the log as well as the pen, so restoring the page breaks it in the same
    // place.
    if (width > 0 && f.isNoRoomFor(width)) {
        appendTextBuffer('\n');
        text_display.sentence_font.newLine();
    }
}

int TavrelLabel::textCommand()
{
    // With a pre-text subroutine set, state 0 (a fresh line) always calls it; state 1 calls it
    // again only when the text opens with '[' or, with zenkakko, the U+3010 bracket in the file's
    // encoding.
    if (!interp.pretextgosub_label.empty()) {
        const CBString& token = script_h.token();
        const char* at = token.c_str() + std::min<size_t>(interp.string_buffer_offset, token.size());
        const CBString bracket = file_encoding->Encode(0x3010);
        // The bracket is compared only when the encoding can express it, so an empty encoding
        // never matches.
        bool opens_tag = *at == '[' || (settings.zenkakko && !bracket.empty() &&
                                        token.compare(at - token.c_str(), bracket.size(), bracket) == 0);
        if (text_display.pretext_state == 0 || (text_display.pretext_state == 1 && opens_tag)) {
            gosubDoPretextgosub();
            text_display.pretext_state = 1;
            return RESULT_CONTINUE;
        }
    }
    // A save restarts the page: its state is taken before its first text.
    if (text_display.pretext_state < 2) takePageSnapshot();
    transition.erase_pending = false;
    // A nonzero result means the window's transition is still running: it is returned so this
    // command comes back later.
    if (waits.display_mode != 1) {
        int result = enterTextDisplayMode(false);
        if (result) return result;
    }
    // State 2 marks text as begun: neither the snapshot nor the pre-text call repeats until
    // textLine resets it at the newline.
    text_display.pretext_state = 2;
    return processText();
}

int TavrelLabel::processText()
{
    const CBString& token = script_h.token();
    // A restore offset of zero or more marks a return from the text subroutine; it is cleared to
    // -1 after use so it applies once.
    if (interp.string_buffer_restore >= 0) {
        interp.string_buffer_offset = interp.string_buffer_restore;
        interp.string_buffer_restore = -1;
        // The saved offset is the wait character that called the text
        // subroutine; the wait is over, so the display goes on after it
        // (stopping on it again would call the subroutine forever). A token
        // may open with the wait character, so offset 0 is a resume point too.
        if (waits.text_wait_state == 1 && interp.string_buffer_offset < int(token.size())) {
            int size = file_encoding->Charsz(token.c_str() + interp.string_buffer_offset, token.c_str() + token.size());
            interp.string_buffer_offset += size > 0 ? size : 1;
            waits.text_wait_state = 0;
        }
    }
    if (debug_level > 1) {
        std::fprintf(
            stderr, "processText: %d:'%s", interp.string_buffer_offset,
            interp.string_buffer_offset < int(token.size()) ? token.c_str() + interp.string_buffer_offset : "");
    }
    const char* begin = token.c_str();
    const char* end = begin + token.size();
    auto charSize = [&]() {
        if (interp.string_buffer_offset >= int(token.size())) return 1;
        int n = file_encoding->Charsz(begin + interp.string_buffer_offset, end, &text_display.sentence_font);
        return n > 0 ? n : 1;
    };
    auto at = [&](int offset) { return script_h.readStrBuf(offset); };

    // A pause has ended. Text wait state 1 is a finished click wait, whose character is stepped
    // over; state 2 is a finished page wait, which also starts a new page and returns; otherwise
    // the drawn or waited-on character is passed.
    if (waits.wait_state & (WAIT_CLICK | WAIT_TEXT_PAUSE)) {
        text_display.cursor_shown = false;
        if (waits.text_wait_state == 1) {
            interp.string_buffer_offset += charSize();
            waits.text_wait_state = 0;
        } else if (waits.text_wait_state == 2) {
            waits.wait_state = 0;
            interp.string_buffer_offset += charSize();
            newPage();
            waits.text_wait_state = 0;
            return RESULT_CONTINUE | RESULT_NO_READ;
        } else if (at(interp.string_buffer_offset) == '!') {
            // The pause of "!w" or "!d" is over: step over the whole command.
            const InlineCommand command = parseInlineCommand(begin + interp.string_buffer_offset, end);
            const bool pause = command.kind == InlineCommand::WAIT || command.kind == InlineCommand::DELAY;
            interp.string_buffer_offset += pause ? int(command.length) : 1;
        } else {
            interp.string_buffer_offset += charSize();
        }
        waits.wait_state = 0;
    }

    const char c = at(interp.string_buffer_offset);
    // The line or token is over, so skipping to the next wait stops here.
    if (c == '\n' || c == '\0') {
        waits.skip_to_wait = false;
        return RESULT_CONTINUE;
    }
    text_display.no_newline = false;

    switch (c) {
    case '@':
        return clickWait(false);
    case '\\':
        return clickNewPage(false);
    case '_':
        // State 3 keeps the next character from being taken as a click character.
        waits.text_wait_state = 3;
        ++interp.string_buffer_offset;
        return RESULT_CONTINUE | RESULT_NO_READ;
    case '!':
    case '#': {
        const InlineCommand command = parseInlineCommand(begin + interp.string_buffer_offset, end);
        const int length = int(command.length);
        switch (command.kind) {
        case InlineCommand::SPEED_DEFAULT:
            text_display.sentence_font.wait_time = -1;
            interp.string_buffer_offset += length;
            return RESULT_CONTINUE | RESULT_NO_READ;
        case InlineCommand::SPEED:
            text_display.sentence_font.wait_time = command.value;
            interp.string_buffer_offset += length;
            return RESULT_CONTINUE | RESULT_NO_READ;
        case InlineCommand::WAIT:
        case InlineCommand::DELAY: {
            int value = command.value;
            presentText();
            if (isSkipping()) {
                if (command.kind == InlineCommand::DELAY) {
                    waits.skip_to_wait = false;
                    interp.string_buffer_offset += length;
                    return RESULT_CONTINUE | RESULT_NO_READ;
                }
                // While skipping, "!w" still pauses but briefly: 500 ms becomes 50, values from 11
                // to 100 become 10, and 10 or less stay as they are.
                if (value > 100) value /= 10;
                else if (value > 10) value = 10;
            }
            waits.key_consumed = false;
            waits.skip_to_wait = false;
            // "!w" ends only by its timer; "!d" can also be ended by a click.
            waits.wait_state = command.kind == InlineCommand::WAIT ? WAIT_TEXT_PAUSE : WAIT_TEXT_PAUSE | WAIT_CLICK;
            startTimer(value);
            return RESULT_WAIT | RESULT_NO_READ;
        }
        case InlineCommand::COLOUR:
            text_display.sentence_font.text_color = Rgb{command.red, command.green, command.blue};
            interp.string_buffer_offset += length;
            return RESULT_CONTINUE | RESULT_NO_READ;
        case InlineCommand::NONE:
            break;
        }
        break;
    }
    case '/':
        // A "/" is special only right before a newline, where it keeps the next text on the same
        // line.
        if (at(interp.string_buffer_offset + 1) == '\n') {
            text_display.no_newline = true;
            ++interp.string_buffer_offset;
            return RESULT_CONTINUE;
        }
        break;
    default:
        break;
    }

    if (waits.text_wait_state == 3) {
        waits.text_wait_state = 0;
    } else if (script_h.checkClickstr(begin + interp.string_buffer_offset) > 0) {
        // A click character near the bottom (fewer than clickstr_line lines left) turns the page
        // instead of waiting for a click.
        if (text_display.sentence_font.isNoRoomForLines(settings.clickstr_line)) return clickNewPage(true);
        return clickWait(true);
    }

    // A character waits out its delay only when text is not shown at once, no skip to the next
    // wait is on, and the speed is not 0.
    const bool delay = !textAtOnce() && !waits.skip_to_wait && text_display.sentence_font.wait_time != 0;
    int n = drawChar(begin + interp.string_buffer_offset, end, &text_display.sentence_font, delay, true,
                     textTargetSurface(), &layers.text_info);
    ++text_display.chars_since_wait;
    // Without a delay the offset moves on right away and the next pass draws the next character.
    if (!delay) {
        interp.string_buffer_offset += n;
        waits.wait_state = 0;
        return RESULT_CONTINUE | RESULT_NO_READ;
    }
    waits.wait_state = WAIT_TEXT_PAUSE;
    // A wait time of -1 takes the default speed chosen by text_speed_no, held to 0..2; the time is
    // then scaled by speed_percent, so 40 ms at 200 percent gives 20, and a percent of 0 or less
    // leaves it unscaled.
    int t = text_display.sentence_font.wait_time == -1 ? settings.default_speed[std::clamp(waits.text_speed_no, 0, 2)]
                                                       : text_display.sentence_font.wait_time;
    advancePhase(saturatedDelay(text_display.speed_percent > 0 ? int64_t(t) * 100 / text_display.speed_percent : t));
    return RESULT_WAIT | RESULT_NO_READ;
}

// The wait after a click or page wait has been set up: auto mode ends it
// after a time, auto-click after its own time, else a click does.
void TavrelLabel::startTextWait()
{
    if (waits.auto_mode) {
        waits.wait_state = WAIT_MENU_ALLOWED | WAIT_VOICE | WAIT_CLICK;
        // A negative auto-mode time counts per character since the last wait: -50 after 12
        // characters gives 600 ms.
        startTimer(waits.automode_time >= 0
                       ? waits.automode_time
                       : saturatedDelay(-int64_t(waits.automode_time) * text_display.chars_since_wait));
    } else if (waits.autoclick_time > 0) {
        waits.wait_state = WAIT_TEXT_PAUSE;
        startTimer(waits.autoclick_time);
    } else {
        waits.wait_state = WAIT_MENU_ALLOWED | WAIT_TIMER | WAIT_CLICK;
        advancePhase(0);
    }
}

int TavrelLabel::drawClickCharacter(bool flush)
{
    const CBString& token = script_h.token();
    const char* begin = token.c_str();
    return drawChar(begin + interp.string_buffer_offset, begin + token.size(), &text_display.sentence_font, flush, true,
                    textTargetSurface(), &layers.text_info);
}

int TavrelLabel::clickWait(bool display_char)
{
    // With text shown at once and no text subroutine there is no wait: the offset simply moves
    // past the wait character.
    if (textAtOnce() && interp.textgosub_label.empty()) {
        if (options.autoplay_flag) ++input.autoplay_waits;
        waits.text_wait_state = 0;
        waits.skip_to_wait = false;
        int n = 1;
        if (display_char) n = drawClickCharacter(false);
        // Unattended play shows whole pages: the page wait presents them.
        else if (!options.autoplay_flag) presentText();
        interp.string_buffer_offset += n;
        text_display.chars_since_wait = 0;
        return RESULT_CONTINUE | RESULT_NO_READ;
    }
    // State 1 makes processText step over this wait character once the wait ends.
    waits.text_wait_state = 1;
    if (waits.skip_to_wait) {
        waits.skip_to_wait = false;
        presentText();
    }
    waits.key_consumed = false;
    if (display_char) {
        drawClickCharacter(true);
        ++text_display.chars_since_wait;
    }
    if (!interp.textgosub_label.empty()) {
        // saveoff belongs to the save format.
        const CBString& token = script_h.token();
        int size = file_encoding->Charsz(token.c_str() + interp.string_buffer_offset, token.c_str() + token.size());
        // Text subroutine state 4 marks a wait character that ends the line, and 1 marks one in
        // the middle of it.
        interp.textgosub_state =
            script_h.readStrBuf(interp.string_buffer_offset + (size > 0 ? size : 1)) == '\n' ? 4 : 1;
        gosubDoTextgosub();
        text_display.pretext_state = 0;
        interp.string_buffer_offset = 0;
        return RESULT_CONTINUE;
    }
    waits.skip_to_wait = false;
    startTextWait();
    text_display.chars_since_wait = 0;
    text_display.cursor_shown = true;
    return RESULT_WAIT | RESULT_NO_READ;
}

int TavrelLabel::clickNewPage(bool display_char)
{
    // State 2 makes processText start the new page once this wait ends.
    waits.text_wait_state = 2;
    if (display_char) {
        drawClickCharacter(true);
        ++text_display.chars_since_wait;
    }
    if (textAtOnce() || waits.skip_to_wait) presentText();
    waits.skip_to_wait = false;
    // Unattended play turns pages as skip mode does: the page is shown, the
    // event loop gets its turn, and the text goes on.
    if ((waits.skip_mode || waits.ctrl_keys || options.autoplay_flag) && interp.textgosub_label.empty()) {
        if (options.autoplay_flag) ++input.autoplay_waits;
        waits.wait_state = WAIT_TEXT_PAUSE;
        advancePhase(0);
        text_display.chars_since_wait = 0;
        return RESULT_WAIT | RESULT_NO_READ;
    }
    waits.key_consumed = false;
    if (!interp.textgosub_label.empty()) {
        // The text subroutine learns that this is a page wait and returns to the statement that
        // follows.
        interp.textgosub_state = 2;
        gosubReal(interp.textgosub_label, script_h.getNext());
        text_display.pretext_state = 0;
        interp.string_buffer_offset = 0;
        return RESULT_CONTINUE;
    }
    startTextWait();
    text_display.cursor_shown = true;
    text_display.chars_since_wait = 0;
    return RESULT_WAIT | RESULT_NO_READ;
}
