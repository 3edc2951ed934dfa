/*
 * Exercises ScriptHandler's tokenizer on scripts loaded through the fixture: what readToken
 * returns and the hasMoreArgs and isText flags after each token, the per-address kept readings of
 * command words and their notes, fatal and warned input, click-character and line-page breaks, and
 * the position helpers around reading. Token bundles a token with its two flags so that a whole
 * sequence compares in one EXPECT_EQ. The Tokenizer fixture's tokens() reads until the buffer's
 * terminating NUL, and in no_kidoku mode it steps over separators itself. Each script ends with
 * the LF the loader appends, so every expected list ends with a "\n" token.
 */
#include "ScriptFixture.h"

#include "common/ProgramExit.h"

#include <cctype>
#include <set>

namespace {

// One read: the token text, whether a comma followed it (hasMoreArgs), and whether it was text
// (isText).
struct Token {
    std::string text;
    bool comma;
    bool is_text;
};

bool operator==(const Token& a, const Token& b)
{
    return a.text == b.text && a.comma == b.comma && a.is_text == b.is_text;
}

// Prints LFs as \n so a failing token shows on one line of test output.
std::ostream& operator<<(std::ostream& out, const Token& t)
{
    out << "{\"";
    for (char c : t.text) {
        if (c == '\n') out << "\\n";
        else out << c;
    }
    return out << "\", comma=" << t.comma << ", text=" << t.is_text << "}";
}

class Tokenizer : public ScriptFixture {
protected:
    // Every token up to the end of the buffer.
    std::vector<Token> tokens(bool no_kidoku = false)
    {
        std::vector<Token> result;
        // The guard caps a run at 200 tokens, so a tokenizer that stops advancing fails instead of
        // hanging.
        for (int guard = 0; guard < 200; ++guard) {
            const CBString& token = script.readToken(no_kidoku);
            // The end is an empty token with the position on the NUL; an empty marked text "^^" is
            // also empty but not at the end, so both checks are needed.
            if (token.empty() && *script.getNext() == '\0') break;
            result.push_back({token, script.hasMoreArgs(), script.isText()});
            // In no_kidoku mode the position stays on the separator, so without this step the same
            // ":" or LF would be read again forever.
            if (no_kidoku && (token == "\n" || token == ":")) script.setCurrent(script.getNext() + 1);
        }
        return result;
    }
};

struct TokenCase {
    const char* name;
    std::string script;
    std::vector<Token> expected;
};

class TokenKinds : public Tokenizer, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TokenKinds, ReadAsExpected)
{
    loadText(GetParam().script);
    // Variable 10 and string variable 3 feed the Interpolation and OldStyleVariables cases.
    script.getVariableData(10).num = 42;
    script.getVariableData(3).str = "three";
    EXPECT_EQ(tokens(), GetParam().expected);
}

// In CommaAfterWord the comma is consumed with "print" and reported through hasMoreArgs, leaving
// the script's LF and the appended LF as tokens; old-style text drops blanks between multi-byte
// characters but keeps "1 x" as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenKinds,
    ::testing::Values(
        TokenCase{"CommandWordLowered", "MOV", {{"mov", false, false}, {"\n", false, false}}},
        TokenCase{"CommaAfterWord", "print ,\n", {{"print", true, false}, {"\n", false, false}, {"\n", false, false}}},
        TokenCase{"Separators", "a:b~c",
                  {{"a", false, false}, {":", false, false}, {"b", false, false}, {"~", false, false},
                   {"c", false, false}, {"\n", false, false}}},
        TokenCase{"CommentIncludesItsLf", "; note\nend",
                  {{"; note\n", false, false}, {"\n", false, false}, {"end", false, false}, {"\n", false, false}}},
        TokenCase{"Label", "*Start", {{"*start", false, false}, {"\n", false, false}}},
        TokenCase{"MarkedText", "^Hello^ :end",
                  {{"Hello", false, true}, {":", false, false}, {"end", false, false}, {"\n", false, false}}},
        TokenCase{"MarkedTextToLineEnd", "^Hello\nend", {{"Hello\n", false, true}, {"end", false, false}, {"\n", false, false}}},
        TokenCase{"EmptyMarkedText", "^^", {{"", false, true}, {"\n", false, false}}},
        TokenCase{"DoubledTildeIsOneTilde", "^a~~b^", {{"a~b", false, true}, {"\n", false, false}}},
        TokenCase{"Interpolation", "^Score {%10} pts, {$3}^", {{"Score 42 pts, three", false, true}, {"\n", false, false}}},
        TokenCase{"ClickWaitAtLineEnd", "^Wait@\n^Page\\\n",
                  {{"Wait@\n", false, true}, {"Page\\\n", false, true}, {"\n", false, false}}},
        TokenCase{"OldStyleDropsBlanks", "\xE3\x81\x82 \xE3\x81\x84@\n",
                  {{"\xE3\x81\x82\xE3\x81\x84@\n", false, true}, {"\n", false, false}}},
        TokenCase{"OldStyleVariables", "%10$3?\n", {{"42three0\n", false, true}, {"\n", false, false}}},
        TokenCase{"OldStyleDigitAlignment", "1 x\n", {{"1 x\n", false, true}, {"\n", false, false}}},
        TokenCase{"OldStyleStopsAtMarker", "12^a^", {{"12", false, true}, {"a", false, true}, {"\n", false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A command word is read once per address: reading the same statements
// again gives the same tokens, positions and comma states, and each word
// brings back the note the interpreter left on it there, and only there.
TEST_F(Tokenizer, WordsReadAgainGiveTheSameTokensAndTheirNotes)
{
    // Two statements on one line, a word with a leading underscore, text, a label and a last bare
    // word give four command words at four addresses.
    loadText("MOV %0,1 : _add ,%0\nmov %1,2\n^text^\n*lbl\nmov\n");
    struct Read {
        std::string token;
        const char* next;
        bool comma;
        bool is_text;
    };
    // Forty distinct addresses serve as notes; indexing by guard gives each word its own note.
    static const char marks[40] = {};
    const auto isWord = [](const std::string& token) {
        return std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_';
    };
    // The first pass leaves a note on each word; the second pass only reads notes back and should
    // see them.
    const auto readAll = [&](std::vector<const void*>& notes, bool leave_notes) {
        std::vector<Read> reads;
        script.setCurrent(script.scriptStart());
        for (int guard = 0; guard < 40; ++guard) {
            const CBString& token = script.readToken();
            if (token.empty() && *script.getNext() == '\0') break;
            reads.push_back({token, script.getNext(), script.hasMoreArgs(), script.isText()});
            notes.push_back(script.wordNote());
            if (leave_notes && !script.isText() && isWord(token)) script.setWordNote(&marks[guard]);
            // Skip each word's arguments, as a command would.
            if (!script.isText() && token != "\n" && token != ":" && token[0] != '*') script.skipToken();
        }
        return reads;
    };

    std::vector<const void*> first_notes, second_notes;
    const std::vector<Read> first = readAll(first_notes, true);
    const std::vector<Read> second = readAll(second_notes, false);
    ASSERT_EQ(first.size(), second.size());
    std::vector<std::string> words;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].token, second[i].token) << i;
        // Equal next pointers show the kept reading restores the position after the word, not only
        // its text.
        EXPECT_EQ(first[i].next, second[i].next) << i;
        EXPECT_EQ(first[i].comma, second[i].comma) << i;
        // Nothing has been noted before the first pass, so every note it reads is null.
        EXPECT_EQ(first_notes[i], nullptr) << i;
        const bool word = !first[i].is_text && !first[i].token.empty() && isWord(first[i].token);
        if (word) words.push_back(first[i].token);
        // Notes come back for exactly the words; separators, text and labels never carry one.
        EXPECT_EQ(second_notes[i] != nullptr, word) << first[i].token;
    }
    EXPECT_EQ(words, (std::vector<std::string>{"mov", "_add", "mov", "mov"}));
    std::set<const void*> distinct(second_notes.begin(), second_notes.end());
    distinct.erase(nullptr);
    // Three "mov" words keep three separate notes, so notes belong to addresses, not to spellings.
    EXPECT_EQ(distinct.size(), 4u);
}

// A token changed in place (a line-page wait, a string shown as a text
// line) is a copy: the kept reading of a word and the separators stay as
// the script has them.
TEST_F(Tokenizer, EditingTheTokenLeavesKeptReadingsAlone)
{
    // editableToken gives a copy that token() and readStrBuf both see, and the edited token has no
    // note.
    loadText("mov %0,1\n");
    // The second pass must read "mov" and "\n" unedited, showing the first pass's edits never
    // reached the kept readings.
    for (int pass = 0; pass < 2; ++pass) {
        script.setCurrent(script.scriptStart());
        ASSERT_EQ(script.readToken(), "mov");
        script.editableToken() += "@";
        EXPECT_EQ(script.token(), "mov@");
        EXPECT_EQ(script.readStrBuf(3), '@');
        EXPECT_EQ(script.wordNote(), nullptr);
        script.skipToken();
        ASSERT_EQ(script.readToken(), "\n");
        script.editableToken().insert(0, "x");
        EXPECT_EQ(script.token(), "x\n");
    }
    script.setCurrent(script.scriptStart());
    EXPECT_EQ(script.readToken(), "mov");
    script.skipToken();
    EXPECT_EQ(script.readToken(), "\n");
}

// Reading the word consumes the blank after it, leaving next on the argument's "%" with no comma
// seen.
TEST_F(Tokenizer, MovLeavesNextAtArgument)
{
    loadText("mov %0,1\n");
    EXPECT_EQ(script.readToken(), "mov");
    EXPECT_FALSE(script.hasMoreArgs());
    EXPECT_EQ(*script.getNext(), '%');
}

// Each "&" is skipped with its own warning, printed with the character's code in hexadecimal.
TEST_F(Tokenizer, UnknownHeadingCharacterIsSkipped)
{
    loadText("&&end\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(script.readToken(), "end");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "readToken: skip unknown heading character & (26)\nreadToken: skip unknown heading character & (26)\n");
}

// An interpolation opened with "{" and no closing "}" stops the program.
TEST_F(Tokenizer, InterpolationWithoutBraceIsFatal)
{
    loadText("^Score {%10 pts^\n");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(script.readToken(), ProgramExit);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("interpolation missing }"), std::string::npos);
}

// A single "~" with no matching one stops with status 1, while the doubled "~~" seen earlier is a
// literal tilde.
TEST_F(Tokenizer, LoneTildeIsFatalWithStatusOne)
{
    loadText("^text ~b\n");
    ::testing::internal::CaptureStderr();
    try {
        script.readToken();
        FAIL();
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: non-matching ~tags~\n");
}

// The group between tildes is replaced by control bytes rather than copied into the text, and the
// expected bytes are compared exactly.
TEST_F(Tokenizer, TagGroupBecomesControlCodes)
{
    loadText("^a~b =20~c^\n");
    EXPECT_EQ(script.readToken(), std::string("a\x14\x17\x14\xFF" "c"));
}

// In a code page 932 script, backquoted text keeps "~" as an ordinary character.
TEST_F(Tokenizer, CodePage932TildeIsOrdinary)
{
    loadText("`a~b~c`\n", true);
    EXPECT_EQ(script.readToken(), "a~b~c");
    EXPECT_TRUE(script.isText());
}

TEST_F(Tokenizer, ClickstrBreaksOldStyleTextAfterLastClickCharacter)
{
    // U+3002 (ideographic full stop) is a click character. A run of them
    // breaks only after its last member; "_" before one suppresses it.
    const std::string stop = "\xE3\x80\x82";
    const std::string a = "\xE3\x81\x82";  // old-style text starts with a multi-byte character
    loadText(a + stop + a + stop + stop + a + "_" + stop + a + stop + "@" + a + "\n");
    script.setClickstr(stop);
    script.enableTextgosub(true);
    // Text breaks right after a click character.
    EXPECT_EQ(script.readToken(), a + stop);
    // A run of two click characters breaks only after the second.
    EXPECT_EQ(script.readToken(), a + stop + stop);
    // The "_" keeps the next click character from breaking, so this token runs on past it to the
    // "@".
    EXPECT_EQ(script.readToken(), a + "_" + stop + a + stop + "@");
    EXPECT_EQ(script.readToken(), a + "\n");
}

// With both textgosub and line-page on, the text token stops before its LF, which then comes as a
// separate token.
TEST_F(Tokenizer, LinepageWithTextgosubKeepsLineEndUnread)
{
    loadText("^Hello\nend\n");
    script.enableTextgosub(true);
    script.setLinepage(true);
    EXPECT_EQ(script.readToken(), "Hello");
    EXPECT_EQ(script.readToken(), "\n");
}

// Reading with no_kidoku leaves current and next both on the ":" instead of moving past it.
TEST_F(Tokenizer, NoKidokuLeavesPositionOnSeparator)
{
    loadText("a:b\n");
    script.readToken(true);
    EXPECT_EQ(script.readToken(true), ":");
    EXPECT_EQ(*script.getCurrent(), ':');
    EXPECT_EQ(*script.getNext(), ':');
}

// The colon inside the quotes does not end the skip; the first colon outside them does.
TEST_F(Tokenizer, SkipTokenStopsAtColonOutsideQuotes)
{
    loadText("mov $1, \"a:b\" : end\n");
    script.readToken();
    script.skipToken();
    EXPECT_EQ(std::string(script.getNext(), 5), ": end");
}

// After multi-byte text the following ":x" does not stop the skip, which lands at the start of the
// next line.
TEST_F(Tokenizer, SkipTokenThroughMultiByteTextToNextLine)
{
    loadText("say \xE3\x81\x82:x\nnext\n");
    script.readToken();
    script.skipToken();
    EXPECT_EQ(std::string(script.getNext(), 4), "next");
}

// skipLine(2) moves past two whole lines; pushCurrent and popCurrent save and restore the position
// around a read elsewhere.
TEST_F(Tokenizer, PositionHelpers)
{
    loadText("one\ntwo\nthree\n");
    script.skipLine(2);
    EXPECT_EQ(script.readToken(), "three");
    const char* after_three = script.getNext();
    script.pushCurrent(script.scriptStart());
    EXPECT_EQ(script.readToken(), "one");
    script.popCurrent();
    EXPECT_EQ(script.getNext(), after_three);
    script.setCurrent(script.scriptStart() + 4);
    // compareString ignores letter case but needs the word to end there, so "twofold" fails
    // against "two".
    EXPECT_TRUE(script.compareString("TWO"));
    EXPECT_FALSE(script.compareString("twofold"));
    // readStrBuf indexes the last token read ("one"), not the script: offset 3 is its terminator,
    // and offsets 9 and -1 fall outside and return 0 with a warning.
    EXPECT_EQ(script.readStrBuf(0), 'o');
    EXPECT_EQ(script.readStrBuf(3), '\0');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(script.readStrBuf(9), 0);
    EXPECT_EQ(script.readStrBuf(-1), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "readStrBuf outside buffer (offs 9, len 3)\nreadStrBuf outside buffer (offs -1, len 3)\n");
}

// checkPtr consumes an "i" or "s" prefix and returns it; after readInt takes "%0" and the comma,
// "s" is found, and a second call on "$1" finds no prefix and returns 0.
TEST_F(Tokenizer, CheckPtrConsumesIOrS)
{
    loadText("getparam i%0, s $1\n");
    script.readToken();
    EXPECT_EQ(script.checkPtr(), 'i');
    EXPECT_EQ(*script.getNext(), '%');
    script.readInt();
    EXPECT_EQ(script.checkPtr(), 's');
    EXPECT_EQ(script.checkPtr(), 0);
}

TEST_F(Tokenizer, BarewordAliasWarning)
{
    ::testing::internal::CaptureStderr();
    // Only aliases whose names are in the warned set print the warning; "hero" prints nothing.
    script.checkalias("white");
    script.checkalias("hero");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: alias `white' may conflict with some barewords\n");
}

// A string variable in label position gives its value as the label, and the comma after it is
// reported and consumed.
TEST_F(Tokenizer, LabelFromStringVariable)
{
    loadText("$5, next\n");
    script.getVariableData(5).str = "*chapter";
    EXPECT_EQ(script.readLabel(), "*chapter");
    EXPECT_TRUE(script.hasMoreArgs());
    EXPECT_EQ(script.readToken(), "next");
}

}  // namespace
