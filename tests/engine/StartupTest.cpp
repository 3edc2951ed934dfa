/*
 * Checks how a game identifier becomes a save folder name, and how the engine's start chooses the
 * screen size, the save folder, the search directories and the key table. saveFolderName is tested
 * on its own with a pluggable character-size function, so the multi-byte cases need no real code
 * page. The Startup fixture writes a script into a temporary directory, points the engine at it
 * and runs init with both output streams captured. Tests that expect a ProgramExit must read the
 * captures themselves, because the throw skips init's own reads. Environment guards put
 * XDG_DATA_HOME and HOME back after each test.
 */
#include "engine/SavePath.h"
#include "common/ProgramExit.h"
#include "engine/TavrelLabel.h"
#include "platform/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Treats every byte as a whole character, so no multi-byte rule can hold a separator back.
int singleBytes(const char*) { return 1; }
// Shift-JIS style: a byte from 0x81 starts a two-byte character.
int leadByteSizes(const char* p) { return static_cast<unsigned char>(*p) >= 0x81 ? 2 : 1; }

// One row of the parameterised test: name becomes the test's suffix, char_size reports how many
// bytes the character at a pointer takes, and folder is the expected result.
struct FolderNameCase {
    const char* name;
    std::string identifier;
    CharSizeFunction char_size;
    std::string folder;
};

class SaveFolderName : public ::testing::TestWithParam<FolderNameCase> {};

TEST_P(SaveFolderName, NeverLeavesTheDataFolder)
{
    EXPECT_EQ(saveFolderName(GetParam().identifier, GetParam().char_size), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFolderName,
    ::testing::Values(FolderNameCase{"Plain", "My Game", singleBytes, "My Game"},
                      FolderNameCase{"Backslashes", "a\\b\\c", singleBytes, "a_b_c"},
                      FolderNameCase{"Slashes", "../../etc", singleBytes, ".._.._etc"},
                      FolderNameCase{"Dot", ".", singleBytes, "_."},
                      FolderNameCase{"DotDot", "..", singleBytes, "_.."},
                      FolderNameCase{"Empty", "", singleBytes, "_"},
                      // 0x95 0x5C is one two-byte character whose second byte is a backslash.
                      FolderNameCase{"TrailByteKept", "\x95\x5C\\x", leadByteSizes, "\x95\x5C_x"},
                      FolderNameCase{"TruncatedCharacter", "a\x95", leadByteSizes, "a\x95"},
                      // A broken lead byte cannot take a slash or a zero byte into its character.
                      FolderNameCase{"SlashAfterLeadByte", "\x95/..\x95/..", leadByteSizes, "\x95_..\x95_.."},
                      FolderNameCase{"ZeroByte", std::string("..\0x", 4), singleBytes, ".._x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFolderNameLength, LongIdentifiersKeepAPrefixAndAHash)
{
    const std::string fits(MAX_SAVE_FOLDER_NAME_BYTES, 'a');
    EXPECT_EQ(saveFolderName(fits, singleBytes), fits);

    // The two identifiers differ only in their last byte, far past the kept prefix, so only the
    // hash can tell their folders apart.
    const std::string long_one = std::string(300, 'a') + "1";
    const std::string long_two = std::string(300, 'a') + "2";
    const CBString one = saveFolderName(long_one, singleBytes);
    EXPECT_EQ(one.size(), MAX_SAVE_FOLDER_NAME_BYTES);
    // 238 prefix bytes, a dash and 16 hexadecimal digits together fill the limit; the wide case
    // below subtracts the same 17-byte tail.
    EXPECT_EQ(one.substr(0, 238), std::string(238, 'a'));
    EXPECT_EQ(one[238], '-');
    EXPECT_EQ(one.find_first_not_of("0123456789abcdef", 239), CBString::npos) << one;
    EXPECT_EQ(saveFolderName(long_one, singleBytes), one) << "the same game must find its folder again";
    EXPECT_NE(saveFolderName(long_two, singleBytes), one);

    // Two-byte characters from an odd offset: the cut falls between
    // characters, never inside one.
    const std::string wide = "x" + std::string(400, '\x95');
    // After the x, every 0x95 is a lead byte, so characters come in pairs. With the 238-byte
    // prefix seen above, the last whole character ends at 237 = 1 + 2 × 118, which can leave the
    // name a byte short of the limit.
    const CBString cut = saveFolderName(wide, leadByteSizes);
    EXPECT_LE(cut.size(), MAX_SAVE_FOLDER_NAME_BYTES);
    const size_t prefix = cut.size() - 17;
    EXPECT_EQ(prefix % 2, 1u) << "the x and whole two-byte characters";
    EXPECT_EQ(cut[prefix], '-');
}

// Saves one environment variable at construction. At destruction it sets the variable back, or
// removes it if it was absent, so a test's setenv cannot reach the next test.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name) : name_(name)
    {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        if (had_) value_ = value;
    }
    ~EnvironmentGuard()
    {
        if (had_) setenv(name_, value_.c_str(), 1); else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string value_;
};

class Startup : public ::testing::Test {
protected:
    // Writes game/0.utf as the header plus a minimal script, then runs init on that folder.
    // Standard output is thrown away and standard error is kept in errors. If init throws, both
    // captures stay open for the caller to close.
    int init(const std::string& header)
    {
        dir.write("game/0.utf", header + "*define\ngame\n*start\nend\n");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        engine.setArchivePath(dir.path() + "game");
        int result = engine.init("");
        ::testing::internal::GetCapturedStdout();
        errors = ::testing::internal::GetCapturedStderr();
        return result;
    }

    // Declared before the engine, so they are destroyed after it and restore the variables only
    // once the engine is gone.
    EnvironmentGuard xdg{"XDG_DATA_HOME"};
    EnvironmentGuard home{"HOME"};
    TempDir dir;
    TavrelLabel engine;
    std::string errors;
};

TEST_F(Startup, HeaderModeSetsScreenSize)
{
    setenv("XDG_DATA_HOME", (dir.path() + "data").c_str(), 1);
    // A ;mode800 first line selects an 800 by 600 screen.
    ASSERT_EQ(init(";mode800\n"), 0);
    EXPECT_EQ(engine.screen_width, 800);
    EXPECT_EQ(engine.screen_height, 600);
}

TEST_F(Startup, SaveFolderUnderDataHomeNamedByIdentifier)
{
    setenv("XDG_DATA_HOME", (dir.path() + "data").c_str(), 1);
    // The backslash becomes an underscore, as in the folder-name cases, and the folder lands in
    // XDG_DATA_HOME/tavrel/.
    engine.setGameIdentifier("Studio\\Title");
    ASSERT_EQ(init(""), 0);
    EXPECT_EQ(engine.options.save_path, dir.path() + "data/tavrel/Studio_Title/");
    EXPECT_TRUE(std::filesystem::is_directory(engine.options.save_path));
    EXPECT_EQ(engine.script_h.save_dir, engine.options.save_path);
}

TEST_F(Startup, WithoutIdentifierTheScriptLengthNamesTheFolder)
{
    setenv("XDG_DATA_HOME", (dir.path() + "data").c_str(), 1);
    // The folder is named Tavrel- followed by 19, which is the 25 bytes written in hexadecimal.
    ASSERT_EQ(init(""), 0);
    // "*define\ngame\n*start\nend\n" is 24 bytes, plus the LF every file gets.
    EXPECT_EQ(engine.options.save_path, dir.path() + "data/tavrel/Tavrel-19/");
}

TEST_F(Startup, UncreatableSaveFolderStopsTheStart)
{
    // A plain file sits where the data folder should be, so creating the save folder under it
    // fails.
    dir.write("not-a-folder", "x");
    setenv("XDG_DATA_HOME", (dir.path() + "not-a-folder").c_str(), 1);
    try {
        init("");
        FAIL() << "expected the start to stop";
    } catch (const ProgramExit& exit) {
        ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit.status, -1);
        EXPECT_NE(err.find("ERROR: can't create the save folder " + dir.path() + "not-a-folder/tavrel/Tavrel-19/: "),
                  std::string::npos)
            << err;
    }
    // The failed start must not leave the save path pointing at the game's own folder.
    EXPECT_TRUE(engine.options.save_path.empty() || engine.options.save_path != dir.path() + "game/");
}

// setSavePath refuses the empty path itself, before any init, so standard error is captured here
// rather than through init.
TEST_F(Startup, EmptySavePathIsRefused)
{
    ::testing::internal::CaptureStderr();
    try {
        engine.setSavePath("");
        FAIL() << "an empty save path was taken";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, -1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: the save folder path is empty\n");
}

TEST_F(Startup, ExplicitSavePathWins)
{
    // Given before init, this path takes the place of the data-home rule; the trailing slash is
    // added by the engine.
    engine.setSavePath(dir.path() + "mine");
    ASSERT_EQ(init(""), 0);
    EXPECT_EQ(engine.options.save_path, dir.path() + "mine/");
}

// No archive path is set, so init searches the working directory and its parent and reports each
// one on standard error.
TEST_F(Startup, DefaultSearchDirectoriesAreHereAndParent)
{
    dir.write("0.utf", "*define\ngame\n*start\n");
    ScopedWorkingDir cwd(dir.path());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(engine.init(""), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().substr(0, 20), "Adding: .\nAdding: ..");
    EXPECT_EQ(engine.archive_path.get_all_paths(), "./;../");
}

TEST_F(Startup, KeyExeUnlocksKeyTableScript)
{
    setenv("XDG_DATA_HOME", (dir.path() + "data").c_str(), 1);
    std::string exe = "MZ";
    // The file starts with MZ and then holds each byte value once; with it, init must find a key
    // table.
    for (int i = 255; i >= 0; --i) exe += static_cast<char>(i);
    dir.write("game/game.exe", exe);
    engine.setKeyEXE("game.exe");
    ASSERT_EQ(init(""), 0);
    EXPECT_TRUE(engine.script_h.hasKeyTable());
}

TEST_F(Startup, KeyExeWithoutKeyTableIsFatal)
{
    // Only MZ and text: createKeyTable finds no table, and the start stops with status -1.
    dir.write("game/bad.exe", "MZ no table here");
    engine.setKeyEXE("bad.exe");
    try {
        init("");
        FAIL() << "expected the program to stop";
    } catch (const ProgramExit& exit) {
        std::string err = ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(exit.status, -1);
        EXPECT_NE(err.find("Error at line 0: createKeyTable: can't find a key table.\n(* line 0)\n"), std::string::npos);
    }
}

}  // namespace
