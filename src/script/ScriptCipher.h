#pragma once

#include <array>
#include <cstddef>

// The byte-level scrambling of the obfuscated script kinds. Mode 0 is plain;
// mode 1 XORs every byte with a one-byte mask; mode 2 XORs with a five-byte
// key that cycles over the whole file; mode 3 substitutes each byte through
// a 256-byte key table (derived from the game's EXE) and then applies the
// mask. `encode` is the inverse of `decode`, for tools and tests.
class ScriptCipher {
public:
    using KeyTable = std::array<unsigned char, 256>;

    // `key_table` is needed for mode 3 only and must outlive the cipher.
    ScriptCipher(int encryption_mode, const KeyTable* key_table);

    unsigned char decode(unsigned char byte);
    void decodeBlock(unsigned char* bytes, size_t count);
    unsigned char encode(unsigned char byte);

private:
    unsigned char nextKeyByte();

    int mode_;
    const KeyTable* key_table_;
    KeyTable inverse_table_{};
    size_t key_index_ = 0;
};
