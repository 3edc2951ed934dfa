// The files a game writes into its save folder, byte for byte: a saved
// game against one built here from the layout, "envdata" of a first run,
// "global.sav"; and what the engine makes of stored preferences.

#include "ScriptRunner.h"

#include "save/SaveFile.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Little-endian integers, single bytes and terminated strings, as the
// layout writes them.
struct Bytes {
    std::string data;
    Bytes& i32(int32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8) data += char(uint32_t(value) >> shift & 0xFF);
        return *this;
    }
    Bytes& u8(uint8_t value)
    {
        data += char(value);
        return *this;
    }
    Bytes& str(const std::string& text)
    {
        data += text;
        data += '\0';
        return *this;
    }
    Bytes& repeat(int count, int32_t value)
    {
        for (int i = 0; i < count; ++i) i32(value);
        return *this;
    }
};

// The save of a 640x480 game whose page began after this script's
// changes: variable 1 = 5, string 2 = "two", ?2[1] = 7, sprite 3 and a
// background colour; everything else (bars, number displays, the button
// picture, the text window) as a fresh game has it.
std::string expectedSave()
{
    Bytes b;
    b.data = "TVL";
    b.u8(2).u8(6);
    b.i32(1).i32(1).i32(0);                  // header: 1 value, default type style 0
    b.i32(1).i32(1).i32(0).i32(1);           // bold, shadow, 0, rmode
    b.i32(255).i32(255).i32(255);            // text colour
    b.str("").str("");                       // wait cursors
    b.i32(1).i32(0).str("");                 // window effect: instant
    b.i32(21).i32(16).i32(23 * 26).i32(28 * 16);  // text area
    b.i32(26).i32(0).i32(0).i32(2);          // sizes and pitches
    b.u8(0x99).u8(0x99).u8(0x99).u8(0);      // window colour, not an image
    b.i32(20);                               // text speed
    b.i32(0).i32(0).i32(639).i32(479).str("");  // window rectangle and image
    b.i32(0).i32(0).repeat(4, 0);            // cursor placement and positions
    b.str("#204060");
    b.str("").str("").str("").repeat(6, 0).repeat(3, 0).repeat(3, -1);
    for (int i = 0; i < SAVE_SPRITE_COUNT; ++i) {
        if (i == 3) b.str(":c;>8,8,#ff0000").i32(10).i32(20).i32(3).i32(0).i32(128);
        else b.str("").i32(0).i32(0).i32(2).i32(0).i32(-1);
    }
    for (int i = 0; i < 200; ++i) b.i32(i == 1 ? 5 : 0).str(i == 2 ? "two" : "");
    b.i32(0);                                // empty stack
    b.i32(0).i32(255).i32(255).i32(255).i32(0);  // monochrome off, white; no inversion
    b.str("").str("").i32(-1).repeat(5, 0).str("");  // sound
    b.i32(1).i32(1);                         // the window goes with picture changes
    for (int i = 0; i < SAVE_BAR_COUNT; ++i) b.i32(0).i32(-1).repeat(5, 0);
    for (int i = 0; i < SAVE_NUMBER_COUNT; ++i) b.i32(0).i32(-1).repeat(4, 0);
    b.i32(1).i32(0).i32(1).str("");          // button picture
    b.i32(0).i32(7);                         // ?2[0], ?2[1]
    b.i32(0).u8(0).u8(0).u8(0).u8(0);
    b.str("").str("").i32(0);                // loop music
    for (int i = 0; i < SAVE_TRANSFORMED_SPRITE_COUNT; ++i) b.str("").repeat(5, 0).i32(2).i32(-1).i32(0);
    b.repeat(6, 0);
    b.i32(0).repeat(2, 0);                   // no log pages before this one
    b.i32(8).i32(0);                         // resume at "A page"
    b.data += "\"\"*";
    return b.data;
}

TEST(SaveFiles, SaveFileMatchesTheLayoutByteForByte)
{
    ScriptRunner runner;
    for (int i = 1; i <= 20; ++i) runner.clickAt(uint32_t(i) * 200);
    ScriptRun run = runner.run("*define\ndim ?2[1]\ngame\n*start\nmov %1,5:mov $2,\"two\":mov ?2[1],7\n"
                               "lsp 3,\":c;>8,8,#ff0000\",10,20,128\nbg \"#204060\"\n"
                               "mov %3,0\n^A page@\nsavegame 1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = runner.dir().read("save/save1.dat");
    const std::string expected = expectedSave();
    ASSERT_EQ(written.size(), expected.size()) << run.err << run.out;
    size_t first_difference = 0;
    while (first_difference < written.size() && written[first_difference] == expected[first_difference])
        ++first_difference;
    EXPECT_EQ(first_difference, written.size()) << "first different byte" << run.err << run.out;
}

// A first run writes the preferences of a missing file, in the layout's
// order, with the version marker, the tag and the full-screen flags.
TEST(SaveFiles, EnvdataOfAFirstRun)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun run = runner.run("*define\ngame\n*start\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    Bytes b;
    b.i32(0).i32(1).i32(1).i32(0).str("Sans").i32(1).str("").i32(0).i32(0).i32(0).i32(1).i32(0).u8(0);
    b.i32(1000).i32(int32_t(uint32_t('T') | uint32_t('A') << 8 | uint32_t('V') << 16 | uint32_t('R') << 24));
    b.i32(0x1001);
    EXPECT_EQ(runner.dir().read("save/envdata"), b.data);
    EXPECT_FALSE(std::filesystem::exists(runner.dir().file("save/global.sav"))) << "written only after globalon";
}

std::string envdata(int32_t fullscreen, int32_t voice_field, int32_t music_field)
{
    Bytes b;
    b.i32(fullscreen).i32(1).i32(2).i32(1).str("Serif").i32(1).str("kept").i32(voice_field).i32(0);
    b.i32(music_field).i32(1).i32(0).u8(0);
    return b.data;
}

TEST(SaveFiles, StoredPreferencesComeBackAndTheDefinitionSectionWins)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // Volumes are stored inverted; one beyond the range is held to it.
    runner.dir().write("save/envdata", envdata(0, 30, -50));
    ScriptRun run = runner.run("*define\ngame\n*start\ngetvoicevol %1\ngetbgmvol %2\nsay %1,%2\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), (Lines{"\"70\", \"100\""}));
    EXPECT_EQ(run.engine->sound.channel_volume[0], 70);
    EXPECT_EQ(run.engine->waits.text_speed_no, 2);
    EXPECT_TRUE(run.engine->waits.page_skip_mode);
    // The reserved string is held only to be written back.
    EXPECT_NE(runner.dir().read("save/envdata").find(std::string("kept\0", 5)), std::string::npos);

    runner.dir().write("save/envdata", envdata(0, 30, 0));
    ScriptRun overridden = runner.run("*define\ndefvoicevol 50\ngame\n*start\ngetvoicevol %1\nsay %1\nend\n");
    EXPECT_EQ(overridden.lines(), (Lines{"\"50\""}));
}

TEST(SaveFiles, StoredFullScreenOpensTheGameInFullScreen)
{
    ScriptRunner runner;
    runner.dir().write("save/envdata", envdata(1, 0, 0));
    ScriptRun run = runner.run("*define\ngame\n*start\nisfull %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), (Lines{"\"1\""}));
}

TEST(SaveFiles, GlobalVariablesOutliveTheGame)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun first = runner.run("*define\nglobalon\ngame\n*start\nmov %250,42:mov $250,\"kept\":mov %4095,-1\nend\n");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string file = runner.dir().read("save/global.sav");
    // 3896 records of 4 + 1 bytes, and the four bytes of "kept".
    EXPECT_EQ(file.size(), 3896u * 5 + 4);
    ScriptRun second = runner.run("*define\ngame\n*start\nsay %250,$250,%4095,%199\nend\n");
    EXPECT_EQ(second.lines(), (Lines{"\"42\", \"kept\", \"-1\", \"0\""}));
    EXPECT_EQ(runner.dir().read("save/global.sav"), file) << "loaded, but not written again without globalon";
}

TEST(SaveFiles, GlobalonOnlyInTheDefinitionSection)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun run = runner.run("*define\ngame\n*start\nglobalon\nend\n");
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(run.err.find("globalon: not in the define section"), std::string::npos) << run.err;
}

// A "global.sav" that cannot be written is reported; the save that asked
// for it is written all the same and the game goes on.
TEST(SaveFiles, UnwritableGlobalDataDoesNotCostTheSave)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.dir().makeDir("save/global.sav");
    ScriptRun run = runner.run("*define\nglobalon\ngame\n*start\nsavegame 1\nsay \"on\"\nend\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(), (Lines{"\"on\""}));
    EXPECT_NE(run.err.find("can't open global.sav for writing\n"), std::string::npos) << run.err;
    EXPECT_GT(runner.dir().read("save/save1.dat").size(), 5u);
}

// The button picture, window erasing and the text window's shape go into
// the saved game as the commands set them, and a load brings them back over
// whatever the game had set since.
TEST(SaveFiles, ButtonPictureWindowErasingAndWindowShapeAreSavedAndLoaded)
{
    ScriptRunner runner;
    for (int i = 1; i <= 40; ++i) runner.clickAt(uint32_t(i) * 200);
    const std::string script =
        "*define\ngame\n*start\nsavefileexist %0,1\nif %0==1 goto *second\n"
        "btndef \"btn.png\"\nerasetextwindow 0\n"
        "setwindow 10,10,20,10,24,24,0,2,20,1,1,\"#000000\",0,0,300,200\n"
        "^A page@\nsavegame 1\nend\n"
        "*second\nerasetextwindow 1\nbtndef clear\n"
        "setwindow 0,0,20,10,24,24,0,2,20,1,1,\"#000000\",0,0,639,479\nloadgame 1\n";
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = runner.dir().read("save/save1.dat");
    SaveShapes shapes;
    shapes.script_length = 1000;
    shapes.script_lines = 20;
    ParsedSave parsed;
    ASSERT_TRUE(parseSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), shapes, ScreenRatio{},
                              parsed)
                    .ok());
    const SaveFileRecord& r = parsed.record;
    EXPECT_EQ(r.btndef_image, "btn.png");
    EXPECT_EQ(r.erase_text_window_mode, 0);
    EXPECT_EQ(r.window_right, 300);
    EXPECT_EQ(r.window_bottom, 200);
    EXPECT_EQ(r.text_left, 10);
    EXPECT_EQ(r.resume_line, 8) << "the page began at A page (lines count from 0)" << run.err;

    // The second run changes all three, then loads slot 1.
    ScriptRun loaded = runner.run(script);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.engine->transition.erase_text_window, 0);
    EXPECT_EQ(loaded.engine->buttons.btndef_info.image_name, "btn.png");
    EXPECT_EQ(loaded.engine->layers.sentence_font_info.pos.w, 301) << "the window 0..300 across, not the whole screen";
}

// setwindow takes any numbers a script gives; a game saved after the odd
// ones must load back as it was, not be refused as damaged.
TEST(SaveFiles, AnySetwindowTheScriptGaveLoadsBack)
{
    ScriptRunner runner;
    for (int i = 1; i <= 40; ++i) runner.clickAt(uint32_t(i) * 200);
    const std::string script =
        "*define\ngame\n*start\nsavefileexist %0,1\nif %0==1 goto *second\n"
        "setwindow 10,10,3000000,2,0,0,0,2,-5,1,1,\"#000000\",-2000000,0,5000000,200\n"
        "^A page@\nsavegame 1\nend\n"
        "*second\nsetwindow 0,0,20,10,24,24,0,2,20,1,1,\"#000000\",0,0,639,479\nloadgame 1\n";
    ScriptRun saved = runner.run(script);
    ASSERT_EQ(saved.status, 0) << saved.err;
    ScriptRun loaded = runner.run(script);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.err.find("damaged"), std::string::npos) << loaded.err;
    EXPECT_EQ(loaded.err.find("out of range"), std::string::npos) << loaded.err;
    const Fontinfo& font = loaded.engine->text_display.sentence_font;
    EXPECT_EQ(font.wait_time, -5);
    EXPECT_EQ(font.base_size, 0);
    EXPECT_EQ(loaded.engine->layers.sentence_font_info.pos.x, -2000000);
}

}  // namespace
