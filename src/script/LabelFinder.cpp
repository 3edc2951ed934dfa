#include "script/LabelFinder.h"

#include "script/ByteScan.h"

#include <cassert>
#include <cstring>

namespace {

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

// A label name's bytes (letters, digits, "_") in lower case; 0 for the
// bytes that end a name.
struct NameBytes {
    char lower[256] = {};
    NameBytes()
    {
        for (int c = 0; c < 256; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') lower[c] = static_cast<char>(c);
            if (c >= 'A' && c <= 'Z') lower[c] = static_cast<char>(c - 'A' + 'a');
        }
    }
};
const NameBytes name_bytes;

char nameByte(char c) { return name_bytes.lower[static_cast<unsigned char>(c)]; }

// Whether the "*" at `star` is the first thing on its line but blanks.
bool startsLine(const char* buffer, size_t star)
{
    size_t p = star;
    while (p > 0 && isBlankByte(buffer[p - 1])) --p;
    return p == 0 || buffer[p - 1] == '\n';
}

// labelNameHash, eight bytes at a time: byte by byte, the chain of
// multiplications took longer than all the rest of reading a label.
struct NameHash {
    uint64_t hash = 0xCBF29CE484222325ull;
    void add(uint64_t word)
    {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    // `tail`: the last length % 8 bytes, zero above them.
    uint64_t finish(uint64_t tail, size_t length)
    {
        add(tail);
        add(length);
        hash *= 0xD6E8FEB86659FD93ull;
        return hash ^ (hash >> 32);
    }
};

}  // namespace

uint64_t labelNameHash(const char* name, size_t length)
{
    NameHash hash;
    size_t i = 0;
    for (; length - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, name + i, 8);
        hash.add(word);
    }
    uint64_t tail = 0;
    for (size_t k = 0; i + k < length; ++k) tail |= uint64_t(static_cast<unsigned char>(name[i + k])) << (8 * k);
    return hash.finish(tail, length);
}

namespace {

// The low `count` bytes of a word, for count up to 8.
uint64_t lowBytes(uint64_t word, size_t count) { return count >= 8 ? word : word & ((uint64_t(1) << (8 * count)) - 1); }

}  // namespace

bool LabelFinder::readLabel(const char* buffer, size_t limit, size_t star, int64_t line)
{
    size_t p = star + 1;
    const auto skipBlanks = [&] {
        while (p < limit && isBlankByte(buffer[p])) ++p;
        return p < limit;
    };
    if (!skipBlanks()) return false;
    // The name goes to names_ lower case, eight bytes at a time, followed
    // by a zero byte, and is hashed as it goes; it counts only once the
    // whole line is there.
    const size_t name = p;
    const size_t stored = names_.size();
    NameHash hash;
    uint64_t word = 0;  // the last length % 8 bytes
    unsigned char lower[16];
    const uint32_t name_bytes =
        limit - p > 16 ? byte_scan::nameBytes16(reinterpret_cast<const unsigned char*>(buffer + p), lower) : 0xFFFF;
    if (name_bytes != 0xFFFF) {
        // Most names are shorter than 16 bytes: all of it from one load.
        const size_t length = static_cast<size_t>(__builtin_ctz(~name_bytes));
        uint64_t first, second;
        std::memcpy(&first, lower, 8);
        std::memcpy(&second, lower + 8, 8);
        first = lowBytes(first, length);
        second = length > 8 ? lowBytes(second, length - 8) : 0;
        names_.reserveMore(16);
        std::memcpy(names_.data() + stored, &first, 8);
        std::memcpy(names_.data() + stored + 8, &second, 8);
        if (length >= 8) hash.add(first);
        word = length >= 8 ? second : first;
        p += length;
    } else {
        unsigned shift = 0;
        for (; p < limit; ++p) {
            const char lower_byte = nameByte(buffer[p]);
            if (!lower_byte) break;
            word |= uint64_t(static_cast<unsigned char>(lower_byte)) << shift;
            shift += 8;
            if (shift == 64) {
                names_.reserveMore(8);
                std::memcpy(names_.data() + names_.size(), &word, 8);
                names_.setSize(names_.size() + 8);
                hash.add(word);
                word = 0;
                shift = 0;
            }
        }
        // The tail, with the zero byte that ends the name (eight of them
        // when the name fills its last word).
        names_.reserveMore(8);
        std::memcpy(names_.data() + names_.size(), &word, 8);
        names_.setSize(stored);
    }
    const size_t length = p - name;
    if (p == limit || !skipBlanks()) return false;
    if (buffer[p] == ',') {
        ++p;
        if (!skipBlanks()) return false;
    }
    const bool own_line = buffer[p] != '\n';
    if (!own_line) {
        ++p;
        if (!skipBlanks()) return false;
    }
    names_.setSize(stored + length + 1);
    // Field by field: a record built whole and then copied is stored in
    // small pieces and read back in large ones, which the processor
    // cannot forward.
    Label& label = labels_.emplace_back();
    label.header = static_cast<uint32_t>(star);
    label.start = static_cast<uint32_t>(p);
    label.line = static_cast<int32_t>(line);
    label.statements_on_label_line = own_line;
    label.name = static_cast<uint32_t>(stored);
    label.name_length = static_cast<uint32_t>(length);
    label.hash = hash.finish(word, length);
    return true;
}

void LabelFinder::labelLine(const char* buffer, size_t limit, size_t star, int64_t line)
{
    if (waiting_.empty() && readLabel(buffer, limit, star, line)) return;
    waiting_.push_back({star, line});
}

void LabelFinder::readWaiting(const char* buffer, size_t limit)
{
    size_t done = 0;
    while (done < waiting_.size() && readLabel(buffer, limit, waiting_[done].star, waiting_[done].line)) ++done;
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(done));
}

void LabelFinder::scan(const char* buffer, size_t end)
{
    readWaiting(buffer, end);
    size_t at = scanned_;
    for (; at < end && end - at >= 64; at += 64) {
        const byte_scan::Run64 run(reinterpret_cast<const unsigned char*>(buffer + at));
        if (run.any('*')) {
            for (uint64_t stars = run.mask('*'); stars != 0; stars &= stars - 1) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctzll(stars));
                if (!startsLine(buffer, at + bit)) continue;
                const uint64_t before = run.mask('\n') & ((uint64_t(1) << bit) - 1);
                labelLine(buffer, end, at + bit, line_ends_ + byte_scan::popcount64(before));
            }
        }
        line_ends_ += run.count('\n');
    }
    scanned_ = at;
}

void LabelFinder::scanAll(const char* buffer, size_t end)
{
    scan(buffer, end);
    for (; scanned_ < end; ++scanned_) {
        if (buffer[scanned_] == '*' && startsLine(buffer, scanned_)) labelLine(buffer, end, scanned_, line_ends_);
        line_ends_ += buffer[scanned_] == '\n';
    }
}

void LabelFinder::finish(const char* buffer, size_t end)
{
    scanAll(buffer, end);
    // The zero byte ends every label line still open.
    readWaiting(buffer, end + 1);
    assert(waiting_.empty());
}
