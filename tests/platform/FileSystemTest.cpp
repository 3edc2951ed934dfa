/*
 * Tests the platform file layer against real files in a temporary folder: path resolution that
 * ignores letter case, folder listing, opening files for reading and writing, the user data folder
 * taken from environment variables, folder creation, capped whole-file reads and atomic writes.
 * Each test makes its own TempDir, so no files carry over between tests. The relative-path test
 * changes the working folder only while its ScopedWorkingDir lives. The FIFO test runs its opens
 * inside finishesWithoutAWriter, whose result tells whether they finished while nothing wrote to
 * the FIFO.
 */
#include "platform/FileSystem.h"

#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

TEST(ResolvePath, FindsFilesWhateverTheLetterCase)
{
    TempDir dir;
    dir.write("CG/Bg01.PNG", "x");
    // Backslashes become slashes, and each component is matched on disk without regard to case.
    // The result carries the on-disk spelling "CG/Bg01.PNG" after the folder prefix, whichever
    // spelling was asked for.
    EXPECT_EQ(platform::resolvePath(dir.path() + "cg\\bg01.png"), dir.path() + "CG/Bg01.PNG");
    EXPECT_EQ(platform::resolvePath(dir.path() + "cg/BG01.png"), dir.path() + "CG/Bg01.PNG");
    EXPECT_EQ(platform::resolvePath(dir.path() + "CG/Bg01.PNG"), dir.path() + "CG/Bg01.PNG");
}

TEST(ResolvePath, RelativeNamesAndMissingFiles)
{
    TempDir dir;
    dir.write("Data/File.txt", "x");
    ScopedWorkingDir cwd(dir.path());
    // A relative name is resolved against the working folder and comes back relative, with no "./"
    // added.
    EXPECT_EQ(platform::resolvePath("data\\file.TXT"), "Data/File.txt");
    // A leading "./" is kept as given, and only the components after it are re-cased.
    EXPECT_EQ(platform::resolvePath("./DATA/file.txt"), "./Data/File.txt");
    // When the file is missing, only the slashes change. Even the existing folder keeps the
    // asked-for "data" rather than the on-disk "Data".
    EXPECT_EQ(platform::resolvePath("data\\missing.txt"), "data/missing.txt");
}

TEST(FolderEntries, ListsTheFolderFoundWhateverTheLetterCase)
{
    TempDir dir;
    dir.write("Data/One.TXT", "x");
    dir.write("Data/two", "x");
    dir.write("Data/Sub/three", "x");
    // "data" finds the folder "Data". The entries are bare names, and they include the subfolder
    // "Sub" but not its contents. Their order is not fixed, so they are sorted before comparing.
    std::vector<std::string> names = platform::folderEntries(dir.path() + "data");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One.TXT", "Sub", "two"}));
    // A missing folder gives an empty list, not a failure.
    EXPECT_TRUE(platform::folderEntries(dir.path() + "missing").empty());
}

TEST(OpenFile, ReadsAnyCaseAndWritesIntoExistingFolder)
{
    TempDir dir;
    dir.write("Save/Old.DAT", "old");
    FILE* in = platform::openFile(dir.path() + "save/old.dat", "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);

    // When writing, the folder part "SAVE\\" is matched to the existing "Save/". The new file is
    // created under the given spelling "new.dat".
    FILE* out = platform::openFile(dir.path() + "SAVE\\new.dat", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    std::fclose(out);
    EXPECT_EQ(dir.read("Save/new.dat"), "new");

    // An existing file named in another case is the one that gets truncated and rewritten.
    out = platform::openFile(dir.path() + "save/OLD.dat", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("replaced", out);
    std::fclose(out);
    EXPECT_EQ(dir.read("Save/Old.DAT"), "replaced");
}

TEST(OpenFile, ReadingRefusesFoldersFifosAndDevicesWithoutWaiting)
{
    TempDir dir;
    // A FIFO named like a game archive. Opening it for reading would wait for a writer.
    makeFifo(dir.file("arc.sar"));
    // A folder named like a movie file must not be taken for one.
    dir.makeDir("movie.mpg");
    dir.write("registry.txt", "[s]\n");
    // Every open below must return nullptr. If any blocked on the FIFO, the result is false.
    const bool finished = finishesWithoutAWriter({dir.file("arc.sar")}, [&] {
        // Any letter case, as for game files.
        for (const char* name : {"arc.sar", "ARC.SAR", "movie.mpg"}) {
            for (const char* mode : {"r", "rb"}) {
                FILE* file = platform::openFile(dir.file(name), mode);
                EXPECT_EQ(file, nullptr) << name << " " << mode;
                if (file) std::fclose(file);
            }
        }
        // /dev/zero is a device whose reads never end, so reading it is refused as well.
        FILE* device = platform::openFile("/dev/zero", "rb");
        EXPECT_EQ(device, nullptr) << "a device streams without end";
        if (device) std::fclose(device);
    });
    EXPECT_TRUE(finished) << "a FIFO was opened for reading";
    // A regular file still opens under another case, so the refusals above depend on the file
    // type, not the name.
    FILE* regular = platform::openFile(dir.file("REGISTRY.TXT"), "r");
    ASSERT_NE(regular, nullptr);
    char line[8] = {};
    EXPECT_NE(std::fgets(line, sizeof line, regular), nullptr);
    EXPECT_STREQ(line, "[s]\n");
    std::fclose(regular);
}

TEST(UserDataFolder, FollowsXdgDataHome)
{
    // The old value is saved because setenv changes the whole process. The value is restored at
    // the end so later tests see it.
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(platform::userDataFolder(), "/data/home/tavrel");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as XDG asks
    // With no usable XDG_DATA_HOME, the folder falls back to $HOME/.local/share with "tavrel"
    // appended.
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(platform::userDataFolder(), "/home/player/.local/share/tavrel");
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(MakeDirectories, CreatesParents)
{
    TempDir dir;
    // A trailing slash is accepted, and all three missing levels are created in one call.
    EXPECT_TRUE(platform::makeDirectories(dir.path() + "a/b/c/"));
    EXPECT_TRUE(platform::isDirectory(dir.path() + "a/b/c"));
    // Asking again for a folder that already exists still reports success.
    EXPECT_TRUE(platform::makeDirectories(dir.path() + "a/b/c"));
}

TEST(ReadRegularFile, ReadsOnlyWholeRegularFilesWithinTheCap)
{
    TempDir dir;
    // The embedded NUL shows that the read is byte-exact and does not stop at a zero byte.
    dir.write("data.bin", std::string("ab\0cd", 5));
    dir.makeDir("folder");
    // The "stale" contents must be replaced, not appended to.
    std::string bytes = "stale";
    // The cap is inclusive: a 5-byte file with a cap of 5 is read whole.
    EXPECT_EQ(platform::readRegularFile(dir.file("data.bin"), bytes, 5), platform::ReadStatus::OK);
    EXPECT_EQ(bytes, std::string("ab\0cd", 5));
    // One byte over the cap gives TOO_LARGE and empties the output, so no partial contents remain.
    EXPECT_EQ(platform::readRegularFile(dir.file("data.bin"), bytes, 4), platform::ReadStatus::TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    // A folder, a missing file and a device all give CANNOT_OPEN.
    EXPECT_EQ(platform::readRegularFile(dir.file("folder"), bytes, 100), platform::ReadStatus::CANNOT_OPEN);
    EXPECT_EQ(platform::readRegularFile(dir.file("missing"), bytes, 100), platform::ReadStatus::CANNOT_OPEN);
    EXPECT_EQ(platform::readRegularFile("/dev/zero", bytes, 100), platform::ReadStatus::CANNOT_OPEN);
}

TEST(WriteFileAtomically, TellsWhyItFailedAndKeepsTheOldFile)
{
    TempDir dir;
    dir.write("save.dat", "old");
    EXPECT_EQ(platform::writeFileAtomicallyStatus(dir.file("save.dat"), "new"), platform::WriteStatus::OK);
    EXPECT_EQ(dir.read("save.dat"), "new");
    // When the parent folder is missing, the result is CANNOT_CREATE. The check below shows the
    // earlier save.dat was not touched.
    EXPECT_EQ(platform::writeFileAtomicallyStatus(dir.file("no/such/save.dat"), "x"),
              platform::WriteStatus::CANNOT_CREATE);
    EXPECT_EQ(dir.read("save.dat"), "new");
}

}  // namespace
