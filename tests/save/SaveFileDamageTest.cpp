// Damaged, cut and foreign saved games: each gives one error line and
// leaves the output record untouched.

#include "SaveBytes.h"

#include "save/SaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A record the parser must not touch when it refuses a file.
ParsedSave sentinel()
{
    // If either -77 value changes after a refused parse, the parser wrote into its output.
    ParsedSave out;
    out.version = -77;
    out.record.resume_line = -77;
    return out;
}

// SaveError::NONE: any refusal will do.
void expectRefused(const std::string& file, const SaveShapes& shapes, SaveError error, const std::string& context)
{
    ParsedSave out = sentinel();
    // The ratio is fixed at 2/1, the scene's ratio, so coordinates in the hand-built files scale
    // as written.
    const SaveResult result = parseSaveFile(bytesOf(file), file.size(), shapes, ScreenRatio{2, 1}, out);
    EXPECT_FALSE(result.ok()) << context;
    if (error != SaveError::NONE) {
        EXPECT_EQ(result.error, error) << context << ": " << result.message;
    }
    // The message must be exactly one line, with its newline at the very end.
    EXPECT_EQ(std::count(result.message.begin(), result.message.end(), '\n'), 1) << context << ": " << result.message;
    EXPECT_EQ(result.message.back(), '\n') << context;
    EXPECT_EQ(out.version, -77) << context;
    EXPECT_EQ(out.record.resume_line, -77) << context;
}

TEST(SaveFileDamage, ACutAtEveryRecordBoundaryOrInsideARecordIsRefused)
{
    const Scene scene = makeScene();
    for (int version : {203, 206}) {
        Boundaries marks;
        const std::string file = handBuiltSave(scene, version, SAVE_KIND_TAVREL, &marks);
        // There are more than 1200 marks: the header, 1000 sprites, 3 variables, the stack, 256
        // transformed sprites and the rest.
        ASSERT_GT(marks.offsets.size(), 1200u);
        for (size_t cut : marks.offsets) {
            if (cut <= 5) continue;  // too short to have a version: refused as too old, below
            // Each file is cut exactly at a record start and again one byte into the record.
            expectRefused(file.substr(0, cut), scene.shapes, SaveError::DAMAGED,
                          "v" + std::to_string(version) + " cut at " + std::to_string(cut));
            expectRefused(file.substr(0, cut + 1), scene.shapes, SaveError::DAMAGED,
                          "v" + std::to_string(version) + " cut at " + std::to_string(cut + 1));
        }
    }
}

TEST(SaveFileDamage, NoCutOfAnyLengthLoads)
{
    const Scene scene = makeScene();
    const std::string file = handBuiltSave(scene, 206);
    // Every length shorter than the whole file is refused, including zero.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        ParsedSave out = sentinel();
        const SaveResult result = parseSaveFile(bytesOf(file), cut, scene.shapes, scene.ratio, out);
        ASSERT_FALSE(result.ok()) << "cut at " << cut;
        ASSERT_EQ(out.version, -77);
    }
}

// Bytes of the scene's file with the i32 at `offset` replaced.
std::string withIntAt(const std::string& file, size_t offset, int32_t value)
{
    std::string copy = file;
    copy.replace(offset, 4, Bytes().i32(value).data());
    return copy;
}

TEST(SaveFileDamage, CountsOffsetsAndLinesAreCheckedAgainstTheDataAndTheShapes)
{
    const Scene scene = makeScene();
    Boundaries marks;
    const std::string file = handBuiltSave(scene, 206, SAVE_KIND_TAVREL, &marks);
    // Offsets of a few fields, found from the record marks.
    const size_t sprites = marks.offsets[1];
    // After the header mark come 1000 sprite marks and 3 variable marks. Index 1004 is the mark
    // placed just before the stack count.
    const size_t stack = marks.offsets[1 + 1000 + 3];
    // The first entry follows the 4-byte count. The label entry takes 8 bytes and the FOR entry
    // 20.
    const size_t first_entry = stack + 4;
    const size_t for_entry = first_entry + 8;
    const size_t text_entry = for_entry + 20;
    const size_t resume = file.size() - 8;
    // Before the resume point: field 93, the two pages, the page count.
    const size_t log_count = resume - 8 - (11 + 1) - (14 + 1) - 4;

    struct Case {
        const char* name;
        std::string bytes;
        SaveError error;
    } cases[] = {
        {"header count huge", withIntAt(file, 9, 0x7fffffff), SaveError::DAMAGED},
        {"header count zero", withIntAt(file, 9, 0), SaveError::DAMAGED},
        {"default style out of range", withIntAt(file, 13, 8), SaveError::DAMAGED},
        {"huge stack count", withIntAt(file, stack, -0x7fffffff - 1), SaveError::DAMAGED},
        {"stack count beyond the data", withIntAt(file, stack, -5000), SaveError::DAMAGED},
        {"positive stack count", withIntAt(file, stack, 3), SaveError::FOREIGN_STACK_LAYOUT},
        {"bad nesting mode", withIntAt(file, first_entry, 7), SaveError::UNKNOWN_NESTING_MODE},
        {"negative nesting mode", withIntAt(file, first_entry, -1), SaveError::UNKNOWN_NESTING_MODE},
        {"return offset past the script", withIntAt(file, first_entry + 4, 1001), SaveError::DAMAGED},
        {"negative return offset", withIntAt(file, for_entry + 4, -4), SaveError::DAMAGED},
        {"loop variable out of range", withIntAt(file, for_entry + 8, 4097), SaveError::DAMAGED},
        {"negative text position", withIntAt(file, text_entry + 8, -1), SaveError::DAMAGED},
        {"huge log page count", withIntAt(file, log_count, 0x7fffffff), SaveError::DAMAGED},
        {"negative log page count", withIntAt(file, log_count, -1), SaveError::DAMAGED},
        {"more log pages than the ring", withIntAt(file, log_count, 17), SaveError::DAMAGED},
        {"resume line past the script", withIntAt(file, resume, 100), SaveError::DAMAGED},
        {"negative resume line", withIntAt(file, resume, -1), SaveError::DAMAGED},
        {"negative separator count", withIntAt(file, resume + 4, -1), SaveError::DAMAGED},
        {"unterminated last string", file.substr(0, sprites) + "no terminator", SaveError::DAMAGED},
        {"bytes after the body", file + "junk", SaveError::DAMAGED},
        {"an unclosed trailer", file + "\"name", SaveError::DAMAGED},
        {"bad magic", "XVL" + file.substr(3), SaveError::OLD_VERSION},
        {"a fixed field changed", withIntAt(file, marks.offsets[1] - 12, 0), SaveError::DAMAGED},
    };
    // A wrong magic is reported as OLD_VERSION, not as damage.
    for (const Case& c : cases) expectRefused(c.bytes, scene.shapes, c.error, c.name);

    // The correct count checked first, so the offsets above are the ones meant.
    ParsedSave out;
    ASSERT_TRUE(parseSaveFile(bytesOf(file), file.size(), scene.shapes, scene.ratio, out).ok());
    // Writing back the values the offsets should hold (2 pages, -3 for the stack, mode 2) leaves
    // the file unchanged, which proves each offset lands on the field meant.
    EXPECT_EQ(withIntAt(file, log_count, 2), file);
    EXPECT_EQ(withIntAt(file, stack, -3), file);
    EXPECT_EQ(withIntAt(file, text_entry, 2), file);
}

TEST(SaveFileDamage, ShapesThatDoNotMatchTheFileAreRefused)
{
    const Scene scene = makeScene();
    const std::string file = handBuiltSave(scene, 206);
    SaveShapes more_arrays = scene.shapes;
    // An extra array makes the reader expect more data than the file has.
    more_arrays.arrays.push_back({9, 2});
    SaveShapes bigger_array = scene.shapes;
    // A huge element count must be refused without the reader needing that much data.
    bigger_array.arrays[0].element_count = 1u << 30;
    SaveShapes more_variables = scene.shapes;
    // A border of 4 expects four variables where the file has three.
    more_variables.global_border = 4;
    SaveShapes shorter_script = scene.shapes;
    shorter_script.script_length = 409;  // the text subroutine returns to 410
    for (const SaveShapes& shapes : {more_arrays, bigger_array, more_variables, shorter_script})
        expectRefused(file, shapes, SaveError::NONE, "shapes");
}

TEST(SaveFileDamage, AStringLongerThanTheCapIsRefused)
{
    Scene scene = makeScene();
    // One byte over the cap: the writer refuses with TOO_LARGE, and the same string in a
    // hand-built file is refused as damaged. A string of exactly the cap is written successfully.
    scene.record.bg_name.assign(MAX_SAVE_STRING_BYTES + 1, 'x');
    FileIOBuffer io;
    EXPECT_EQ(writeSaveFile(scene.record, io, scene.ratio).error, SaveError::TOO_LARGE);
    // The same string in a hand-built file.
    const std::string file = handBuiltSave(scene, 206);
    expectRefused(file, scene.shapes, SaveError::DAMAGED, "long string");
    scene.record.bg_name.assign(MAX_SAVE_STRING_BYTES, 'x');
    EXPECT_TRUE(writeSaveFile(scene.record, io, scene.ratio).ok());
}

}  // namespace
