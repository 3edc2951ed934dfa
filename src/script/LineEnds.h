#pragma once

#include "script/ByteBuffer.h"

#include <algorithm>
#include <cstddef>

// Turns the bytes of one script file into LF-terminated lines as they
// arrive, piece by piece: CR LF and a lone CR become one LF (a CR right
// after a CR is a second line end), and with strip_bom every EF BB BF that
// arrives in a row (CRs aside) takes the last three bytes stored back out.
// Pieces may split a CR LF or a byte-order mark anywhere.
//
// Most bytes are none of these: they are copied 16 at a time, and a CR LF
// inside such a piece drops its CR there; anything else goes through the
// byte-by-byte rules.
class LineEndNormaliser {
public:
    // Appends to `out`, which must outlive the normaliser and take no other
    // bytes until finish().
    LineEndNormaliser(ByteBuffer& out, bool strip_bom);

    void append(const unsigned char* bytes, size_t count);
    // After the last piece: the LF that a final CR still owes.
    void finish();
    // How much of `out` will not change any more: a byte-order mark that
    // later bytes complete can take back the last two bytes of this file
    // stored so far.
    size_t settled() const { return out_.size() - std::min<size_t>(2, out_.size() - file_start_); }

    // How many bytes past `count` append() may read (but not use), so that
    // a caller can give its pieces that much room.
    static constexpr size_t READ_SLACK = 128;
    // How many bytes past what it stores append() may write (and leave
    // unset): room that `out` is given beyond one byte per byte read plus
    // one, so that a buffer reserved for a whole file never moves.
    static constexpr size_t WRITE_SLACK = 32;

private:
    // Stores the normalised bytes at w; returns where storing ended.
    char* normalise(const unsigned char* src, size_t count, char* w);
    // Pieces of 16 bytes from src while more than 16 of the `count` are
    // left: CRs followed by LF dropped, stopping at a lone CR or (with
    // strip_bom) an EF. Returns the bytes consumed; the one there, if any,
    // needs step().
    template <bool STRIP_BOM>
    size_t copyPieces(const unsigned char* src, size_t count, char*& w) const;
    // One byte by the rules.
    void step(unsigned char byte, char*& w);
    bool feedBom(unsigned char byte);

    ByteBuffer& out_;
    const size_t file_start_;
    const bool strip_bom_;
    bool pending_cr_ = false;
    int bom_state_ = 0;  // 1 after EF, 2 after EF BB
};
