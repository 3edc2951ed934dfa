#pragma once

#include <cstddef>
#include <vector>

// Turns the bytes of one script file into LF-terminated lines as they
// arrive, piece by piece: CR LF and a lone CR become one LF (a CR right
// after a CR is a second line end), and with strip_bom every EF BB BF that
// arrives in a row (CRs aside) takes the last three bytes stored back out.
// Pieces may split a CR LF or a byte-order mark anywhere.
//
// Most bytes are none of these: runs without them are copied 64 bytes at a
// time, and CR LF pairs are dropped to LF inside a run; anything else goes
// through the byte-by-byte rules.
class LineEndNormaliser {
public:
    // Appends to `out`, which must outlive the normaliser and take no other
    // bytes until finish().
    LineEndNormaliser(std::vector<char>& out, bool strip_bom);

    void append(const unsigned char* bytes, size_t count);
    // After the last piece: the LF that a final CR still owes.
    void finish();
    // LF bytes this file has stored in `out` so far.
    size_t lineEnds() const { return line_ends_; }

    // How many bytes past `count` append() may read (but not use), so that
    // a caller can give its pieces that much room.
    static constexpr size_t READ_SLACK = 128;

private:
    // Stores the normalised bytes at w; returns where storing ended.
    char* normalise(const unsigned char* src, size_t count, char* w);
    // Up to 64 bytes from src without a stop: CRs followed by LF dropped,
    // stopping at a lone CR or (with strip_bom) an EF. Returns the bytes
    // consumed; the one there, if fewer than 64, needs step().
    size_t copyRun(const unsigned char* src, char*& w) const;
    // One byte by the rules.
    void step(unsigned char byte, char*& w);
    bool feedBom(unsigned char byte);

    std::vector<char>& out_;
    const size_t file_start_;
    const bool strip_bom_;
    bool pending_cr_ = false;
    int bom_state_ = 0;  // 1 after EF, 2 after EF BB
    size_t line_ends_ = 0;
};
