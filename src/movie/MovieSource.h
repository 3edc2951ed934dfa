#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/StringUtil.h"

class BaseReader;

namespace movie {

// Random-access bytes of one movie. Read by the decoding thread only, once
// the player owns it.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to `size` bytes into buf; the count read, 0 at the end, -1 on a
    // read error.
    virtual int read(uint8_t* buf, int size) = 0;
    // Moves to `offset` bytes from the start; false when that is not a
    // position inside the stream (the position is then unchanged).
    virtual bool seek(int64_t offset) = 0;
    virtual int64_t position() const = 0;
    virtual int64_t size() const = 0;
};

// What a movie is played from: a loose file, streamed from disk and never
// read whole, or bytes already in memory (an archive member).
class MovieSource {
public:
    MovieSource() = default;
    // Takes over an open file; null makes an empty source.
    static MovieSource fromFile(FILE* fp, const CBString& name);
    // Opens a path on disk (no search); an empty source when it does not open.
    static MovieSource fromPath(const CBString& path);
    static MovieSource fromBytes(std::vector<uint8_t> bytes, const CBString& name);

    bool empty() const { return !stream_; }
    // True for a file on disk, read as the movie plays.
    bool fromDisk() const { return from_disk_; }
    const CBString& name() const { return name_; }
    // Hands the bytes over; the source is empty afterwards.
    std::unique_ptr<ByteStream> takeStream() { return std::move(stream_); }

private:
    std::unique_ptr<ByteStream> stream_;
    CBString name_;
    bool from_disk_ = false;
};

// The movie `name` found as every game file is: a loose file in the search
// directories wins and is streamed from disk; otherwise the member is read
// whole through the reader, bounded by the length the reader gives for it.
// A missing file, or a name that leads outside the game's folders, gives an
// empty source and error = the one line to print (without its line feed).
MovieSource findMovie(BaseReader& reader, const CBString& name, CBString& error);

}  // namespace movie
