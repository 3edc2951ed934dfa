/*
 * Keeps numbered looks in a vector indexed by their number and timed events in a deque sorted
 * lazily: add marks the events unsorted and next or pop sorts them before reading, so events may
 * be added in any order.
 */
#include "movie/SubtitleDefs.h"

#include <algorithm>

bool SubtitleDefs::define(int number, Rgb colour, int y, int alpha)
{
    if (number < 0 || number > MAX_DEFINITION) return false;
    // For example define(5, ...) on an empty table grows it to six entries, with 0 to 4 left at
    // their defaults.
    if (static_cast<size_t>(number) >= definitions_.size()) definitions_.resize(static_cast<size_t>(number) + 1);
    definitions_[static_cast<size_t>(number)] = Definition{colour, y, alpha};
    return true;
}

void SubtitleDefs::add(int number, float time, const CBString& text)
{
    events_.push_back(Subtitle{number, time, text});
    sorted_ = false;
}

void SubtitleDefs::sort()
{
    // Stable, so that an entry's start and a clear at the same time apply
    // in the order the file gave them, the same on every run.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Subtitle& a, const Subtitle& b) { return a.time < b.time; });
    sorted_ = true;
}

float SubtitleDefs::next()
{
    if (!sorted_) sort();
    return events_.empty() ? -1.0f : events_.front().time;
}

Subtitle SubtitleDefs::pop()
{
    if (!sorted_) sort();
    if (events_.empty()) return Subtitle{};
    Subtitle first = std::move(events_.front());
    events_.pop_front();
    return first;
}

bool SubtitleDefs::popDue(int64_t elapsed_ms, Subtitle& out)
{
    // Without this, next() would return -1, which is never above the elapsed time, and pop would
    // hand out an event of number -1.
    if (events_.empty()) return false;
    // The integer division comes first: 2999 ms gives 2 s, so an event at 2.5 s waits until 3000
    // ms.
    const float elapsed_s = static_cast<float>(elapsed_ms / 1000);
    if (next() > elapsed_s) return false;
    out = pop();
    return true;
}

const SubtitleDefs::Definition* SubtitleDefs::definition(int number) const
{
    if (number < 0 || static_cast<size_t>(number) >= definitions_.size()) return nullptr;
    return &definitions_[static_cast<size_t>(number)];
}
