/*
 * Each case loads a small script through the fixture and checks what getGameId takes from the
 * *define section: the shorter of the caption and the first versionstr argument, caption on a tie,
 * trimmed, with full-width letters made half-width in UTF-8 or code page 932 text, and a Tavrel-
 * form when neither is read before game. The last test checks that the scan restores the read
 * position and that an identifier already on the handler is returned as is.
 */
#include "ScriptFixture.h"

#include "script/GameId.h"

namespace {

struct GameIdCase {
    const char* name;
    std::string script;
    bool cp932;
    std::string id;
};

class GameId : public ScriptFixture, public ::testing::WithParamInterface<GameIdCase> {};

TEST_P(GameId, ComesFromTheDefineSection)
{
    // The cp932 flag goes to the fixture's loader with the text; only the code page 932 case sets
    // it.
    loadText(GetParam().script, GetParam().cp932);
    ::testing::internal::CaptureStdout();
    // Whatever getGameId prints is captured and dropped, keeping it out of the test output.
    CBString id = getGameId(script);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(id, GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameId,
    ::testing::Values(
        GameIdCase{"ShorterCaptionWins", "*define\ncaption \"Abc\"\nversionstr \"Abc ver 1.0\"\ngame\n", false, "Abc"},
        GameIdCase{"ShorterVersionWins", "*define\ncaption \"A long title\"\nversionstr \"v1\", \"x\"\ngame\n", false, "v1"},
        GameIdCase{"EqualLengthPrefersCaption", "*define\nversionstr \"BBB\"\ncaption \"AAA\"\ngame\n", false, "AAA"},
        GameIdCase{"CaptionOnlyTrimmed", "*define\ncaption \"  Title \"\ngame\n", false, "Title"},
        // The scan reads one statement per line: what follows a ":" is skipped.
        GameIdCase{"StatementAfterColonSkipped", "*define\nmov %0,1 : caption \"Inline\" : game\n", false, "Tavrel-2c"},
        GameIdCase{"CaptionBeforeColon", "*define\ncaption \"First\" : mov %0,1\ngame\n", false, "First"},
        GameIdCase{"CommentsAndBlankLines", "*define\n; caption \"no\"\n\ncaption \"yes\"\ngame\n", false, "yes"},
        GameIdCase{"StopsAtGame", "*define\ngame\ncaption \"after\"\n*start\n", false, "Tavrel-25"},
        GameIdCase{"NeitherMeansScriptLength", "*define\ngame\n*start\nend\n", false, "Tavrel-19"},
        GameIdCase{"NoDefineLabel", "*start\nend\n", false, "Tavrel-c"},
        GameIdCase{"FullWidthBecomesHalfWidth", "*define\ncaption \"\xEF\xBC\xA7\xEF\xBD\x81\xEF\xBD\x8D\xEF\xBD\x85\"\ngame\n",
                   false, "Game"},
        GameIdCase{"CodePage932FullWidth", "*define\ncaption \"\x82\x66\x82\x81\x82\x8D\x82\x85\"\ngame\n", true, "Game"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptFixture, GivenIdentifierIsKeptAndPositionRestored)
{
    loadText("*define\ncaption \"Caption\"\ngame\n");
    const char* before = script.getNext();
    EXPECT_EQ(getGameId(script), "Caption");
    EXPECT_EQ(script.getNext(), before);
    // A preset game_identifier is returned without scanning the script.
    script.game_identifier = "Given";
    EXPECT_EQ(getGameId(script), "Given");
}

}  // namespace
