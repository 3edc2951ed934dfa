#pragma once

#include "archive/ArchiveWriter.h"
#include "archive/BaseReader.h"

#include <string>
#include <vector>

class TempDir;

using Bytes = std::vector<unsigned char>;

Bytes toBytes(const std::string& text);
// "0110 1..." -> bytes, most significant bit first, zero-padded; spaces and
// "|" are ignored so streams can be written field by field.
Bytes bitsToBytes(const std::string& bits);

// A picture with runs, gentle gradients and jumps, so that SPB coding uses
// every group kind. Rows top to bottom, blue-green-red, no padding.
Bytes testPicture(unsigned width, unsigned height, unsigned seed);
// The 24-bit bottom-up BMP file of such a picture, built independently of
// the decoder.
Bytes referenceBmp(unsigned width, unsigned height, const Bytes& pixels);

// A key table that is a permutation (so archives can be written through it).
const unsigned char* testKeyTable();

// One logical game file: the name a script uses and the bytes it expects.
struct GameFile {
    std::string name;        // backslash or slash separated
    Bytes stored;            // the bytes on disk / in the archive before compression
    Bytes expected;          // what getFile must return
};

// The shared fixture set: text, binary with every byte value, a file in a
// subfolder, an SPB picture of odd width.
std::vector<GameFile> standardGameFiles();

// Writes an archive of the files into dir/name with the writer.
void writeArchive(const TempDir& dir, const std::string& name, int archive_type, const std::vector<GameFile>& files,
                  int compression, const unsigned char* key_table = nullptr);
