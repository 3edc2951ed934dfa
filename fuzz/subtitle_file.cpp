// Arbitrary bytes as a movie's subtitle file. Parsing never reads outside
// the file's bytes (an exact-size copy, so a sanitizer sees any overrun),
// every complaint is one whole line, definition numbers stay in their range
// and the events drain in time order.

#include "ScriptFuzz.h"

#include "movie/SubtitleFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using script_fuzz::check;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    script_fuzz::quietStandardStreams(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    SubtitleFileResult result = parseSubtitles(bytes.get(), size);

    static const char prefix[] = "Bad line in subtitle file: ";
    for (const CBString& message : result.messages) {
        check(message.size() > sizeof prefix - 1 && message.compare(0, sizeof prefix - 1, prefix) == 0);
        check(message[message.size() - 1] == '\n');
    }
    check(result.subtitles.numDefinitions() <= SubtitleDefs::MAX_DEFINITION + 1);

    // Times are finite (no "inf" or "nan" breaks the ordering), so the
    // events come out in time order, each once.
    float last = -std::numeric_limits<float>::infinity();
    size_t events = result.subtitles.numEvents();
    while (result.subtitles.hasEvents()) {
        const Subtitle event = result.subtitles.pop();
        check(std::isfinite(event.time) && event.time >= last);
        last = event.time;
        check(events-- > 0);
    }
    check(events == 0);
    return 0;
}
