/*
 * Moves single fields between a FileIOBuffer and the caller's variables in either direction, so
 * one sync function serves both saving and loading. The MEASURE and WRITE modes write, and READ
 * reads. Every sync call does nothing once a failure is recorded, and only the first error and
 * message are kept. Reads check the bytes left before touching the buffer. Coordinates are
 * converted between screen and script units through ScreenRatio. The skip calls write a fixed
 * value, and when fixed fields are checked they fail on reading any other value.
 */
#include "save/SaveSerializer.h"

#include <cstring>

namespace {

int64_t nonZero(int ratio) { return ratio != 0 ? ratio : 1; }

int32_t scale(int32_t value, int multiplier, int divisor)
{
    // The product is taken in 64 bits and a zero ratio counts as 1. Example: with ratio1 2 and
    // ratio2 1, toScreen(100) is 200 and toScript(200) is 100; odd results truncate toward zero.
    return static_cast<int32_t>(static_cast<uint32_t>(int64_t(value) * nonZero(multiplier) / nonZero(divisor)));
}

}  // namespace

int32_t ScreenRatio::toScreen(int32_t script_value) const
{
    return scale(script_value, ratio1, ratio2);
}

int32_t ScreenRatio::toScript(int32_t screen_value) const
{
    return scale(screen_value, ratio2, ratio1);
}

SaveSerializer::SaveSerializer(FileIOBuffer& io, Mode mode, ScreenRatio ratio) : io_(io), mode_(mode), ratio_(ratio) {}

size_t SaveSerializer::remaining() const
{
    // This returns zero, not a wrapped count, when io_position is at or past the end of the data.
    return io_.io_position < io_.dataLength() ? io_.dataLength() - io_.io_position : 0;
}

void SaveSerializer::enter(const char* record, int index)
{
    record_ = record;
    record_index_ = index;
}

void SaveSerializer::fail(SaveError error, const char* what)
{
    // The message names the record and index set by the last enter(), with the byte position at
    // the time of the failure.
    if (failed()) return;
    error_ = error;
    failure_ = record_index_ >= 0 ? formatString("%s in %s %d (byte %zu)", what, record_, record_index_, position())
                                  : formatString("%s in %s (byte %zu)", what, record_, position());
}

bool SaveSerializer::canRead(size_t count)
{
    if (failed()) return false;
    if (remaining() >= count) return true;
    fail(SaveError::DAMAGED, "the file ends");
    return false;
}

void SaveSerializer::syncInt(int32_t& value)
{
    if (failed()) return;
    if (isSaving()) {
        // The second argument is true only in the WRITE pass. writeSaveFile reads io_position
        // after the MEASURE pass as the size to allocate.
        io_.writeInt(value, mode_ == Mode::WRITE);
    } else if (canRead(4)) {
        value = io_.readInt();
    }
}

void SaveSerializer::syncByte(uint8_t& value)
{
    if (failed()) return;
    if (isSaving()) {
        io_.writeChar(static_cast<char>(value), mode_ == Mode::WRITE);
    } else if (canRead(1)) {
        value = static_cast<uint8_t>(io_.readChar());
    }
}

void SaveSerializer::syncStr(CBString& value)
{
    if (failed()) return;
    if (isSaving()) {
        // The same cap as on reading, so that every file written loads again.
        if (FileIOBuffer::storedLength(value) > MAX_SAVE_STRING_BYTES + 1) {
            fail(SaveError::TOO_LARGE, "a string is too long");
            return;
        }
        io_.writeStr(value, mode_ == Mode::WRITE);
        return;
    }
    // A string that is read needs its zero byte within MAX_SAVE_STRING_BYTES + 1 bytes, or within
    // what is left if that is less. The message tells which of the two limits was hit.
    const size_t window = remaining() < MAX_SAVE_STRING_BYTES + 1 ? remaining() : MAX_SAVE_STRING_BYTES + 1;
    if (window == 0 || !std::memchr(io_.data() + io_.io_position, 0, window)) {
        fail(SaveError::DAMAGED, window == remaining() ? "a string runs past the end of the file" : "a string is too long");
        return;
    }
    value = io_.readStr();
}

void SaveSerializer::syncCoord(int32_t& value)
{
    if (isSaving()) {
        int32_t script_value = ratio_.toScript(value);
        syncInt(script_value);
        return;
    }
    int32_t script_value = 0;
    syncInt(script_value);
    if (!failed()) value = ratio_.toScreen(script_value);
}

void SaveSerializer::skipInt(int32_t written_value)
{
    int32_t value = written_value;
    syncInt(value);
    if (check_fixed_ && isLoading() && value != written_value)
        fail(SaveError::DAMAGED, "a fixed field holds another value");
}

void SaveSerializer::skipByte(uint8_t written_value)
{
    uint8_t value = written_value;
    syncByte(value);
    if (check_fixed_ && isLoading() && value != written_value)
        fail(SaveError::DAMAGED, "a fixed field holds another value");
}

void SaveSerializer::skipStr()
{
    CBString ignored;
    syncStr(ignored);
}
