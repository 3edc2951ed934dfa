/*
 * Builds the data the archive tests share: bytes from text or bit strings, a repeatable test
 * picture with a BMP written by hand, a key permutation, the standard game files, and archives
 * written through the library writer. standardGameFiles feeds both writeArchive and the tool
 * tests. Its picture pairs encodeSPB output with referenceBmp, so the decoder is checked against a
 * BMP built without it. The key table is a function-local static array, filled on every call and
 * returned by pointer.
 */
#include "ArchiveTestSupport.h"

#include "archive/Encoders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// The byte values of the string, one per char, with no terminator.
Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes bitsToBytes(const std::string& bits)
{
    BitWriter writer;
    for (char c : bits)
        if (c == '0' || c == '1') writer.put(c == '1', 1);
    return writer.finish();
}

Bytes testPicture(unsigned width, unsigned height, unsigned seed)
{
    Bytes pixels(static_cast<size_t>(width) * height * 3);
    // A linear congruential state, advanced once per pixel, gives the same noise for the same
    // seed. Seed 0 starts from 1.
    unsigned state = seed * 2654435761u + 1;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            state = state * 1103515245u + 12345u;
            p[0] = static_cast<unsigned char>(x < width / 3 ? 40 : x * 7 + y);      // a run, then a gradient
            p[1] = static_cast<unsigned char>((x + y) % 5 == 0 ? state >> 24 : 128); // flat with jumps
            p[2] = static_cast<unsigned char>(y * 3 + (state >> 29));               // small noise
        }
    }
    return pixels;
}

static void putLittle(Bytes& out, size_t at, uint32_t value, int size)
{
    // Writes value little-endian into size bytes starting at at; the caller has already sized out.
    for (int i = 0; i < size; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

Bytes referenceBmp(unsigned width, unsigned height, const Bytes& pixels)
{
    // Each row holds 3 bytes per pixel, rounded up to a multiple of 4: width 5 gives 15, which
    // becomes 16.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    // The 54-byte header is a 14-byte file header followed by the 40-byte info header, whose size
    // goes at offset 14.
    size_t total = 54 + stride * height;
    Bytes bmp(total, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLittle(bmp, 2, static_cast<uint32_t>(total), 4);
    putLittle(bmp, 10, 54, 4);
    putLittle(bmp, 14, 40, 4);
    putLittle(bmp, 18, width, 4);
    putLittle(bmp, 22, height, 4);
    // One plane and 24 bits per pixel, then the size of the pixel data, padding included.
    putLittle(bmp, 26, 1, 2);
    putLittle(bmp, 28, 24, 2);
    putLittle(bmp, 34, static_cast<uint32_t>(total - 54), 4);
    // Picture row y goes to file row height-1-y, because BMP rows run bottom-up. Padding bytes
    // keep the zero the vector was filled with.
    for (unsigned y = 0; y < height; ++y)
        std::copy_n(&pixels[static_cast<size_t>(y) * width * 3], static_cast<size_t>(width) * 3,
                    &bmp[54 + (height - 1 - y) * stride]);
    return bmp;
}

const unsigned char* testKeyTable()
{
    static unsigned char table[256];
    // The key for i is 37 × i + 11 mod 256, and because 37 is odd it visits every byte once,
    // making the table a permutation. The tests invert it to scramble data that the key later
    // restores.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>((i * 37 + 11) & 0xff);  // 37 is odd
    return table;
}

std::vector<GameFile> standardGameFiles()
{
    std::vector<GameFile> files;
    files.push_back({"a.txt", toBytes("hello"), toBytes("hello")});
    Bytes binary;
    // Multiply, shift and xor give binary data without an obvious repeat.
    for (int i = 0; i < 5000; ++i) binary.push_back(static_cast<unsigned char>((i * 131) ^ (i >> 3)));
    files.push_back({"Data\\Script.dat", binary, binary});
    Bytes music;
    // A ten-character phrase repeated 300 times, which compresses well.
    for (int i = 0; i < 3000; ++i) music.push_back(static_cast<unsigned char>("ogg music "[i % 10]));
    files.push_back({"bgm\\title.ogg", music, music});
    Bytes pixels = testPicture(5, 3, 7);
    // The only fixture whose two forms differ: stored is the SPB coding of a 5×3 picture, and
    // expected is its BMP.
    files.push_back({"pic.spb", encodeSPB(5, 3, pixels.data()), referenceBmp(5, 3, pixels)});
    return files;
}

void writeArchive(const TempDir& dir, const std::string& name, int archive_type, const std::vector<GameFile>& files,
                  int compression, const unsigned char* key_table)
{
    std::vector<ArchiveMember> members;
    // Every member gets the same compression, whatever its name.
    for (const GameFile& file : files) members.push_back(makeArchiveMember(file.name, file.stored, compression));
    Bytes bytes;
    CBString error;
    // ASSERT_TRUE returns only from this void helper. The caller then fails when the file it
    // expects is missing.
    ASSERT_TRUE(buildArchive(archive_type, members, key_table, bytes, error)) << error;
    dir.write(name, std::string(bytes.begin(), bytes.end()));
}
