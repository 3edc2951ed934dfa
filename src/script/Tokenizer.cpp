// Splitting the script into statement heads: command words, labels,
// comments, separators and display text.

#include "script/LabelScanner.h"
#include "script/ScriptEncoding.h"
#include "script/ScriptHandler.h"

#include "common/ProgramExit.h"

#include <array>
#include <cstring>

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsOldStyleText(char c)
{
    // strchr would also find the terminating zero of its own set.
    if (c == '\0') return false;
    return (static_cast<unsigned char>(c) & 0x80) || isAsciiDigit(c) || std::strchr("@\\/%?$[(!#,\"", c) != nullptr;
}

// Each byte that may continue a command word, folded to lower case; 0 for
// every other byte.
constexpr std::array<char, 256> wordBytes()
{
    std::array<char, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c - 'A' + 'a');
    for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c);
    table['_'] = '_';
    return table;
}
constexpr std::array<char, 256> WORD_BYTES = wordBytes();

const char* const BAREWORDS[] = {"black", "white", "clear", "none", "fchk", "lchk",
                                 "on",    "off",   "remove", "step", "to"};

}  // namespace

const CBString ScriptHandler::LINE_END_TOKEN = "\n";
const CBString ScriptHandler::COLON_TOKEN = ":";
const CBString ScriptHandler::TILDE_TOKEN = "~";

// readToken's reading of what is neither a separator nor a word it has read
// before.
const CBString& ScriptHandler::readNewToken(const char* p, bool no_kidoku)
{
    string_buffer.clear();
    token_ = &string_buffer;
    word_read = nullptr;
    for (;;) {
        char c = *p;
        // Command words first: most statements are commands, and neither
        // text marker is a letter.
        if (isAsciiLetter(c) || c == '_') {
            readWordToken(p);
            return string_buffer;
        } else if (const CBString* separator = separatorToken(c)) {
            // Before the text checks: no text marker is a separator.
            token_ = separator;
            if (!no_kidoku) markAsKidoku(++p);
        } else if (c == ';') {
            const char* lf = p;
            while (*lf != '\n' && *lf != '\0') ++lf;
            string_buffer.assign(p, lf);
            if (*lf == '\n') string_buffer += '\n';
            p = lf;
        } else if (c == script_text::textMarker()) {
            bool ended_at_lf = readMarkedText(p);
            text_flag = true;
            if (ended_at_lf && !(textgosub_flag && linepage_flag)) {
                string_buffer += '\n';
                if (!no_kidoku) markAsKidoku(++p);
            }
        } else if (startsOldStyleText(c)) {
            readOldStyleText(p, no_kidoku);
        } else if (c == '*') {
            current_script = p;
            next_script = p;
            return readLabel();
        } else if (c != '\0') {
            std::fprintf(stderr, "readToken: skip unknown heading character %c (%x)\n", c, static_cast<unsigned char>(c));
            ++p;
            continue;
        }
        break;
    }

    next_script = checkComma(p);
    return *token_;
}

// The command word starting at p as the token, kept by its address for
// the next reading there (each pass of a loop).
void ScriptHandler::readWordToken(const char* p)
{
    next_script = checkComma(readWord(p));
    word_read = &word_tokens.store(p, {string_buffer, next_script, end_status, nullptr});
}

// A command word, lower case, appended to string_buffer; returns its end.
// Words are a few letters: a byte at a time costs less than a copy call,
// and one table lookup both tells a word byte and folds its case.
const char* ScriptHandler::readWord(const char* p)
{
    for (;; ++p) {
        const char c = WORD_BYTES[static_cast<unsigned char>(*p)];
        if (c == '\0') return p;
        string_buffer.push_back(c);
    }
}

// Text without markers: ends at the line end, before a text marker, or
// (while text subroutines run) after a click-wait character. Blanks are
// dropped; variables after "%", "?" and "$" are replaced by their values.
void ScriptHandler::readOldStyleText(const char*& p, bool no_kidoku)
{
    bool continue_flag = true;
    char previous_single = 0;
    for (;;) {
        int size = script_text::charSize(p);
        bool clickstr_checked = textgosub_flag && previous_single != '_';
        if (size <= 1) {
            char c = *p;
            if (c == '%' || c == '?') {
                string_buffer += stringFromInteger(parseInt(&p), -1);
            } else if (c == '$') {
                addStrVariable(&p);
            } else {
                if (clickstr_checked && checkClickstr(p) != 0) continue_flag = false;
                string_buffer += c;
                ++p;
                if (isAsciiDigit(c) && (isBlank(*p) || *p == script_text::textMarker()) && (string_buffer.size() & 1))
                    string_buffer += ' ';
            }
            previous_single = c;
        } else {
            if (clickstr_checked && checkClickstr(p) != 0) continue_flag = false;
            string_buffer.append(p, static_cast<size_t>(size));
            p += size;
            previous_single = 0;
        }
        if (*p == '\n' || *p == '\0') break;
        if (!continue_flag) {
            text_flag = true;
            return;
        }
        if (*p == script_text::textMarker()) break;
        p = skipBlanks(p);
    }
    text_flag = true;
    if (*p == '\n' && !(textgosub_flag && linepage_flag)) {
        string_buffer += '\n';
        if (!no_kidoku) markAsKidoku(++p);
    }
}

// Text between markers, with "{...}" interpolations and inline tags. Stops
// on the line end (left for the caller; returns true) or after the closing
// marker.
bool ScriptHandler::readMarkedText(const char*& p)
{
    const char marker = script_text::textMarker();
    const bool tags = script_text::tagsEnabled();
    ++p;
    if (*p == marker) {
        ++p;
        return false;
    }
    while (*p != marker && *p != '\n' && *p != '\0') {
        if ((*p == '\\' || *p == '@') && (p[1] == '\n' || p[1] == '\0')) {
            string_buffer += *p++;
            return *p == '\n';
        }
        if (*p == '{' && (p[1] == '$' || p[1] == '%' || p[1] == '?')) {
            appendInterpolation(p);
            continue;
        }
        if (tags && *p == '~') {
            p = script_text::appendTagGroup(p, string_buffer);
            continue;
        }
        // The character's bytes as written: a joiner or a "|" must reach the
        // display, where it keeps ligatures apart.
        int length = script_text::charSize(p);
        string_buffer.append(p, static_cast<size_t>(length > 0 ? length : 1));
        p += length > 0 ? length : 1;
    }
    if (*p == marker) {
        ++p;
        return false;
    }
    return *p == '\n';
}

void ScriptHandler::appendInterpolation(const char*& p)
{
    const char* close = p + 1;
    while (*close != '}' && *close != '\n' && *close != '\0') ++close;
    if (*close != '}') errorAndExit("interpolation missing }");

    const char* expression = p + 1;
    if (*expression == '$') {
        CBString text = parseStr(&expression);
        if (!text.empty() && text[0] == script_text::textMarker()) text.erase(0, 1);
        string_buffer += text;
    } else {
        string_buffer += stringFromInteger(parseInt(&expression), -1);
    }
    p = close + 1;
}

const CBString& ScriptHandler::readLabel()
{
    end_status = END_NONE;
    word_read = nullptr;
    token_ = &string_buffer;
    current_script = next_script;
    LabelToken token = scanLabelToken(current_script);
    if (token.is_variable) {
        const char* p = token.variable_at + 1;
        int no = parseInt(&p);
        string_buffer = getVariableData(no).str;
        next_script = checkComma(p);
        return string_buffer;
    }
    string_buffer = token.text;
    if (token.followed_by_comma) end_status |= END_COMMA;
    next_script = token.end;
    return string_buffer;
}

void ScriptHandler::skipToken()
{
    current_script = skipBlanks(current_script);
    const char* p = current_script;
    bool in_quotes = false;
    bool text_to_end = false;
    while (*p != '\n' && *p != '\0') {
        int size = script_text::charSize(p);
        if (*p == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && size > 1) {
            text_to_end = true;
        } else if (!in_quotes && !text_to_end && (*p == ':' || *p == ';')) {
            next_script = p;
            return;
        }
        p += size > 0 ? size : 1;
    }
    next_script = (text_to_end && *p == '\n') ? p + 1 : p;
}

void ScriptHandler::skipLine(int lines)
{
    const char* p = current_script;
    const char* end = scriptEnd();
    for (int i = 0; i < lines && p < end; ++i) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        p = lf ? static_cast<const char*>(lf) + 1 : end;
    }
    current_script = next_script = p;
}

void ScriptHandler::pushCurrent(const char* address)
{
    pushed_current_script = current_script;
    pushed_next_script = next_script;
    current_script = next_script = address;
}

void ScriptHandler::popCurrent()
{
    current_script = pushed_current_script;
    next_script = pushed_next_script;
}

bool ScriptHandler::compareString(const char* word)
{
    next_script = skipBlanks(next_script);
    const char* p = next_script;
    for (; *word; ++word, ++p)
        if (*p == '\0' || lowerAscii(*p) != lowerAscii(*word)) return false;
    return true;
}

int ScriptHandler::checkPtr()
{
    current_script = next_script;
    const char* p = skipBlanks(current_script);
    if (*p == 'i' || *p == 's') {
        char kind = *p;
        current_script = p;
        next_script = p + 1;
        return kind;
    }
    return 0;
}

char ScriptHandler::readStrBufOutside(int offset) const
{
    std::fprintf(stderr, "readStrBuf outside buffer (offs %d, len %u)\n", offset,
                 static_cast<unsigned>(token_->size()));
    return 0;
}

void ScriptHandler::setClickstr(const CBString& text)
{
    clickstr_set.clear();
    const char* p = text.c_str();
    bool first = true;
    while (*p) {
        int length = 0;
        unsigned short code = script_text::decode(p, &length);
        if (!(first && code == static_cast<unsigned char>(script_text::textMarker()))) clickstr_set.insert(code);
        first = false;
        p += length > 0 ? length : 1;
    }
}

int ScriptHandler::checkClickstr(const char* address, bool recursive) const
{
    if (*address == '@' || *address == '\\') return 1;
    int length = 0;
    unsigned short code = script_text::decode(address, &length);
    if (length <= 0 || clickstr_set.count(code) == 0) return 0;
    if (!recursive && checkClickstr(address + length, true) != 0) return 0;
    return length;
}

void ScriptHandler::checkalias(const CBString& name) const
{
    for (const char* word : BAREWORDS)
        if (name == word) std::fprintf(stderr, "Warning: alias `%s' may conflict with some barewords\n", name.c_str());
}
