#include "script/LineEnds.h"

#include "script/ByteScan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t PIECE = 16;

inline unsigned lowestBit(uint32_t mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

// 16 bytes from src to w; the compiler makes it one load and one store.
inline void copyPiece(char* w, const unsigned char* src) { std::memcpy(w, src, PIECE); }

}  // namespace

LineEndNormaliser::LineEndNormaliser(ByteBuffer& out, bool strip_bom)
    : out_(out), file_start_(out.size()), strip_bom_(strip_bom)
{
}

void LineEndNormaliser::append(const unsigned char* bytes, size_t count)
{
    const size_t start = out_.size();
    // Each byte stores at most one, plus one LF for a CR pending from the
    // piece before, plus the room the piece copies write past their end.
    out_.reserveMore(count + 1 + WRITE_SLACK);
    char* end = normalise(bytes, count, out_.data() + start);
    out_.setSize(static_cast<size_t>(end - out_.data()));
}

void LineEndNormaliser::finish()
{
    if (!pending_cr_) return;
    out_.push_back('\n');
    pending_cr_ = false;
}

char* LineEndNormaliser::normalise(const unsigned char* src, size_t count, char* w)
{
    size_t i = 0;
    while (i < count) {
        // A piece needs one byte after it to tell a CR LF from a lone CR.
        if (!pending_cr_ && bom_state_ == 0 && count - i > PIECE) {
            i += strip_bom_ ? copyPieces<true>(src + i, count - i, w) : copyPieces<false>(src + i, count - i, w);
            if (i == count) break;
        }
        step(src[i++], w);
    }
    return w;
}

// Each piece is stored whole at w, and when it drops a CR, the bytes after
// the CR once more one place down. Half the pieces of a script with CR LF
// line ends hold one; storing both ways whether or not it does keeps the
// loop free of a branch that would be guessed wrong that often. A piece
// with more to do than one drop goes byte by byte up to its first stop.
// Stores run up to 31 bytes past the bytes that count; later pieces
// overwrite them.
template <bool STRIP_BOM>
size_t LineEndNormaliser::copyPieces(const unsigned char* src, size_t count, char*& out) const
{
    char* w = out;
    const unsigned char* piece = src;
    for (const unsigned char* const last = src + count - PIECE; piece < last; piece += PIECE) {
        const uint32_t crs = byte_scan::matchMask16(piece, '\r');
        // Bit i set where an LF follows byte i (the piece's last byte is
        // followed by the first of the next).
        const uint32_t before_lf = byte_scan::matchMask16(piece + 1, '\n');
        const uint32_t drops = crs & before_lf;
        uint32_t stops = crs & ~before_lf;
        if (STRIP_BOM) stops |= byte_scan::matchMask16(piece, 0xEF);
        if ((stops | (drops & (drops - 1))) != 0) {
            // Up to the first stop, dropping the CRs of CR LF on the way.
            size_t from = 0;
            for (uint32_t special = stops | drops; special != 0; special &= special - 1) {
                const unsigned at = lowestBit(special);
                copyPiece(w, piece + from);
                w += at - from;
                if (!(stops >> at & 1)) {
                    from = at + 1;
                    continue;
                }
                out = w;
                return static_cast<size_t>(piece - src) + at;
            }
            copyPiece(w, piece + from);
            w += PIECE - from;
            continue;
        }
        // 16 where nothing is dropped: the second store then lands where
        // the next piece stores.
        const unsigned cr = lowestBit(drops | (uint32_t(1) << PIECE));
        copyPiece(w, piece);
        copyPiece(w + cr, piece + cr + 1);
        w += PIECE - (drops != 0);
    }
    out = w;
    return static_cast<size_t>(piece - src);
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
