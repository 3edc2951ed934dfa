#pragma once

#include <cstddef>
#include <cstdint>

// How much a script may make the engine hold. A script is untrusted input:
// recursion without end, a string doubled in a loop or pictures loaded into
// every sprite slot would otherwise take all memory and end in an abort. Each
// limit lies orders of magnitude above what a real game uses, so reaching
// one means a broken or hostile script; it is stopped with a script error
// that names the limit.
//
// One instance lives in the script store (ScriptHandler::limits), where the
// interpreter and the engine read it. The values are the defaults; tests
// lower them to reach a limit quickly.
struct ResourceLimits {
    // Nested subroutine calls (gosub, defsub, text subroutines) and open for
    // loops together. Real games nest a few dozen deep; a subroutine that
    // calls itself, or a for loop left by goto, passes 10000 within
    // milliseconds while the stack holds only about a megabyte.
    static constexpr size_t CALL_DEPTH = 10000;
    // One string value. Names, messages and whole text pages stay below a
    // few kilobytes; 16 MiB leaves room for any text file a game builds up.
    static constexpr size_t STRING_BYTES = size_t(16) << 20;
    // All string variables together: 4097 strings of the length above would
    // be 64 GiB, so their sum has its own limit.
    static constexpr size_t TOTAL_STRING_BYTES = size_t(256) << 20;
    // One array: 64 MiB of 32-bit elements.
    static constexpr int64_t ARRAY_ELEMENTS = int64_t(1) << 24;
    // All arrays together: 256 MiB. Games declare a few arrays of some
    // thousand elements.
    static constexpr int64_t TOTAL_ARRAY_ELEMENTS = int64_t(1) << 26;
    // The pixels of every picture held at once. A full screen of 800x600 is
    // under 2 MiB; even a thousand large sprites stay well below 1 GiB.
    static constexpr int64_t PICTURE_BYTES = int64_t(1) << 30;

    size_t call_depth = CALL_DEPTH;
    size_t string_bytes = STRING_BYTES;
    size_t total_string_bytes = TOTAL_STRING_BYTES;
    int64_t array_elements = ARRAY_ELEMENTS;
    int64_t total_array_elements = TOTAL_ARRAY_ELEMENTS;
    int64_t picture_bytes = PICTURE_BYTES;
};
