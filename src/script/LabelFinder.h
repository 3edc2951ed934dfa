#pragma once

#include "script/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The hash by which labels are found: of a name's bytes as stored (lower
// case, without "*").
uint64_t labelNameHash(const char* name, size_t length);

// Finds and reads the label lines of the script buffer while it is being
// built, in the same pass that counts its lines, a stretch at a time while
// the stretch is still in the cache. A label line is one whose first byte
// but blanks is "*"; it is read as the tokenizer reads a label token
// (scanLabelToken): after the "*" and any blanks, the name's letters,
// digits and "_" in lower case; its statements start on the next line (its
// blanks skipped), or on the label's own line when something other than
// blanks and one comma follows the name.
//
// The buffer is scanned forward only; a byte once given (below `end`) must
// not change, and the buffer may move between calls (it is passed each
// time; positions are kept as offsets). A label line that runs past the
// bytes given so far waits for the next call.
class LabelFinder {
public:
    // 32 bytes: a large script has a hundred thousand.
    struct Label {
        uint64_t hash;    // labelNameHash of the name
        uint32_t header;  // offset of the "*"
        uint32_t start;   // offset where its statements start
        int32_t line;     // zero-based line of the "*"
        uint32_t name;    // offset of the name in names()
        uint32_t name_length;
        bool statements_on_label_line;
    };

    // Scans on from where the last call stopped towards `end`, in whole
    // 64-byte steps only: up to 63 bytes are left for a later call.
    void scan(const char* buffer, size_t end);
    // Scans every byte up to `end`.
    void scanAll(const char* buffer, size_t end);
    // Scans every byte up to `end` and reads the label lines still waiting;
    // buffer[end] must be the zero byte that ends the script.
    void finish(const char* buffer, size_t end);

    size_t scanned() const { return scanned_; }
    // The LF bytes scanned so far.
    int64_t lineEnds() const { return line_ends_; }
    // The labels read so far, in buffer order.
    const std::vector<Label>& labels() const { return labels_; }
    // Their names, lower case, each followed by a zero byte.
    const char* names() const { return names_.data(); }
    ByteBuffer takeNames() { return std::move(names_); }

private:
    struct Waiting {
        size_t star;
        int64_t line;
    };
    // The "*" at `star` begins a label line.
    void labelLine(const char* buffer, size_t limit, size_t star, int64_t line);
    // Reads the label line at `star` from bytes before `limit`; false when
    // it needs more.
    bool readLabel(const char* buffer, size_t limit, size_t star, int64_t line);
    void readWaiting(const char* buffer, size_t limit);

    size_t scanned_ = 0;
    int64_t line_ends_ = 0;
    std::vector<Label> labels_;
    ByteBuffer names_;
    // Label stars whose lines were not yet all there, in buffer order.
    std::vector<Waiting> waiting_;
};
