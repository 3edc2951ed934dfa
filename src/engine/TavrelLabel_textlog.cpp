// The text log's pages as the script sees them, and the short line break.

#include "engine/TavrelLabel.h"
#include "text/Encoding.h"
#include "text/Tags.h"

namespace {

// The control code that sets the text size, as the tag "=N" gives it.
CBString sizeCode(int size)
{
    const CBString tag = formatString("=%d", size);
    int count = 0;
    return file_encoding->TranslateTag(tag.c_str(), tag.c_str() + tag.size(), count);
}

}  // namespace

int TavrelLabel::brCommand(const CBString& word)
{
    int result = enterTextDisplayMode();
    if (result) return result;
    int percent = file_encoding->which() == "cp932" ? 100 : 50;
    if (word == "br2") percent = script_h.readIntValue();
    const int saved = text_display.sentence_font.size_override;
    const int size = percent * text_display.sentence_font.base_size / 100;
    // A size of 0 would read as the base size: the gap is then one line.
    text_display.sentence_font.size_override = size;
    text_display.sentence_font.newLine();
    text_display.sentence_font.size_override = saved;
    // Code-page-932 text cannot hold control codes: its log keeps the line
    // feed only, so the pages read back as plain text.
    if (file_encoding->tags_enabled) appendTextBuffer(sizeCode(size) + "\n" + sizeCode(saved));
    else appendTextBuffer('\n');
    return RESULT_CONTINUE;
}

int TavrelLabel::checkpageCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    int steps = script_h.readIntValue();
    bool complete = steps <= 0;
    if (steps > 0) textBufferBack(steps, &complete);
    destination.mutate(complete ? 1 : 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::getlogCommand(const CBString&)
{
    Expression destination = script_h.readStrExpr();
    int steps = script_h.readIntValue();
    bool complete = false;
    TextBuffer* page = textBufferBack(steps < 0 ? 0 : steps, &complete);
    destination.mutate(page && complete ? page->contents : CBString());
    return RESULT_CONTINUE;
}

int TavrelLabel::gettextCommand(const CBString&)
{
    Expression destination = script_h.readStrExpr();
    CBString text;
    if (text_log.current_text_buffer) {
        for (char c : text_log.current_text_buffer->contents)
            if (c != '\n') text += c;
    }
    destination.mutate(text);
    return RESULT_CONTINUE;
}

int TavrelLabel::ispageCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    destination.mutate(interp.textgosub_state == 2 ? 1 : 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::lookbackflushCommand(const CBString&)
{
    if (text_log.current_text_buffer) {
        const int pages = static_cast<int>(text_log.text_buffer.size());
        for (int i = 0; i < pages; ++i) {
            text_log.current_text_buffer = text_log.current_text_buffer->next;
            if (i + 1 < pages) text_log.current_text_buffer->contents.clear();
        }
    }
    clearCurrentTextBuffer();
    text_log.start_text_buffer = text_log.current_text_buffer;
    return RESULT_CONTINUE;
}
