// The text log ring: pages linked both ways, the oldest dropped when the
// ring is full.

#include "interp/ScriptParser.h"

void ScriptParser::allocateTextBuffer()
{
    const int pages = max_text_buffer > 0 ? max_text_buffer : 1;
    text_buffer.assign(static_cast<size_t>(pages), TextBuffer());
    for (int i = 0; i < pages; ++i) {
        text_buffer[i].next = &text_buffer[(i + 1) % pages];
        text_buffer[i].previous = &text_buffer[(i + pages - 1) % pages];
    }
    start_text_buffer = current_text_buffer = shelter_text_buffer = &text_buffer[0];
}

void ScriptParser::freeTextBuffer()
{
    start_text_buffer = current_text_buffer = shelter_text_buffer = nullptr;
    text_buffer.clear();
}

ScriptParser::TextBuffer* ScriptParser::textBufferBack(int steps, bool* complete) const
{
    TextBuffer* page = current_text_buffer;
    int taken = 0;
    while (page && taken < steps && page != start_text_buffer) {
        page = page->previous;
        ++taken;
    }
    if (complete) *complete = taken >= steps;
    return page;
}

void ScriptParser::appendTextBuffer(const CBString& bytes)
{
    if (current_text_buffer) current_text_buffer->contents += bytes;
}

bool ScriptParser::advanceTextBuffer()
{
    if (!current_text_buffer || current_text_buffer->contents.empty()) return false;
    current_text_buffer = current_text_buffer->next;
    if (current_text_buffer == start_text_buffer) start_text_buffer = start_text_buffer->next;
    return true;
}
