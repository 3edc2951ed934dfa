#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ResolvePath, FindsFilesWhateverTheLetterCase)
{
    TempDir dir;
    dir.write("CG/Bg01.PNG", "x");
    EXPECT_EQ(platform::resolvePath(dir.path() + "cg\\bg01.png"), dir.path() + "CG/Bg01.PNG");
    EXPECT_EQ(platform::resolvePath(dir.path() + "cg/BG01.png"), dir.path() + "CG/Bg01.PNG");
    EXPECT_EQ(platform::resolvePath(dir.path() + "CG/Bg01.PNG"), dir.path() + "CG/Bg01.PNG");
}

TEST(ResolvePath, RelativeNamesAndMissingFiles)
{
    TempDir dir;
    dir.write("Data/File.txt", "x");
    ScopedWorkingDir cwd(dir.path());
    EXPECT_EQ(platform::resolvePath("data\\file.TXT"), "Data/File.txt");
    EXPECT_EQ(platform::resolvePath("./DATA/file.txt"), "./Data/File.txt");
    EXPECT_EQ(platform::resolvePath("data\\missing.txt"), "data/missing.txt");
}

TEST(OpenFile, ReadsAnyCaseAndWritesIntoExistingFolder)
{
    TempDir dir;
    dir.write("Save/Old.DAT", "old");
    FILE* in = platform::openFile(dir.path() + "save/old.dat", "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);

    FILE* out = platform::openFile(dir.path() + "SAVE\\new.dat", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    std::fclose(out);
    EXPECT_EQ(dir.read("Save/new.dat"), "new");

    out = platform::openFile(dir.path() + "save/OLD.dat", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("replaced", out);
    std::fclose(out);
    EXPECT_EQ(dir.read("Save/Old.DAT"), "replaced");
}

TEST(UserDataFolder, FollowsXdgDataHome)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(platform::userDataFolder(), "/data/home/tavrel");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as XDG asks
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(platform::userDataFolder(), "/home/player/.local/share/tavrel");
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(MakeDirectories, CreatesParents)
{
    TempDir dir;
    EXPECT_TRUE(platform::makeDirectories(dir.path() + "a/b/c/"));
    EXPECT_TRUE(platform::isDirectory(dir.path() + "a/b/c"));
    EXPECT_TRUE(platform::makeDirectories(dir.path() + "a/b/c"));
}

}  // namespace
