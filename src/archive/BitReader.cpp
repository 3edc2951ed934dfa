/*
 * Supplies bytes to the bit reader from a length-capped file stream or from a memory span. It also
 * refills the reader's block buffer, mapping each byte through the key table unless that table
 * matches the identity table byte for byte.
 */
#include "archive/BitReader.h"

#include <algorithm>
#include <cstring>

size_t FileInput::read(unsigned char* dst, size_t size)
{
    // Caps the request by what is left of the limit, so reads stop at the member's end even when
    // the file goes on.
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, remaining_));
    if (wanted == 0) return 0;
    size_t got = std::fread(dst, 1, wanted, fp_);
    remaining_ -= got;
    return got;
}

size_t MemoryInput::read(unsigned char* dst, size_t size)
{
    size_t count = std::min(size, size_ - position_);
    if (count > 0) std::memcpy(dst, data_ + position_, count);
    position_ += count;
    return count;
}

bool BitReader::readBlock(ByteInput& in)
{
    fill_ = in.read(buffer_, BUFFER_SIZE);
    position_ = 0;
    // Most archives have no key: the identity table is skipped, whoever's
    // copy of it this is.
    if (std::memcmp(key_table_, identityKeyTable(), 256) != 0)
        for (size_t i = 0; i < fill_; ++i) buffer_[i] = key_table_[buffer_[i]];
    return fill_ > 0;
}

const unsigned char* identityKeyTable()
{
    // Filled once, on first use, as a function-local static.
    static const struct Table {
        unsigned char bytes[256];
        Table()
        {
            for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
        }
    } table;
    return table.bytes;
}
