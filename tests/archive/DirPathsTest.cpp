/*
 * Parameterized and plain gtest cases pin down DirPaths: add() splits its argument on ';', skips
 * empty pieces, appends '/' to each stored entry, drops exact repeats but keeps entries that
 * differ only in letter case, and writes "Adding: <argument>" to stderr unless the argument is
 * empty. Further tests check indexed access with out-of-range indices, the longest-entry length,
 * and that a copy re-adds the source's joined string.
 */
#include "archive/DirPaths.h"

#include <gtest/gtest.h>

namespace {

struct AddCase {
    const char* name;
    std::vector<std::string> additions;
    std::string expected_joined;
    std::string expected_stderr;
};

class DirPathsAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(DirPathsAdd, StoresEntriesInOrderWithoutDuplicates)
{
    const AddCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    DirPaths paths;
    // Each addition is a separate add() call, so repeats both across calls and inside one list are
    // exercised.
    for (const std::string& addition : c.additions) paths.add(addition);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected_stderr);
    EXPECT_EQ(paths.get_all_paths(), c.expected_joined);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirPathsAdd,
    ::testing::Values(
        AddCase{"RepeatedInOneList", {"a;b;a"}, "a/;b/", "Adding: a;b;a\n"},
        AddCase{"TrailingSeparatorIsSameEntry", {"dir", "dir/"}, "dir/", "Adding: dir\nAdding: dir/\n"},
        AddCase{"OtherLetterCaseIsNewEntry", {"dir", "DIR"}, "dir/;DIR/", "Adding: dir\nAdding: DIR\n"},
        AddCase{"LoneSemicolonAddsNothing", {";"}, "", "Adding: ;\n"},
        AddCase{"EmptyArgumentPrintsNothing", {""}, "", ""},
        AddCase{"EmptyPiecesSkipped", {";x;;y;"}, "x/;y/", "Adding: ;x;;y;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirPaths, GetPathOutOfRangeIsEmpty)
{
    ::testing::internal::CaptureStderr();
    DirPaths paths("one;two");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(paths.get_num_paths(), 2);
    EXPECT_EQ(paths.get_path(0), "one/");
    EXPECT_EQ(paths.get_path(1), "two/");
    EXPECT_EQ(paths.get_path(2), "");
    EXPECT_EQ(paths.get_path(-1), "");
    // Four is the length of "one/" and "two/", so the count includes the appended slash.
    EXPECT_EQ(paths.max_path_len(), 4);
}

TEST(DirPaths, CopyAnnouncesJoinedFormAndClearEmpties)
{
    ::testing::internal::CaptureStderr();
    DirPaths original("a;bb");
    DirPaths copy(original);
    // The second line shows the copy constructor adds the original's joined, slash-terminated form
    // instead of copying entries directly.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Adding: a;bb\nAdding: a/;bb/\n");
    EXPECT_EQ(copy.get_all_paths(), "a/;bb/");
    copy.clear();
    EXPECT_EQ(copy.get_num_paths(), 0);
    EXPECT_EQ(copy.max_path_len(), 0);
    EXPECT_EQ(copy.get_all_paths(), "");
}

}  // namespace
