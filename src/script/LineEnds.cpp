#include "script/LineEnds.h"

#include "script/ByteScan.h"

#include <algorithm>
#include <cstring>

namespace {

// A run is copied in blocks of this size, written whole even when fewer of
// their bytes count: the output keeps this much room past its end.
constexpr size_t RUN_BYTES = 64;

inline unsigned lowestBit(uint64_t mask) { return static_cast<unsigned>(__builtin_ctzll(mask)); }

}  // namespace

LineEndNormaliser::LineEndNormaliser(std::vector<char>& out, bool strip_bom)
    : out_(out), file_start_(out.size()), strip_bom_(strip_bom)
{
}

void LineEndNormaliser::append(const unsigned char* bytes, size_t count)
{
    // A byte-order mark completed by this piece can take back the last two
    // bytes of the one before (and an LF among them): count those again.
    const size_t start = out_.size();
    const size_t recount_from = start - std::min<size_t>(2, start - file_start_);
    const auto lfs = [this](size_t from, size_t to) {
        return byte_scan::countByte(reinterpret_cast<const unsigned char*>(out_.data()) + from, to - from, '\n');
    };
    line_ends_ -= lfs(recount_from, start);
    // Each byte stores at most one, plus one LF for a CR pending from the
    // piece before, plus the room a block copy writes past its end.
    out_.resize(start + count + 1 + RUN_BYTES);
    char* end = normalise(bytes, count, out_.data() + start);
    out_.resize(static_cast<size_t>(end - out_.data()));
    line_ends_ += lfs(recount_from, out_.size());
}

void LineEndNormaliser::finish()
{
    if (!pending_cr_) return;
    out_.push_back('\n');
    ++line_ends_;
    pending_cr_ = false;
}

char* LineEndNormaliser::normalise(const unsigned char* src, size_t count, char* w)
{
    size_t i = 0;
    while (i < count) {
        // A run needs one byte after it to tell a CR LF from a lone CR.
        if (!pending_cr_ && bom_state_ == 0 && count - i > RUN_BYTES) {
            const size_t copied = copyRun(src + i, w);
            i += copied;
            if (copied == RUN_BYTES) continue;
        }
        step(src[i++], w);
    }
    return w;
}

size_t LineEndNormaliser::copyRun(const unsigned char* src, char*& w) const
{
    const byte_scan::Masks3 masks = byte_scan::matchMasks64(src, '\r', '\n', 0xEF);
    const uint64_t crs = masks.first;
    uint64_t stops = strip_bom_ ? masks.third : 0;
    if ((crs | stops) == 0) {
        std::memcpy(w, src, RUN_BYTES);
        w += RUN_BYTES;
        return RUN_BYTES;
    }
    // Bit i set where an LF follows byte i: the run's own LFs one place
    // down, and the byte after the run (there: a run leaves one behind).
    const uint64_t before_lf = (masks.second >> 1) | (uint64_t(src[RUN_BYTES] == '\n') << (RUN_BYTES - 1));
    stops |= crs & ~before_lf;
    const size_t limit = stops ? lowestBit(stops) : RUN_BYTES;
    uint64_t drops = crs & before_lf;
    if (limit < RUN_BYTES) drops &= (uint64_t(1) << limit) - 1;
    size_t from = 0;
    for (; drops != 0; drops &= drops - 1) {
        const size_t cr = lowestBit(drops);
        std::memcpy(w, src + from, RUN_BYTES);
        w += cr - from;
        from = cr + 1;
    }
    std::memcpy(w, src + from, RUN_BYTES);
    w += limit - from;
    return limit;
}

void LineEndNormaliser::step(unsigned char byte, char*& w)
{
    if (byte == '\r') {
        if (pending_cr_) *w++ = '\n';
        pending_cr_ = true;
        return;
    }
    if (pending_cr_ && byte != '\n') *w++ = '\n';
    pending_cr_ = false;
    *w++ = static_cast<char>(byte);
    if (strip_bom_ && feedBom(byte)) w -= 3;
}

// Follows the stored bytes and reports when the last three of them that
// came from the file are a byte-order mark.
bool LineEndNormaliser::feedBom(unsigned char byte)
{
    if (byte == 0xef) {
        bom_state_ = 1;
    } else if (byte == 0xbb && bom_state_ == 1) {
        bom_state_ = 2;
    } else if (byte == 0xbf && bom_state_ == 2) {
        bom_state_ = 0;
        return true;
    } else {
        bom_state_ = 0;
    }
    return false;
}
