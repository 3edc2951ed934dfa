// Whole files in the save folder: the trailer, atomic replacement, and the
// read cap.

#include "save/SaveFileIO.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the bytes through writeChar twice, first with false and then with true, around
// allocFileIOBuf. The returned buffer then holds them.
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
    // With offset 0 and a name, the whole buffer is written, followed by the quoted name and '*'.
    EXPECT_EQ(saveFileIOBuf(dir.file("save1.dat"), io, 0, &name), 0);
    EXPECT_EQ(dir.read("save1.dat"), "TVLxxbody\"Chapter 2\"*");
    // Offset 5 skips "TVLxx". An empty name still adds the quotes and the '*'.
    EXPECT_EQ(saveFileIOBuf(dir.file("save2.dat"), io, 5, &empty), 0);
    EXPECT_EQ(dir.read("save2.dat"), "body\"\"*");
    // Without a name pointer, no trailer is added.
    EXPECT_EQ(saveFileIOBuf(dir.file("envdata"), io), 0);
    EXPECT_EQ(dir.read("envdata"), "TVLxxbody");
}

TEST(SaveFileIO, AFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    dir.write("save1.dat", "old save");
    const FileIOBuffer io = bufferHolding("new save");
    // The target folder does not exist, so the write reports -1.
    EXPECT_EQ(saveFileIOBuf(dir.file("missing/save1.dat"), io), -1);
    if (::geteuid() != 0) {  // root writes into read-only folders
        ::chmod(dir.path().c_str(), 0555);
        EXPECT_EQ(saveFileIOBuf(dir.file("save1.dat"), io), -1);
        ::chmod(dir.path().c_str(), 0755);
    }
    // Neither failed write may touch the existing save.
    EXPECT_EQ(dir.read("save1.dat"), "old save");
}

// A disk that fills up mid-write, played by a file size limit in a child
// process: the write reports -2 and the previous save stays whole.
TEST(SaveFileIO, AShortWriteReportsMinusTwoAndKeepsTheOldFile)
{
    TempDir dir;
    dir.write("save1.dat", "old save");
    const FileIOBuffer io = bufferHolding(std::string(64 * 1024, 's'));
    // The size limit is set in a child process so that the test process itself can keep writing
    // files.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, passing the limit makes the write come up short instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 4096 bytes against a 64 KiB buffer. The child exits with the negated
        // result, so -2 arrives as status 2.
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(-saveFileIOBuf(dir.file("save1.dat"), io));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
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
    // A cap of 9 refuses the 10-byte file, while a cap of exactly 10 accepts it.
    EXPECT_EQ(loadFileIOBuf(dir.file("save1.dat"), io, 9), -1);
    // The failed loads leave the buffer's previous contents in place.
    EXPECT_EQ(io.bytes(0, io.dataLength()), "kept");  // untouched by the failures
    EXPECT_EQ(loadFileIOBuf(dir.file("save1.dat"), io, 10), 0);
    // A successful load puts the position back at 0.
    EXPECT_EQ(io.io_position, 0u);
    EXPECT_EQ(io.bytes(0, io.dataLength()), "0123456789");
}

}  // namespace
