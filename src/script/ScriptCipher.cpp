/*
 * Turns script bytes into plain ones and back, one byte at a time, by mode. Mode 2 keeps a key
 * position that every decoded or encoded byte moves forward, so one cipher object must see a
 * file's bytes in order from its first byte.
 */
#include "script/ScriptCipher.h"

namespace {

// The constants of this engine's scrambled script kinds.
constexpr unsigned char SCRIPT_MASK = 0x5a;
constexpr unsigned char SCRIPT_KEY[5] = {0x71, 0x3c, 0xa5, 0x1e, 0xd2};

}  // namespace

ScriptCipher::ScriptCipher(int encryption_mode, const KeyTable* key_table)
    : mode_(encryption_mode), key_table_(key_table)
{
    if (key_table_)
        for (int i = 0; i < 256; ++i) inverse_table_[(*key_table_)[i]] = static_cast<unsigned char>(i);
}

unsigned char ScriptCipher::nextKeyByte()
{
    unsigned char key = SCRIPT_KEY[key_index_];
    // Wraps after the fifth byte, so file byte n uses key byte n mod 5.
    key_index_ = (key_index_ + 1) % sizeof SCRIPT_KEY;
    return key;
}

unsigned char ScriptCipher::decode(unsigned char byte)
{
    switch (mode_) {
    case 1: return byte ^ SCRIPT_MASK;
    case 2: return byte ^ nextKeyByte();
    case 3: return (*key_table_)[byte] ^ SCRIPT_MASK;
    default: return byte;
    }
}

unsigned char ScriptCipher::encode(unsigned char byte)
{
    switch (mode_) {
    case 1: return byte ^ SCRIPT_MASK;
    case 2: return byte ^ nextKeyByte();
    // Undoes decode's steps in reverse order: the mask comes off first, then the table lookup is
    // reversed.
    case 3: return inverse_table_[byte ^ SCRIPT_MASK];
    default: return byte;
    }
}

void ScriptCipher::decodeBlock(unsigned char* bytes, size_t count)
{
    if (mode_ == 0) return;
    for (size_t i = 0; i < count; ++i) bytes[i] = decode(bytes[i]);
}
