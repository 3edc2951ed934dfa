// The text log ring: pages linked both ways, the oldest dropped when the
// ring is full.

#include "interp/components/TextLog.h"

// Keeps the text log as a ring of pages held in one vector, each linked to its neighbours by index
// modulo the page count. append writes to the current page, advance moves current forward, and
// back walks toward start_text_buffer, which marks the oldest page kept. A request below one page
// still gets one page.
void TextLog::allocate(int pages)
{
    if (pages < 1) pages = 1;
    text_buffer.assign(static_cast<size_t>(pages), TextBuffer());
    for (int i = 0; i < pages; ++i) {
        text_buffer[i].next = &text_buffer[(i + 1) % pages];
        text_buffer[i].previous = &text_buffer[(i + pages - 1) % pages];
    }
    start_text_buffer = current_text_buffer = shelter_text_buffer = &text_buffer[0];
}

void TextLog::free()
{
    start_text_buffer = current_text_buffer = shelter_text_buffer = nullptr;
    text_buffer.clear();
}

TextLog::TextBuffer* TextLog::back(int steps, bool* complete) const
{
    TextBuffer* page = current_text_buffer;
    int taken = 0;
    // Stops at the oldest kept page. For example, with current two pages past start and steps 5,
    // it takes 2 steps, returns start and reports the walk incomplete.
    while (page && taken < steps && page != start_text_buffer) {
        page = page->previous;
        ++taken;
    }
    if (complete) *complete = taken >= steps;
    return page;
}

void TextLog::append(const CBString& bytes)
{
    if (current_text_buffer) current_text_buffer->contents += bytes;
}

bool TextLog::advance()
{
    // An empty current page is never left, so a blank page is never logged.
    if (!current_text_buffer || current_text_buffer->contents.empty()) return false;
    current_text_buffer = current_text_buffer->next;
    // Landing on start means the ring is full, so start moves on and the oldest page is dropped.
    if (current_text_buffer == start_text_buffer) start_text_buffer = start_text_buffer->next;
    return true;
}
