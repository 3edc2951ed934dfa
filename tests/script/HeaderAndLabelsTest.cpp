/*
 * Scripts are written to a temporary folder and loaded through ScriptHandler, then the tests check
 * what loading records: screen mode, global variable border and game identifier from the comment
 * header, a game.id file or a preset identifier, and the label table. A label record holds the
 * lower-case name, the header and first-statement addresses, a 0-based start line and a line
 * count. The lookups by name, address and line are checked against those records. Further tests
 * split label lines across 64 KiB reads and part files and compare the records with a relabel of
 * the finished buffer.
 */
#include "ScriptFixture.h"

#include "common/ProgramExit.h"

#include <cstring>

namespace {

struct HeaderCase {
    const char* name;
    std::string script;
    // Expected screenMode: in these cases mode800 gives 1, mode400 2, mode320 3, and mode640 or no
    // mode 0.
    int screen_mode;
    // Expected globalVariableBorder: 200 unless a value item sets it.
    int global_border;
    std::string game_id;
};

class Header : public ScriptFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(Header, SetsModeBorderAndIdentifier)
{
    dir.write("0.utf", GetParam().script);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(script.screenMode(), GetParam().screen_mode);
    EXPECT_EQ(script.globalVariableBorder(), GetParam().global_border);
    EXPECT_EQ(script.game_identifier, GetParam().game_id);
}

// A value item written as " 500" yields border 0, an emacs-style -*- run is skipped as one item,
// an unclosed one ends the line, and gameid counts only on a header line after the first, stopping
// at the first byte with the high bit set.
INSTANTIATE_TEST_SUITE_P(
    Cases, Header,
    ::testing::Values(
        HeaderCase{"NoHeader", "*start\n", 0, 200, ""},
        HeaderCase{"Mode800Value1000", ";mode800,value1000\n", 1, 1000, ""},
        HeaderCase{"Mode640", ";mode640\n", 0, 200, ""},
        HeaderCase{"Mode400", ";mode400\n", 2, 200, ""},
        HeaderCase{"SpaceBeforeValueDigits", ";mode320, value 500\n", 3, 0, ""},
        HeaderCase{"ValueThenMode", ";value300,mode800\n", 1, 300, ""},
        HeaderCase{"EmacsModeLineSkipped", ";-*- coding: utf-8 -*-,mode400\n", 2, 200, ""},
        HeaderCase{"UnclosedModeLineEndsLine", ";-*- coding\n; gameid Unclosed\n", 0, 200, "Unclosed"},
        HeaderCase{"ModeTruncatedAtEnd", ";mode8", 0, 200, ""},
        HeaderCase{"GameIdOnSecondLine", ";mode800\n; gameid MyGame\n", 1, 200, "MyGame"},
        HeaderCase{"GameIdStopsAtHighBit", ";mode800\n;gameid My\xE3\x81\x82Game\n", 1, 200, "My"},
        HeaderCase{"GameIdOnFirstLineIgnored", ";gameid MyGame\n", 0, 200, ""},
        HeaderCase{"GameIdAfterUnknownItem", ";mode800,;gameid Inline\n", 1, 200, "Inline"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptFixture, GameIdFileComesBeforeHeaderAndOptionBeforeBoth)
{
    // The header names one identifier and game.id another; the file's first line, without its
    // CRLF, is kept.
    dir.write("0.utf", ";mode800\n;gameid FromHeader\n");
    dir.write("game.id", "FromFile\r\nsecond line\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(script.game_identifier, "FromFile");

    // A fresh handler lets game_identifier be set before readScript; the preset value outranks
    // both the file and the header.
    ScriptHandler with_option;
    with_option.game_identifier = "FromOption";
    paths = DirPaths(dir.path());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(with_option.readScript(&paths, ""), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(with_option.game_identifier, "FromOption");
}

TEST_F(ScriptFixture, EmptyGameIdFileWarns)
{
    dir.write("0.utf", "*start\n");
    // A game.id whose first line is empty leaves the identifier empty and produces a warning.
    dir.write("game.id", "\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(script.game_identifier, "");
    EXPECT_NE(errors.find("Warning: couldn't read game ID from game.id\n"), std::string::npos);
}

class Labels : public ScriptFixture {
protected:
    void SetUp() override
    {
        // The trailing comments number file lines from 1; label records count from 0, so *define
        // has start_line 1 and *Start 4.
        dir.write("0.utf",
                  "; header\n"           // line 1
                  "*define\n"            // line 2
                  "  mov %0,1\n"         // line 3
                  "\n"                   // line 4
                  "*Start :mov %1,2\n"   // line 5
                  "end\n"                // line 6
                  "  *  last_1 , \n"     // line 7
                  "goto *START\n");      // line 8
        ASSERT_EQ(load(), 0);
    }
};

TEST_F(Labels, RecordsNamesPositionsAndLineCounts)
{
    const auto& labels = script.labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].name, "define");
    EXPECT_EQ(labels[0].start_line, 1);
    EXPECT_EQ(labels[0].num_of_lines, 3);
    // start_address skips the label line and the leading blanks of the next line.
    EXPECT_EQ(std::string(labels[0].start_address, 8), "mov %0,1");

    EXPECT_EQ(labels[1].name, "start");
    EXPECT_EQ(labels[1].start_line, 4);
    // With a statement on the label line, start_address points at the colon, past the blank after
    // the name.
    EXPECT_EQ(std::string(labels[1].start_address, 3), ":mo");
    EXPECT_EQ(labels[1].num_of_lines, 3);  // the label line once more for its statements, then "end"

    EXPECT_EQ(labels[2].name, "last_1");
    // label_header is the star after the line's leading blanks; the blanks after the star and the
    // trailing comma stay out of the name.
    EXPECT_EQ(*labels[2].label_header, '*');
    EXPECT_EQ(std::string(labels[2].start_address, 4), "goto");
    // Every file gives the buffer one more LF: an empty last line.
    EXPECT_EQ(labels[2].num_of_lines, 3);
}

TEST_F(Labels, FindIgnoresCaseAndStar)
{
    EXPECT_EQ(script.findLabel("*START").name, "start");
    EXPECT_EQ(script.findLabel("Last_1").start_line, 6);
    EXPECT_EQ(script.lookupLabelNext("define").name, "start");
    // After the last label, lookupLabelNext gives a record whose start_address is null.
    EXPECT_EQ(script.lookupLabelNext("last_1").start_address, nullptr);
}

TEST_F(Labels, MissingLabelIsFatal)
{
    // Pointing current_script into *Start makes the error report that label's 1-based line, 5.
    script.current_script = script.findLabel("start").start_address;
    ::testing::internal::CaptureStderr();
    // An unknown label is reported on standard error and ends in a ProgramExit throw.
    EXPECT_THROW(script.findLabel("*Nowhere"), ProgramExit);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Script error (line 5): Label \"nowhere\" is not found.\n(String buffer: [])\n");
}

TEST_F(Labels, AddressAndLineQueries)
{
    const char* mov0 = script.findLabel("define").start_address;
    const char* goto_line = script.findLabel("last_1").start_address;
    EXPECT_EQ(script.getLabelByAddress(script.scriptStart()).name, "define");
    EXPECT_EQ(script.getLabelByAddress(mov0).name, "define");
    EXPECT_EQ(script.getLabelByAddress(goto_line).name, "last_1");
    // With true the result is the 1-based file line; with false it counts from the owning label's
    // line as 0, so mov0 is 1.
    EXPECT_EQ(script.getLineByAddress(mov0, true), 3);
    EXPECT_EQ(script.getLineByAddress(mov0, false), 1);
    EXPECT_EQ(script.getLineByAddress(goto_line, true), 8);
    EXPECT_EQ(script.getLineByAddress(script.scriptStart(), true), 1);

    EXPECT_EQ(script.getLabelByLine(3).name, "define");
    EXPECT_EQ(script.getLabelByLine(4).name, "start");
    // getAddressByLine returns the start of the line, leading blanks included, so a label line
    // gives its header.
    EXPECT_EQ(script.getAddressByLine(4), script.findLabel("start").label_header);
    EXPECT_EQ(std::string(script.getAddressByLine(5), 3), "end");
    EXPECT_EQ(std::string(script.getAddressByLine(2), 10), "  mov %0,1");
    // getOffset and getAddress convert between addresses and buffer offsets and round-trip.
    EXPECT_EQ(script.getAddress(script.getOffset(goto_line)), goto_line);
}

TEST_F(Labels, LinesBeforeTheFirstLabelCountFromTheStart)
{
    EXPECT_EQ(script.getAddressByLine(0), script.scriptStart());
    EXPECT_EQ(script.getLineByAddress(script.getAddressByLine(0), true), 1);
}

TEST_F(ScriptFixture, OnlyStarsThatStartALineAreLabelsAndLinesCountAcrossLongStretches)
{
    std::string text = "mov %0, 2 * 3\n*first\n";
    for (int i = 0; i < 300; ++i) text += "goto *first ; * not a label either\n";
    text += "\t \t*Second_2 , \n*third:end\n";
    dir.write("0.utf", text);
    ASSERT_EQ(load(), 0);
    const auto& labels = script.labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].name, "first");
    EXPECT_EQ(labels[0].start_line, 1);
    // 301 lines: the label line and the 300 goto lines, whose stars after goto or a semicolon
    // start no label.
    EXPECT_EQ(labels[0].num_of_lines, 301);
    EXPECT_EQ(labels[1].name, "second_2");
    EXPECT_EQ(labels[1].start_line, 302);
    // *Second_2 has no statements, so it counts only its own line, and its start_address is the
    // next line's first non-blank, the star of *third.
    EXPECT_EQ(labels[1].num_of_lines, 1);
    EXPECT_EQ(*labels[1].label_header, '*');
    EXPECT_EQ(labels[1].start_address, labels[2].label_header) << "the next line's first non-blank";
    EXPECT_EQ(labels[2].start_line, 303);
    EXPECT_EQ(std::string(labels[2].start_address, 4), ":end");
    EXPECT_EQ(labels[2].num_of_lines, 3) << "its own line twice, then the file's closing line";
    EXPECT_EQ(script.findLabel("*SECOND_2").start_line, 302);
    // hasLabel matches the whole name, not a prefix.
    EXPECT_TRUE(script.hasLabel("Third"));
    EXPECT_FALSE(script.hasLabel("thir"));
}

// Many labels of every shape: a statement on the label's own line, labels
// without statements, bodies of several lines. Each body line belongs to
// its label, at its label-relative line.
TEST_F(ScriptFixture, EveryLineOfManyLabelsFindsItsLabelAndLine)
{
    // Label i carries " :inc %0" when i is a multiple of 5, and i % 4 mov lines below it.
    constexpr int LABELS = 60;
    std::string text;
    for (int i = 0; i < LABELS; ++i) {
        text += "*l" + std::to_string(i);
        text += i % 5 == 0 ? " :inc %0\n" : "\n";
        for (int k = 0; k < i % 4; ++k) text += "mov %" + std::to_string(i) + "," + std::to_string(k) + "\n";
    }
    dir.write("0.utf", text);
    ASSERT_EQ(load(), 0) << errors;
    ASSERT_EQ(script.labels().size(), size_t(LABELS));
    for (int i = 0; i < LABELS; ++i) {
        const std::string name = "l" + std::to_string(i);
        const ScriptHandler::LabelInfo& label = script.findLabel(name);
        EXPECT_EQ(script.getLabelByAddress(label.start_address).name, name);
        EXPECT_EQ(script.getLineByAddress(label.start_address, false), i % 5 == 0 ? 0 : 1) << name;
        EXPECT_EQ(script.getLabelByLine(label.start_line).name, name);
        // Body line k is "mov %i,k", label-relative line k + 1.
        const char* line = label.start_address;
        // Step past the label line's own statement to the first mov line.
        if (i % 5 == 0) line = std::strchr(line, '\n') + 1;
        for (int k = 0; k < i % 4; ++k, line = std::strchr(line, '\n') + 1) {
            ASSERT_EQ(std::string(line, 4), "mov ") << name << " line " << k;
            // line + 5 lies inside the line, just after "mov %".
            EXPECT_EQ(script.getLabelByAddress(line + 5).name, name) << "line " << k;
            EXPECT_EQ(script.getLineByAddress(line + 5, false), k + 1) << name << " line " << k;
            EXPECT_EQ(script.getLineByAddress(line, true), label.start_line + k + 2) << name << " line " << k;
        }
    }
}

// Labels are read while the files are, 64 KiB at a time: label lines that
// straddle a read, one whose byte-order mark is split by a read, and a
// label at the end of a numbered part whose statements start in the next
// part. Read that way, or from the finished buffer (labelScript), the
// records are the same.
TEST_F(ScriptFixture, LabelLinesSplitBetweenReadsAndFilesAreRead)
{
    struct Record {
        std::string name;
        long header, start;
        int start_line, num_of_lines;
        bool operator==(const Record& o) const
        {
            return name == o.name && header == o.header && start == o.start && start_line == o.start_line &&
                   num_of_lines == o.num_of_lines;
        }
    };
    const auto records = [this] {
        std::vector<Record> out;
        for (const auto& l : script.labels())
            out.push_back({std::string(l.name), l.label_header - script.scriptStart(),
                           l.start_address - script.scriptStart(), l.start_line, l.num_of_lines});
        return out;
    };
    // block alone fills one whole 64 KiB read.
    const std::string block(65536, 'x');
    const std::string line_of(65533, 'y');
    struct Case {
        const char* what;
        std::vector<std::string> parts;
        std::string last_name;
    };
    // In input bytes: the first case's star is at 65535, the last byte of the first read; the
    // second's CR is at 65535; the third's blanks after *s cross 65536; the fourth's mark has two
    // bytes before 65536 and one after.
    const Case cases[] = {
        {"name across the read", {line_of + "\r\n*Across_The_Read\r\n  cmd\r\n"}, "across_the_read"},
        {"CR at a read's last byte", {std::string(65532, 'y') + "\n*a\r\n\r\n*z"}, "z"},
        {"statements across the read", {std::string(65520, 'y') + "\n*s , \n" + std::string(20, ' ') + "go"}, "s"},
        // The mark goes, and the name goes on after it.
        {"mark split by the read", {std::string(65531, 'y') + "\n*m\xEF\xBB" "\xBF" "ore:go\n"}, "more"},
        {"label ends a part", {"*first\n" + block + "\n*last", "   mov %0,1\n"}, "last"},
    };
    for (const Case& c : cases) {
        TempDir folder;
        for (size_t i = 0; i < c.parts.size(); ++i) folder.write(std::to_string(i) + ".utf", c.parts[i]);
        // Only this case's folder is read; the captured messages are shown only if the load fails.
        paths.clear();
        ::testing::internal::CaptureStderr();
        paths.add(folder.path());
        ASSERT_EQ(script.readScript(&paths, ""), 0) << ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStderr();
        const std::vector<Record> loaded = records();
        ASSERT_FALSE(loaded.empty()) << c.what;
        EXPECT_EQ(loaded.back().name, c.last_name) << c.what;
        // labelScript rebuilds the records from the finished buffer; they must match those built
        // during the reads.
        script.labelScript();
        EXPECT_TRUE(records() == loaded) << c.what;
    }
    // The last case: "*last" ends part 0, and its first statement is the
    // first of part 1.
    const auto& last = script.labels().back();
    EXPECT_EQ(std::string(last.start_address, 9), "mov %0,1\n");
    EXPECT_EQ(last.num_of_lines, 3) << "its own line, the statement's and part 1's closing line";
}

TEST_F(ScriptFixture, LaterDuplicateLabelWins)
{
    dir.write("0.utf", "*start\nfirst\n*START\nsecond\n");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(script.findLabel("start").start_line, 2);
}

}  // namespace
