#pragma once

// Where a command word may run. Definition-only words are refused by the
// dispatcher after `game`, before their handler runs.
enum CommandPlace {
    ANYWHERE = 0,
    DEFINE_ONLY = 1,         // "<word>: not in the define section" unless the row names another message
    DEFINE_ONLY_DETAIL = 2,  // the word as the message, "not in the define section" as its detail
};

// One row of a command table: the handler, where the word may run and, for
// a few words, the exact refusal message they have always printed.
template <class Handler>
struct CommandEntry {
    Handler handler = nullptr;
    CommandPlace place = ANYWHERE;
    const char* refusal = nullptr;  // the whole message when it differs from the word's own
};
