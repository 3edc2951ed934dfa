// The byte buffer: the two writing passes, reads that never pass the loaded
// data, and the snapshot kept aside.

#include "SaveBytes.h"

#include "save/FileIOBuffer.h"
#include "save/SaveSerializer.h"

#include <gtest/gtest.h>

namespace {

// Both passes make the same calls. With output false, only io_position moves, which measures the
// size. With output true, the bytes are stored.
void writeSample(FileIOBuffer& io, bool output)
{
    io.writeInt(-2, output);
    io.writeChar('\x81', output);
    io.writeStr("ab", output);
    io.writeStr("", output);
    io.writeInt(0x01020304, output);
}

TEST(FileIOBuffer, MeasuresThenWritesLittleEndian)
{
    FileIOBuffer io;
    writeSample(io, false);
    // The sizes are the int (4), the char (1), "ab" with its terminator (3), the empty string's
    // terminator (1) and the last int (4), which is 13.
    EXPECT_EQ(io.io_position, 4u + 1 + 3 + 1 + 4);
    EXPECT_EQ(io.dataLength(), 0u);  // measuring stores nothing
    // The buffer is sized from the measured position, and the position goes back to 0 for the
    // writing pass.
    io.allocFileIOBuf();
    EXPECT_EQ(io.io_position, 0u);
    EXPECT_GE(io.capacity(), 13u);
    writeSample(io, true);
    // Ints are little-endian (-2 becomes fe ff ff ff, 0x01020304 becomes 04 03 02 01), and each
    // string ends in a zero byte.
    EXPECT_EQ(io.bytes(0, io.io_position), std::string("\xfe\xff\xff\xff\x81" "ab\0\0\x04\x03\x02\x01", 13));

    io.io_position = 0;
    EXPECT_EQ(io.readInt(), -2);
    EXPECT_EQ(io.readChar(), '\x81');
    EXPECT_EQ(io.readStr(), "ab");
    EXPECT_EQ(io.readStr(), "");
    EXPECT_EQ(io.readInt(), 0x01020304);
}

TEST(FileIOBuffer, ReadsPastTheLoadedDataYieldZeroAndStay)
{
    FileIOBuffer io;
    io.load(std::string(64, 'z'));  // leaves a larger buffer behind
    // The second load is shorter than the first, so bytes of the first stay beyond it in storage.
    // Reads must stop at the loaded length, not at the capacity.
    io.load(std::string("\x07\x00\x00\x00\x09" "abc", 8));
    EXPECT_EQ(io.readInt(), 7);
    io.io_position = 5;
    EXPECT_EQ(io.readInt(), 0);  // only three bytes left
    // A read that fails does not move the position.
    EXPECT_EQ(io.io_position, 5u);
    EXPECT_EQ(io.readStr(), "abc");  // no terminator: stops at the end of the data, not in the old bytes
    EXPECT_EQ(io.io_position, 8u);
    // At the end of the data, readChar gives 0 and readStr gives an empty string, and neither
    // moves the position.
    EXPECT_EQ(io.readChar(), 0);
    EXPECT_EQ(io.readStr(), "");
    EXPECT_EQ(io.io_position, 8u);
}

TEST(FileIOBuffer, AStringIsWrittenUpToItsFirstZero)
{
    FileIOBuffer io;
    const std::string text("ab\0cd", 5);
    // Only the text before the first zero byte is written: "ab" plus its terminator is 3 bytes,
    // and "cd" is dropped.
    io.writeStr(text, false);
    EXPECT_EQ(io.io_position, 3u);
    io.allocFileIOBuf();
    io.writeStr(text, true);
    io.writeInt(5, true);
    io.io_position = 0;
    EXPECT_EQ(io.readStr(), "ab");
    EXPECT_EQ(io.readInt(), 5);
}

TEST(FileIOBuffer, TheSnapshotSurvivesLaterWrites)
{
    FileIOBuffer io;
    io.writeStr("page start", false);
    io.allocFileIOBuf();
    io.writeStr("page start", true);
    // The snapshot takes the 11 bytes written so far and the position. After the buffer is
    // reallocated and overwritten, restoreSnapshot brings both back.
    io.captureSnapshot();
    io.io_position = 0;
    io.writeStr("a much later and longer state", false);
    io.allocFileIOBuf();
    io.writeStr("a much later and longer state", true);
    io.restoreSnapshot();
    EXPECT_EQ(io.io_position, 11u);
    EXPECT_EQ(io.bytes(0, io.io_position), std::string("page start\0", 11));
}

TEST(SaveSerializer, ReadsStrictlyAndStopsAtTheFirstFailure)
{
    FileIOBuffer io;
    // The layout is 5 (4 bytes), "ok" with its terminator (3 bytes) and 9 (1 byte), which is 8
    // bytes. Two raw bytes follow, too few for an int.
    io.load(Bytes().i32(5).str("ok").u8(9).raw("\x01\x02").data());
    SaveSerializer s(io, SaveSerializer::Mode::READ);
    int32_t a = 0, b = 42, c = 43;
    CBString text;
    uint8_t byte = 0;
    s.syncInt(a);
    s.syncStr(text);
    s.syncByte(byte);
    // The section name and index given here appear in the failure message.
    s.enter("sample", 3);
    s.syncInt(b);  // two bytes left: fails
    s.syncInt(c);  // after a failure nothing is read
    EXPECT_EQ(a, 5);
    EXPECT_EQ(text, "ok");
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(c, 43);
    EXPECT_TRUE(s.failed());
    // The reported byte is 8, where the failed read began, and the position stays there.
    EXPECT_EQ(s.failure(), "the file ends in sample 3 (byte 8)");
    EXPECT_EQ(s.position(), 8u);
}

TEST(SaveSerializer, CoordinatesAreScaledBothWays)
{
    // With this ratio, screen 400 is stored as 300 and read back as 400.
    const ScreenRatio ratio{4, 3};
    FileIOBuffer io;
    int32_t screen = 400;
    // The same buffer goes through a measuring pass and a writing pass, with allocFileIOBuf
    // between them, as every writer does.
    for (SaveSerializer::Mode mode : {SaveSerializer::Mode::MEASURE, SaveSerializer::Mode::WRITE}) {
        SaveSerializer s(io, mode, ratio);
        s.syncCoord(screen);
        if (mode == SaveSerializer::Mode::MEASURE) io.allocFileIOBuf();
    }
    EXPECT_EQ(io.bytes(0, 4), Bytes().i32(300).data());
    io.io_position = 0;
    SaveSerializer reader(io, SaveSerializer::Mode::READ, ratio);
    int32_t back = 0;
    reader.syncCoord(back);
    EXPECT_EQ(back, 400);
    EXPECT_EQ(ScreenRatio({0, 0}).toScreen(-9), -9);  // a zero ratio counts as 1
    EXPECT_EQ(ScreenRatio({1 << 20, 1}).toScript(1 << 30), 1 << 10);  // no overflow in between
}

}  // namespace
