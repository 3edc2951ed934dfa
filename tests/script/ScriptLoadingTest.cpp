/*
 * Checks how ScriptHandler::readScript picks, decodes and joins a game's script files from the
 * fixture's temporary folder, judged through the fixture's buffer() view of the result. The cases
 * cover which candidate wins (UTF-8 over code page 932, plain over scrambled), numbered parts with
 * gaps and in any letter case, folding of line ends to single LFs, and removal of byte-order marks
 * from UTF-8 parts only. Scrambled inputs come from the local scramble helper built on
 * ScriptCipher, so decoding is checked against a round trip. The rest covers the messages for
 * missing or unusable files, named scripts, and deriveKeyTable's search of an executable's bytes.
 */
#include "ScriptFixture.h"

#include "archive/GameFiles.h"
#include "common/ProgramExit.h"
#include "script/ScriptCipher.h"
#include "support/SpecialFiles.h"

#include <numeric>

namespace {

using ScriptLoading = ScriptFixture;

// Encodes plain one byte at a time with a ScriptCipher of the given mode, making the file the
// loader must decode back to plain; table matters only for mode 3 and stays null otherwise.
std::string scramble(int mode, const std::string& plain, const ScriptCipher::KeyTable* table = nullptr)
{
    ScriptCipher cipher(mode, table);
    std::string out;
    // Iterating as unsigned char hands encode the values 0..255, including the bytes of a
    // byte-order mark above 0x7F.
    for (unsigned char c : plain) out += static_cast<char>(cipher.encode(c));
    return out;
}

TEST_F(ScriptLoading, Utf8CandidateWinsOverCodePage932)
{
    dir.write("0.txt", "sjis\n");
    dir.write("0.utf", "utf\n");
    ASSERT_EQ(load(), 0);
    // The loader appends one LF after each part, so a part ending in LF shows two in the buffer,
    // "utf\n" becoming "utf\n\n".
    EXPECT_EQ(buffer(), "utf\n\n");
    EXPECT_TRUE(script.isUtf8File());
}

TEST_F(ScriptLoading, PlainCandidateWinsOverScrambled)
{
    // The scrambled mode-1 candidate loses to the plain 00.txt, which also makes the script code
    // page 932 rather than UTF-8.
    dir.write("pscript.dat", scramble(1, "scrambled\n"));
    dir.write("00.txt", "plain\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "plain\n\n");
    EXPECT_FALSE(script.isUtf8File());
}

TEST_F(ScriptLoading, NumberedFilesWithGapsLoadInOrder)
{
    dir.write("0.txt", "zero\n");
    dir.write("1.txt", "one\n");
    // With 1.txt present, 01.txt is never read; the missing part 2 is a gap that does not stop
    // 03.txt from loading, and "three" gets its LF only from the one appended per part.
    dir.write("01.txt", "shadowed\n");
    dir.write("03.txt", "three");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "zero\n\none\n\nthree\n");
}

TEST_F(ScriptLoading, FileNamesMatchWhateverTheLetterCase)
{
    dir.write("0.UTF", "upper\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "upper\n\n");
}

TEST_F(ScriptLoading, NumberedPartsMatchWhateverTheLetterCase)
{
    dir.write("0.utf", "zero\n");
    dir.write("1.UTF", "one\n");
    dir.write("02.Utf", "two\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "zero\n\none\n\ntwo\n\n");
}

struct LineEndCase {
    const char* name;
    std::string file;
    std::string buffer;
};

class LineEnds : public ScriptFixture, public ::testing::WithParamInterface<LineEndCase> {};

// CR LF and a lone CR each become one LF before the per-part LF is added; "a\r\r\nb" traces to
// "a", LF, LF, "b", then the appended LF.
TEST_P(LineEnds, BecomeSingleLf)
{
    dir.write("0.txt", GetParam().file);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), GetParam().buffer);
}

// The lambda names each instance after its case so failures show which line-end form broke.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(LineEndCase{"CrLf", "a\r\nb\r\n", "a\nb\n\n"},
                      LineEndCase{"LoneCr", "a\rb\r", "a\nb\n\n"},
                      LineEndCase{"NoFinalNewline", "a", "a\n"},
                      LineEndCase{"FinalCr", "a\r", "a\n\n"},
                      LineEndCase{"CrCrLf", "a\r\r\nb", "a\n\nb\n"},
                      LineEndCase{"Empty", "", "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Byte-order marks are removed anywhere in a UTF-8 part, even mid-line ("b", mark, "c" gives
// "bc"), while the incomplete two-byte prefix before "d" stays.
TEST_F(ScriptLoading, ByteOrderMarksLeaveEveryUtf8NumberedFile)
{
    // The literal is split after the escape because a hex escape swallows every following hex
    // digit, and "a" and "d" are hex digits.
    dir.write("0.utf", "\xEF\xBB\xBF" "a\n");
    dir.write("1.utf", "b\xEF\xBB\xBF" "c\n\xEF\xBB" "d\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "a\n\nbc\n\xEF\xBB" "d\n\n");
}

// A 64 KiB read holds offsets 0..65535: the first part's CR sits at 65535 and its LF at 65536,
// while the second part's mark has two bytes before the boundary and one after.
TEST_F(ScriptLoading, LineEndsAndMarksSplitBetweenReadsAreJoined)
{
    // Files are read 64 KiB at a time: a CR LF and a byte-order mark across
    // that boundary, and a last part that ends in a CR.
    std::string first(65535, 'a');
    first += "\r\nb";
    std::string second(65534, 'c');
    second += "\xEF\xBB\xBF" "d\r";
    dir.write("0.utf", first);
    dir.write("1.utf", second);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), std::string(65535, 'a') + "\nb\n" + std::string(65534, 'c') + "d\n\n");
    ASSERT_EQ(script.scriptFiles().size(), 2u);
    // The first part contributes the long "a" line and the "b" line, so the second part's
    // first_line is 2.
    EXPECT_EQ(script.scriptFiles()[1].first_line, 2);
}

// Mark removal belongs to plain UTF-8 parts; a scrambled script keeps the three bytes after
// decoding.
TEST_F(ScriptLoading, ByteOrderMarkStaysInScrambledScript)
{
    dir.write("pscript.dat", scramble(1, "\xEF\xBB\xBF" "a\n"));
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "\xEF\xBB\xBF" "a\n\n");
}

TEST_F(ScriptLoading, ByteOrderMarkStaysInCodePage932File)
{
    dir.write("0.txt", "\xEF\xBB\xBF" "a\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "\xEF\xBB\xBF" "a\n\n");
}

struct ScrambledCase {
    const char* file;
    int mode;
    bool utf8;
};

class ScrambledScripts : public ScriptFixture, public ::testing::WithParamInterface<ScrambledCase> {};

TEST_P(ScrambledScripts, AreDecodedWithTheirMode)
{
    // The plain text mixes CR LF and LF so one case checks both decoding and line-end folding.
    const std::string plain = "*define\r\nmov %0,12345\ngame\n*start\nend\n";
    std::string scrambled = scramble(GetParam().mode, plain);
    // Guards against a mode that leaves bytes unchanged, which would let the test pass without any
    // decoding.
    ASSERT_NE(scrambled, plain);
    dir.write(GetParam().file, scrambled);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "*define\nmov %0,12345\ngame\n*start\nend\n\n");
    EXPECT_EQ(script.isUtf8File(), GetParam().utf8);
}

// The file name alone selects the mode and whether the script counts as UTF-8.
INSTANTIATE_TEST_SUITE_P(Modes, ScrambledScripts,
                         ::testing::Values(ScrambledCase{"pscript.dat", 1, true},
                                           ScrambledCase{"quelna.dat", 1, false},
                                           ScrambledCase{"quelna_sec.dat", 2, false}));

TEST_F(ScriptLoading, KeyTableModeNeedsTableThenDecodes)
{
    // The reversed identity gives table[i] == 255 - i, a permutation that differs from the
    // identity at every index.
    ScriptCipher::KeyTable table;
    std::iota(table.begin(), table.end(), 0);
    std::reverse(table.begin(), table.end());
    dir.write("quelna.___", scramble(3, "*start\nend\n", &table));

    ::testing::internal::CaptureStderr();
    // Output while setting up the paths is captured and dropped so only readScript's output is
    // compared below.
    paths = DirPaths(dir.path());
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    // A try block rather than EXPECT_THROW lets the test check the exit status carried by
    // ProgramExit.
    try {
        script.readScript(&paths, "");
        FAIL() << "a mode-3 script without a key table must stop the program";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, -1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Script error (line 0): readScriptSub: the EXE file must be specified with --key-exe option.\n"
              "(String buffer: [])\n");

    // Once the key table is set, the same file loads and decodes normally.
    script.setKeyTable(table.data());
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(buffer(), "*start\nend\n\n");
}

TEST_F(ScriptLoading, MissingScriptIsReported)
{
    // An empty game folder has no candidate at all, which gives -1 and the generic message.
    EXPECT_EQ(load(), -1);
    EXPECT_EQ(errors, "Can't find a Tavrel game script.\n");
}

TEST_F(ScriptLoading, UnusableScriptFilesAreReportedWithoutWaiting)
{
    // A FIFO, a folder or a file over the script cap, as the first
    // candidate, as a later numbered part, or named on the command line.
    struct Case {
        const char* what;
        const char* file;
        const char* script_name;
        const char* reason;
    };
    const Case cases[] = {
        {"fifo", "0.utf", "", "not a regular file"},
        {"folder", "0.utf", "", "not a regular file"},
        {"too large", "0.utf", "", "file too large"},
        {"fifo", "2.utf", "", "not a regular file"},
        {"too large", "1.utf", "", "file too large"},
        {"fifo", "story.txt", "story.txt", "not a regular file"},
    };
    // Each case gets its own folder and ScriptHandler so one unusable file cannot affect the next
    // case.
    for (const Case& c : cases) {
        TempDir game;
        // A valid 0.utf is written unless the case itself replaces it, so the bad file is reached
        // as a later part or as the named script.
        if (std::string(c.file) != "0.utf") game.write("0.utf", "*start\n");
        const std::string path = game.file(c.file);
        // Opening a FIFO for reading blocks until a writer appears, so finishesWithoutAWriter
        // reports whether the loader turned it down by its type without opening it.
        if (std::string(c.what) == "fifo") makeFifo(path);
        else if (std::string(c.what) == "folder") game.makeDir(c.file);
        else makeSparseFile(path, gameFileCap(GameFileKind::SCRIPT) + 1);
        DirPaths game_paths;
        ::testing::internal::CaptureStderr();
        game_paths.add(game.path());
        ::testing::internal::GetCapturedStderr();
        ScriptHandler store;
        int result = 0;
        ::testing::internal::CaptureStderr();
        const bool finished =
            finishesWithoutAWriter({path}, [&] { result = store.readScript(&game_paths, c.script_name); });
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(finished) << c.what << " " << c.file << ": waited for a writer";
        EXPECT_EQ(result, -1) << c.what << " " << c.file;
        // The message carries the full path and the reason, with no prompt or wait.
        EXPECT_EQ(err, "Can't read script file " + path + ": " + c.reason + "\n") << c.what << " " << c.file;
    }
}

TEST_F(ScriptLoading, NamedScriptIsOpenedAndJudgedByItsName)
{
    dir.write("story.txt", "named\n");
    dir.write("0.utf", "default\n");
    ASSERT_EQ(load("story.txt"), 0);
    EXPECT_EQ(buffer(), "named\n\n");
    EXPECT_FALSE(script.isUtf8File());

    EXPECT_EQ(load("missing.utf"), -1);
    EXPECT_EQ(errors, "Can't find script named `missing.utf'\n");
}

TEST_F(ScriptLoading, NamedScriptWithFolderSetsScriptPath)
{
    dir.write("sub/pscript.dat", scramble(1, "x\n"));
    dir.write("sub/game.id", "from-sub\n");
    ::testing::internal::CaptureStdout();
    // A backslash in the name splits off the folder, which becomes script_path with a trailing
    // backslash, and game.id from that folder gives game_identifier without its LF.
    ASSERT_EQ(load(dir.path() + "sub\\pscript.dat"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "got preferred script_path '" + dir.path() + "sub'\n");
    EXPECT_EQ(buffer(), "x\n\n");
    EXPECT_EQ(script.script_path, dir.path() + "sub\\");
    EXPECT_EQ(script.game_identifier, "from-sub");
}

// deriveKeyTable finds the first 256-byte run holding every value once and inverts it,
// table[run[i]] = i: run[0] = 100 gives table[100] = 0, run[155] = 255 gives 155, run[156] = 0
// gives 156, and run[255] = 99 gives 255.
TEST(KeyTable, InvertsFirstRunOfAllByteValues)
{
    // Every window starting in this noise repeats 7, 1 or 2 before reaching 256 bytes, so the
    // first valid run starts at index 5.
    std::vector<unsigned char> exe = {7, 7, 1, 2, 1};  // noise with repeats before the run
    std::vector<unsigned char> run(256);
    std::iota(run.begin(), run.end(), 0);
    std::rotate(run.begin(), run.begin() + 100, run.end());  // run = 100, 101, ..., 255, 0, ..., 99
    exe.insert(exe.end(), run.begin(), run.end());
    exe.push_back(3);

    std::array<unsigned char, 256> table{};
    ASSERT_TRUE(deriveKeyTable(exe, table));
    EXPECT_EQ(table[100], 0);
    EXPECT_EQ(table[255], 155);
    EXPECT_EQ(table[0], 156);
    EXPECT_EQ(table[99], 255);
}

// The only full-length window repeats 0 and lacks 255, and an empty input has no window, so both
// return false.
TEST(KeyTable, RunThatRepeatsAValueIsNoTable)
{
    std::vector<unsigned char> exe(255);
    std::iota(exe.begin(), exe.end(), 0);  // 0..254: one value short
    exe.push_back(0);                      // repeats instead of completing
    std::array<unsigned char, 256> table{};
    EXPECT_FALSE(deriveKeyTable(exe, table));
    EXPECT_FALSE(deriveKeyTable({}, table));
}

}  // namespace
