#pragma once

#include "common/StringUtil.h"

#include <vector>

// The text log: a ring of pages, the newest current, the oldest at start.
class TextLog {
public:
    // One page of the log: the text as it was drawn, in the script's
    // encoding, with the control codes applied, LF at each line end and
    // every "~" doubled.
    struct TextBuffer {
        TextBuffer* next = nullptr;
        TextBuffer* previous = nullptr;
        CBString contents;
    };

    TextLog() = default;
    // The pages point at each other: a copy would point into the original.
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    // Builds the ring of `pages` pages (at least 1), all empty, with the
    // oldest and current page at the first one.
    void allocate(int pages);
    // Frees the ring; nothing is logged until the next allocation.
    void free();
    // The page `steps` back from the current one, never past the oldest;
    // whether all the steps could be taken goes to *complete.
    TextBuffer* back(int steps, bool* complete) const;
    // Appends bytes to the current page, when there is a log.
    void append(const CBString& bytes);
    // Moves to the next page when the current one holds text, dropping the
    // oldest page when the ring is full. False when nothing moved.
    bool advance();

    std::vector<TextBuffer> text_buffer;
    TextBuffer* start_text_buffer = nullptr;
    TextBuffer* current_text_buffer = nullptr;
    TextBuffer* shelter_text_buffer = nullptr;
};
