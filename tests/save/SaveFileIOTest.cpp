// Whole files in the save folder: the trailer, atomic replacement, and the
// read cap.

#include "save/SaveFileIO.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

FileIOBuffer bufferHolding(const std::string& bytes)
{
    FileIOBuffer io;
    for (char c : bytes) io.writeChar(c, false);
    io.allocFileIOBuf();
    for (char c : bytes) io.writeChar(c, true);
    return io;
}

TEST(SaveFileIO, WritesFromTheStartWithTheNameTrailer)
{
    TempDir dir;
    const FileIOBuffer io = bufferHolding("TVLxxbody");
    const CBString name = "Chapter 2";
    const CBString empty;
    EXPECT_EQ(saveFileIOBuf(dir.file("save1.dat"), io, 0, &name), 0);
    EXPECT_EQ(dir.read("save1.dat"), "TVLxxbody\"Chapter 2\"*");
    EXPECT_EQ(saveFileIOBuf(dir.file("save2.dat"), io, 5, &empty), 0);
    EXPECT_EQ(dir.read("save2.dat"), "body\"\"*");
    EXPECT_EQ(saveFileIOBuf(dir.file("envdata"), io), 0);
    EXPECT_EQ(dir.read("envdata"), "TVLxxbody");
}

TEST(SaveFileIO, AFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    dir.write("save1.dat", "old save");
    const FileIOBuffer io = bufferHolding("new save");
    EXPECT_EQ(saveFileIOBuf(dir.file("missing/save1.dat"), io), -1);
    if (::geteuid() != 0) {  // root writes into read-only folders
        ::chmod(dir.path().c_str(), 0555);
        EXPECT_EQ(saveFileIOBuf(dir.file("save1.dat"), io), -1);
        ::chmod(dir.path().c_str(), 0755);
    }
    EXPECT_EQ(dir.read("save1.dat"), "old save");
}

TEST(SaveFileIO, LoadsWholeRegularFilesUpToTheCap)
{
    TempDir dir;
    dir.write("save1.dat", "0123456789");
    dir.makeDir("folder.dat");
    FileIOBuffer io;
    io.load(std::string("kept"));
    EXPECT_EQ(loadFileIOBuf(dir.file("missing.dat"), io), -1);
    EXPECT_EQ(loadFileIOBuf(dir.file("folder.dat"), io), -1);
    EXPECT_EQ(loadFileIOBuf(dir.file("save1.dat"), io, 9), -1);
    EXPECT_EQ(io.bytes(0, io.dataLength()), "kept");  // untouched by the failures
    EXPECT_EQ(loadFileIOBuf(dir.file("save1.dat"), io, 10), 0);
    EXPECT_EQ(io.io_position, 0u);
    EXPECT_EQ(io.bytes(0, io.dataLength()), "0123456789");
}

}  // namespace
