/*
 * Tests parseSubtitles and SubtitleDefs. Parsing turns text into definitions, each a number with
 * y, colour and alpha, and into timed events; each entry line gives one event showing its text and
 * one with empty text at its end. A bad line is reported as a message and skipped, while a
 * malformed colour stops reading and is reported in colour_error. showAt plays the events back as
 * a player would, skipping numbers without a definition; an event applies once the elapsed whole
 * seconds reach its time, so 2.5 s shows at 3000 ms and not at 2999.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "movie/SubtitleFile.h"

namespace {

// parseSubtitles is given a pointer and a length; the copy carries no terminator, so the parser
// has to stop by length.
SubtitleFileResult parse(const std::string& text)
{
    // An exact-size copy, so that a read past the end is a sanitizer error.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    return parseSubtitles(bytes.get(), text.size());
}

// Pops every event in queue order, whatever its time.
std::vector<Subtitle> drain(SubtitleDefs& defs)
{
    std::vector<Subtitle> events;
    while (defs.hasEvents()) events.push_back(defs.pop());
    return events;
}

// What a player shows: one text per definition number, replaced or cleared
// as the events come due, applying at most one event per pass as the
// movie loop does.
std::map<int, std::string> showAt(SubtitleDefs& defs, std::map<int, std::string>& slots, int64_t elapsed_ms)
{
    // slots carries across calls; returning a copy lets each check see the state at that moment.
    Subtitle event;
    while (defs.popDue(elapsed_ms, event)) {
        if (!defs.definition(event.number)) continue;
        if (event.text.empty())
            slots.erase(event.number);
        else
            slots[event.number] = event.text;
    }
    return slots;
}

// Everything after the third comma is the text, commas included; a define without a fourth field
// gets alpha 255.
TEST(SubtitleFile, EntryTextKeepsItsCommasAndShowsFromTheWholeSecond)
{
    SubtitleFileResult r = parse("define 0, 400, #FFFF00\n1.0, 4.0, 0, Well, then, goodbye.\n");
    ASSERT_TRUE(r.messages.empty());
    ASSERT_EQ(r.subtitles.numEvents(), 2u);
    std::map<int, std::string> slots;
    EXPECT_TRUE(showAt(r.subtitles, slots, 999).empty());
    EXPECT_EQ(showAt(r.subtitles, slots, 1000)[0], "Well, then, goodbye.");
    EXPECT_EQ(showAt(r.subtitles, slots, 3999).count(0), 1u);
    EXPECT_TRUE(showAt(r.subtitles, slots, 4000).empty());
    const SubtitleDefs::Definition* def = r.subtitles.definition(0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->colour, (Rgb{0xFF, 0xFF, 0x00}));
    EXPECT_EQ(def->y, 400);
    EXPECT_EQ(def->alpha, 255);
}

TEST(SubtitleFile, FractionalTimesWaitForTheNextWholeSecond)
{
    // The end at 3.25 s has applied by 4000 ms, clearing the slot.
    SubtitleFileResult r = parse("define 0,0,#FFFFFF\n2.5, 3.25, 0, x\n");
    std::map<int, std::string> slots;
    EXPECT_TRUE(showAt(r.subtitles, slots, 2999).empty());
    EXPECT_EQ(showAt(r.subtitles, slots, 3000).count(0), 1u);
    EXPECT_TRUE(showAt(r.subtitles, slots, 4000).empty());
}

TEST(SubtitleFile, DefiningOnlyNumberTwoLeavesZeroAndOneBlack)
{
    // Defining number 2 makes three definitions; 0 and 1 are filled with black, y 0 and alpha 0,
    // and numbers outside 0..2 have none.
    SubtitleFileResult r = parse("define 2, 300, #102030, 128\n");
    ASSERT_EQ(r.subtitles.numDefinitions(), 3);
    for (int number : {0, 1}) {
        const SubtitleDefs::Definition* def = r.subtitles.definition(number);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->colour, (Rgb{0, 0, 0}));
        EXPECT_EQ(def->y, 0);
        EXPECT_EQ(def->alpha, 0);
    }
    const SubtitleDefs::Definition* two = r.subtitles.definition(2);
    EXPECT_EQ(two->colour, (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(two->y, 300);
    EXPECT_EQ(two->alpha, 128);
    EXPECT_EQ(r.subtitles.definition(3), nullptr);
    EXPECT_EQ(r.subtitles.definition(-1), nullptr);
}

TEST(SubtitleFile, OverlappingEntriesReplaceAndTheEarlierEndClears)
{
    // Both entries use slot 0, so the second replaces the first, and the first entry's end still
    // clears it.
    SubtitleFileResult r = parse("define 0,0,#FFFFFF\n1, 4, 0, first\n3, 6, 0, second\n");
    std::map<int, std::string> slots;
    EXPECT_EQ(showAt(r.subtitles, slots, 1000)[0], "first");
    EXPECT_EQ(showAt(r.subtitles, slots, 3000)[0], "second");
    // The first entry's end clears the slot though "second" runs to 6 s.
    EXPECT_TRUE(showAt(r.subtitles, slots, 4000).empty());
    EXPECT_TRUE(showAt(r.subtitles, slots, 6000).empty());
    EXPECT_FALSE(r.subtitles.hasEvents());
}

TEST(SubtitleFile, EventsForUndefinedNumbersAreKeptForThePlayerToDrop)
{
    // Numbers 5 and -2 raise no message; their two events per line are stored, and showAt drops
    // them because definition returns null.
    SubtitleFileResult r = parse("define 0,0,#FFFFFF\n0, 1, 5, nobody\n0, 1, -2, nobody either\n");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.subtitles.numEvents(), 4u);
    std::map<int, std::string> slots;
    EXPECT_TRUE(showAt(r.subtitles, slots, 5000).empty());
}

TEST(SubtitleFile, BadLinesAreReportedInFileOrderAndTheRestApplies)
{
    // Comment, blank and whitespace-only lines are silent. Messages quote the line with
    // surrounding whitespace and CR removed, then add a line feed. Only "define 1" and the last
    // entry succeed.
    const std::string text =
        "; a comment\n"
        "\n"
        "   \t\r\n"
        "define 0, 10\n"              // too few fields
        "define 1, 20, #00FF00\r\n"   // good, CR trimmed
        "1.0, 2.0, 1\n"               // three fields
        "  x, 2.0, 1, text  \n"       // start is not a number
        "1.0, 2.0, one, text\n"       // number is not a number
        "define -1, 0, #FFFFFF\n"     // negative definition
        "define 1001, 0, #FFFFFF\n"   // absurd definition
        "define 99999999999, 0, #FFFFFF\n"
        "define 1, 20, #00FF00, high\n"  // alpha is not a number
        "Define 1, 0, #FFFFFF\n"      // not the lower-case word: an entry of 3 fields
        "0.5, 1.5, 1,    shown\n";    // good
    SubtitleFileResult r = parse(text);
    const std::vector<std::string> expected = {
        "Bad line in subtitle file: define 0, 10\n",
        "Bad line in subtitle file: 1.0, 2.0, 1\n",
        "Bad line in subtitle file: x, 2.0, 1, text\n",
        "Bad line in subtitle file: 1.0, 2.0, one, text\n",
        "Bad line in subtitle file: define -1, 0, #FFFFFF\n",
        "Bad line in subtitle file: define 1001, 0, #FFFFFF\n",
        "Bad line in subtitle file: define 99999999999, 0, #FFFFFF\n",
        "Bad line in subtitle file: define 1, 20, #00FF00, high\n",
        "Bad line in subtitle file: Define 1, 0, #FFFFFF\n",
    };
    EXPECT_EQ(r.messages, expected);
    EXPECT_TRUE(r.colour_error.empty());
    // Defining 1 also fills 0, hence two definitions.
    EXPECT_EQ(r.subtitles.numDefinitions(), 2);
    const std::vector<Subtitle> events = drain(r.subtitles);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text, "shown");
    EXPECT_FLOAT_EQ(events[0].time, 0.5f);
    EXPECT_EQ(events[1].text, "");
    EXPECT_FLOAT_EQ(events[1].time, 1.5f);
}

TEST(SubtitleFile, TheLargestDefinitionNumberIsAccepted)
{
    // 1000 is the largest number accepted; fields after alpha are ignored.
    SubtitleFileResult r = parse("define 1000, 5, #FFFFFF, 7, ignored, fields\n");
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.subtitles.numDefinitions(), 1001);
    EXPECT_EQ(r.subtitles.definition(1000)->alpha, 7);
}

TEST(SubtitleFile, TimesThatAreNotFiniteDecimalsAreBadLines)
{
    // Infinity, NaN and out-of-range times are bad lines, while exponents such as 2.5e1 = 25 are
    // read.
    SubtitleFileResult r = parse("inf, 2, 0, a\nnan, 2, 0, b\n1, 1e999, 0, c\n0x10, 2, 0, d\n1e1, 2.5e1, 0, e\n");
    ASSERT_EQ(r.messages.size(), 3u);
    EXPECT_EQ(r.messages[0], "Bad line in subtitle file: inf, 2, 0, a\n");
    EXPECT_EQ(r.messages[1], "Bad line in subtitle file: nan, 2, 0, b\n");
    EXPECT_EQ(r.messages[2], "Bad line in subtitle file: 1, 1e999, 0, c\n");
    // "0x10" reads as 0 followed by ignored text, as a C reader takes it.
    const std::vector<Subtitle> events = drain(r.subtitles);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].text, "d");
    EXPECT_FLOAT_EQ(events[0].time, 0.0f);
    EXPECT_FLOAT_EQ(events[1].time, 2.0f);
    EXPECT_EQ(events[2].text, "e");
    EXPECT_FLOAT_EQ(events[2].time, 10.0f);
    EXPECT_FLOAT_EQ(events[3].time, 25.0f);
}

TEST(SubtitleFile, AMalformedColourStopsWithTheColourReadersMessage)
{
    // Each case has a bad first line, a good define, the faulty colour, then another good define
    // that is never read.
    struct Case {
        const char* colour;
        const char* error;
    } cases[] = {
        {"FFFFFF", "readColour: no preceeding #."},
        {"#FFFFF", "convHexToDec: not valid character for color."},
        {"#GG0000", "convHexToDec: not valid character for color."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        SubtitleFileResult r =
            parse(std::string("bad\ndefine 0, 0, #FFFFFF\ndefine 1, 0, ") + c.colour + "\ndefine 2, 0, #FFFFFF\n");
        EXPECT_EQ(r.colour_error, c.error);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], "Bad line in subtitle file: bad\n");
        // Reading stopped at the bad colour.
        EXPECT_EQ(r.subtitles.numDefinitions(), 1);
    }
}

TEST(SubtitleFile, NoBytesGiveNoSubtitles)
{
    // A null pointer with length zero gives an empty result.
    SubtitleFileResult r = parseSubtitles(nullptr, 0);
    EXPECT_FALSE(r.subtitles.hasEvents());
    EXPECT_EQ(r.subtitles.numDefinitions(), 0);
    EXPECT_TRUE(r.messages.empty());
}

TEST(SubtitleFile, ALastLineWithoutLineFeedAndNulBytesStayInsideTheBuffer)
{
    // A NUL inside the text is kept, so the text is the three bytes a, NUL, b, and a last line
    // without a line feed is still read.
    SubtitleFileResult r = parse(std::string("define 0,0,#FFFFFF\n0, 1, 0, a") + std::string("\0b", 2));
    const std::vector<Subtitle> events = drain(r.subtitles);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text, std::string("a\0b", 3));
    // A file cut inside a line is one short bad line.
    SubtitleFileResult cut = parse("0, 1, 0, x\n12.5, 1");
    ASSERT_EQ(cut.messages.size(), 1u);
    EXPECT_EQ(cut.messages[0], "Bad line in subtitle file: 12.5, 1\n");
}

// next is -1 with no events, otherwise the earliest time. Equal times keep their order of adding:
// a and b at 1 s, then c and d at 3 s, give "abcd".
TEST(SubtitleDefs, EqualTimesKeepTheirOrderAndNextSortsFirst)
{
    SubtitleDefs defs;
    EXPECT_FLOAT_EQ(defs.next(), -1.0f);
    defs.add(0, 3.0f, "c");
    defs.add(0, 1.0f, "a");
    defs.add(1, 3.0f, "d");
    defs.add(1, 1.0f, "b");
    EXPECT_FLOAT_EQ(defs.next(), 1.0f);
    std::string order;
    for (const Subtitle& s : drain(defs)) order += s.text;
    EXPECT_EQ(order, "abcd");
    // Nothing left: pop gives an event that names no definition.
    EXPECT_EQ(defs.pop().number, -1);
}

// "a" at 0 s is due at 0 ms; "b" at 0.5 s waits for the next whole second, 1000 ms; afterwards
// nothing is left.
TEST(SubtitleDefs, PopDueAppliesOneEventPerPass)
{
    SubtitleDefs defs;
    defs.define(0, Rgb{}, 0, 255);
    defs.add(0, 0.0f, "a");
    defs.add(0, 0.5f, "b");
    Subtitle event;
    ASSERT_TRUE(defs.popDue(0, event));
    EXPECT_EQ(event.text, "a");
    EXPECT_FALSE(defs.popDue(999, event));
    ASSERT_TRUE(defs.popDue(1000, event));
    EXPECT_EQ(event.text, "b");
    EXPECT_FALSE(defs.popDue(100000, event));
}

// Numbers run from 0 to MAX_DEFINITION; numDefinitions is one more than the highest number
// defined, so defining 4 and then 1 gives 5.
TEST(SubtitleDefs, DefineRefusesNumbersOutsideTheTable)
{
    SubtitleDefs defs;
    EXPECT_FALSE(defs.define(-1, Rgb{}, 0, 0));
    EXPECT_FALSE(defs.define(SubtitleDefs::MAX_DEFINITION + 1, Rgb{}, 0, 0));
    EXPECT_EQ(defs.numDefinitions(), 0);
    EXPECT_TRUE(defs.define(4, Rgb{1, 2, 3}, 9, 100));
    EXPECT_TRUE(defs.define(1, Rgb{}, 8, 50));
    EXPECT_EQ(defs.numDefinitions(), 5);
    EXPECT_EQ(defs.definition(4)->y, 9);
    EXPECT_EQ(defs.definition(1)->alpha, 50);
}

}  // namespace
