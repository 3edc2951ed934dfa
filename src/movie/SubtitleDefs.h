#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "common/StringUtil.h"
#include "graphics/Surface.h"

// The timed subtitles of one movie: numbered definitions (colour, line and
// opacity) and the events that show or clear a text on one of them. Pure
// data, no media library: the engine turns a due event into a text sprite.

// One timed event. An empty text clears what its definition shows.
struct Subtitle {
    int number = -1;  // the definition it uses
    float time = 0;   // seconds from the start of the movie
    CBString text;    // a tagged image string
};

class SubtitleDefs {
public:
    // One numbered look. Entries skipped over when a higher number was
    // defined stay as they start: black, y 0, alpha 0.
    struct Definition {
        Rgb colour;
        int y = 0;      // screen row of the subtitle
        int alpha = 0;  // opacity of the sprite (trans)
    };

    // Definition numbers run 0..MAX_DEFINITION: the number sizes an array,
    // so a file must not be able to ask for gigabytes with one line.
    static constexpr int MAX_DEFINITION = 1000;

    // Grows the definitions to number + 1 when needed and sets entry
    // number. False (and nothing changes) for a number outside
    // 0..MAX_DEFINITION.
    bool define(int number, Rgb colour, int y, int alpha);
    // Appends an event; the events are sorted again before the next read.
    void add(int number, float time, const CBString& text);
    // Orders the events by time; events with equal times keep the order
    // they were added in.
    void sort();
    // The time of the earliest event, -1 when there is none.
    float next();
    // Removes and returns the earliest event. With none left: an event of
    // number -1, which names no definition.
    Subtitle pop();
    // The event due once `elapsed_ms` of the movie have passed, counted in
    // whole seconds (an event at 2.5 s is due from 3 s on). At most one per
    // call, so a burst of events spreads over consecutive passes. False
    // when none is due.
    bool popDue(int64_t elapsed_ms, Subtitle& out);

    bool hasEvents() const { return !events_.empty(); }
    size_t numEvents() const { return events_.size(); }
    int numDefinitions() const { return static_cast<int>(definitions_.size()); }
    // The definition of `number`, or null when the file defined none.
    const Definition* definition(int number) const;

private:
    std::vector<Definition> definitions_;
    std::deque<Subtitle> events_;
    bool sorted_ = true;
};
