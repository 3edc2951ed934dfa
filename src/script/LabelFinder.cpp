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

uint64_t mix(uint64_t hash, uint64_t word) { return (hash ^ word) * 0x9E3779B97F4A7C15ull; }

}  // namespace

// Eight bytes at a time: a byte at a time, the chain of multiplications
// took longer than all the rest of indexing a label.
uint64_t labelNameHash(const char* name, size_t length)
{
    uint64_t hash = mix(0xCBF29CE484222325ull, length);
    size_t i = 0;
    for (; length - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, name + i, 8);
        hash = mix(hash, word);
        hash ^= hash >> 29;
    }
    if (i < length) {
        uint64_t word = 0;
        std::memcpy(&word, name + i, length - i);
        hash = mix(hash, word);
    }
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    return hash ^ (hash >> 32);
}

bool LabelFinder::readLabel(const char* buffer, size_t limit, size_t star, int64_t line)
{
    size_t p = star + 1;
    const auto skipBlanks = [&] {
        while (p < limit && isBlankByte(buffer[p])) ++p;
        return p < limit;
    };
    if (!skipBlanks()) return false;
    const size_t name = p;
    while (p < limit && nameByte(buffer[p])) ++p;
    if (p == limit) return false;
    const size_t name_end = p;
    if (!skipBlanks()) return false;
    if (buffer[p] == ',') {
        ++p;
        if (!skipBlanks()) return false;
    }
    const bool own_line = buffer[p] != '\n';
    if (!own_line) {
        ++p;
        if (!skipBlanks()) return false;
    }

    const size_t length = name_end - name;
    const size_t stored = names_.size();
    names_.resize(stored + length + 1);
    char* lower = names_.data() + stored;
    for (size_t i = 0; i < length; ++i) lower[i] = nameByte(buffer[name + i]);
    lower[length] = '\0';
    labels_.push_back({static_cast<uint32_t>(star), static_cast<uint32_t>(p), static_cast<int32_t>(line), own_line,
                       static_cast<uint32_t>(stored), static_cast<uint32_t>(length), labelNameHash(lower, length)});
    return true;
}

void LabelFinder::labelStar(const char* buffer, size_t limit, size_t star, int64_t line)
{
    if (!startsLine(buffer, star)) return;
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
        const byte_scan::Masks2 masks =
            byte_scan::matchMasks64(reinterpret_cast<const unsigned char*>(buffer + at), '*', '\n');
        for (uint64_t stars = masks.first; stars != 0; stars &= stars - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(stars));
            const uint64_t before = masks.second & ((uint64_t(1) << bit) - 1);
            labelStar(buffer, end, at + bit, line_ends_ + byte_scan::popcount64(before));
        }
        line_ends_ += byte_scan::popcount64(masks.second);
    }
    scanned_ = at;
}

void LabelFinder::scanAll(const char* buffer, size_t end)
{
    scan(buffer, end);
    for (; scanned_ < end; ++scanned_) {
        if (buffer[scanned_] == '*') labelStar(buffer, end, scanned_, line_ends_);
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
