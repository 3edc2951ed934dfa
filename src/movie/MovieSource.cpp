/*
 * Wraps a movie's bytes as a ByteStream, either an open file read on demand or a vector held in
 * memory, and builds MovieSource values around them. findMovie picks between the two: for a name
 * that stays inside the game folders it first asks a DirectReader for an uncompressed file handle
 * to stream, and otherwise reads the whole member through the reader into memory. The source owns
 * its stream until takeStream hands it on.
 */
#include "movie/MovieSource.h"

#include <algorithm>
#include <sys/stat.h>

#include "archive/DirectReader.h"
#include "archive/GameFiles.h"
#include "platform/FileSystem.h"

namespace movie {
namespace {

class FileStream : public ByteStream {
public:
    explicit FileStream(FILE* fp) : fp_(fp)
    {
        struct stat info;
        // Only a regular file gets a size; for anything else size_ stays 0, so seek then accepts
        // only offset 0.
        if (::fstat(::fileno(fp), &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
        // Reading starts at byte 0 wherever the caller left the file, which keeps position_ at 0
        // in step.
        std::rewind(fp_);
    }
    ~FileStream() override { std::fclose(fp_); }

    int read(uint8_t* buf, int size) override
    {
        if (size <= 0) return 0;
        const size_t count = std::fread(buf, 1, static_cast<size_t>(size), fp_);
        // End of file gives 0 and a short read gives its count; only zero bytes with the error
        // flag set gives -1.
        if (count == 0 && std::ferror(fp_)) return -1;
        position_ += static_cast<int64_t>(count);
        return static_cast<int>(count);
    }
    bool seek(int64_t offset) override
    {
        // An offset equal to the size is allowed: the stream sits at its end and the next read
        // returns 0.
        if (offset < 0 || offset > size_) return false;
        // Clears the end-of-file and error flags so reads after the seek are not cut short by an
        // earlier end.
        std::clearerr(fp_);
        if (fseeko(fp_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        position_ = offset;
        return true;
    }
    int64_t position() const override { return position_; }
    int64_t size() const override { return size_; }

private:
    FILE* fp_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

class MemoryStream : public ByteStream {
public:
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int read(uint8_t* buf, int size) override
    {
        if (size <= 0) return 0;
        // Cannot wrap below zero: seek rejects offsets past the end and read advances by at most
        // what is left.
        const size_t left = bytes_.size() - position_;
        const size_t count = std::min(left, static_cast<size_t>(size));
        std::copy_n(bytes_.data() + position_, count, buf);
        position_ += count;
        return static_cast<int>(count);
    }
    bool seek(int64_t offset) override
    {
        if (offset < 0 || static_cast<uint64_t>(offset) > bytes_.size()) return false;
        position_ = static_cast<size_t>(offset);
        return true;
    }
    int64_t position() const override { return static_cast<int64_t>(position_); }
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace

MovieSource MovieSource::fromFile(FILE* fp, const CBString& name)
{
    MovieSource source;
    source.name_ = name;
    if (fp) source.stream_ = std::make_unique<FileStream>(fp);
    source.from_disk_ = fp != nullptr;
    return source;
}

MovieSource MovieSource::fromPath(const CBString& path)
{
    return fromFile(platform::openFile(path, "rb"), path);
}

MovieSource MovieSource::fromBytes(std::vector<uint8_t> bytes, const CBString& name)
{
    MovieSource source;
    source.name_ = name;
    source.stream_ = std::make_unique<MemoryStream>(std::move(bytes));
    return source;
}

MovieSource findMovie(BaseReader& reader, const CBString& name, CBString& error)
{
    error.clear();
    const CBString missing = " *** can't find file [" + name + "] ***";
    // A game file never lies outside the game's folders.
    if (!staysInsideGameFolders(name)) {
        error = missing;
        return MovieSource::fromFile(nullptr, name);
    }
    // Every reader is a DirectReader underneath: its loose-file lookup gives
    // an open file that can be streamed. A name registered as compressed
    // goes through the reader, which decodes it.
    if (auto* direct = dynamic_cast<DirectReader*>(&reader)) {
        int compression = BaseReader::COMPRESSION_NONE;
        size_t length = 0;
        // A compressed handle is closed unread and the name falls through to the reader, which
        // decodes it.
        if (FILE* fp = direct->getFileHandle(name, compression, &length)) {
            if (compression == BaseReader::COMPRESSION_NONE) return MovieSource::fromFile(fp, name);
            std::fclose(fp);
        }
    }
    const size_t length = reader.getFileLength(name);
    // A zero length is reported as missing, so an empty member also gives the missing-file line.
    if (length == 0) {
        error = missing;
        return MovieSource::fromFile(nullptr, name);
    }
    std::vector<uint8_t> bytes(length);
    // Shrinks to the count getFile reports, so a shorter read leaves no trailing zero bytes.
    bytes.resize(reader.getFile(name, bytes.data()));
    return MovieSource::fromBytes(std::move(bytes), name);
}

}  // namespace movie
