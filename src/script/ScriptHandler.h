#pragma once

#include "archive/BaseReader.h"
#include "archive/DirPaths.h"
#include "common/AddressCache.h"
#include "common/ResourceLimits.h"
#include "common/StringUtil.h"
#include "script/ByteBuffer.h"
#include "script/Expression.h"
#include "script/LabelName.h"
#include "script/ReadLog.h"
#include "script/Variables.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

struct GameFileRead;
struct GameFileStream;
class LabelFinder;

// The script store: the whole game script in one byte buffer, the labels
// that index it, and the questions about positions in it (which label and
// line an address belongs to, where a line starts). Every later stage works
// on addresses into this buffer, which is built once at start-up and never
// changes afterwards.
class ScriptHandler {
public:
    // One of the fixed file names under which a game's script may be stored.
    struct ScriptFilename {
        const char* filename;
        int encryption_mode;  // 0 plain, 1 mask, 2 cycling key, 3 key table + mask
        bool is_cp932;
    };
    static const std::array<ScriptFilename, 8>& scriptFilenames();

    struct LabelInfo {
        // Without "*", lower case. Like the addresses, it points into the
        // store: a copy of the record stays good until the next readScript.
        LabelName name;
        const char* label_header = nullptr;  // the "*" that begins the label
        const char* start_address = nullptr; // where its first statement begins
        int start_line = 0;                  // zero-based line of the "*" line
        int num_of_lines = 0;
    };

    ScriptHandler();
    ScriptHandler(const ScriptHandler&) = delete;
    ScriptHandler& operator=(const ScriptHandler&) = delete;

    // Finds, unscrambles and indexes the script. `filename` is the
    // "--script" name or empty. Returns 0, or -1 after printing why.
    int readScript(DirPaths* search_paths, const CBString& filename);
    // Reads one file to its end and appends it decoded to `out` (the
    // script's line-end and byte-order rules applied, and one LF of its
    // own after it), `labels` scanning what is appended as it arrives
    // (it must have scanned all of `out` before). Returns the LF bytes
    // appended. Mode 3 without a key table is fatal.
    size_t readScriptSub(GameFileStream& file, ByteBuffer& out, int encryption_mode, bool strip_bom,
                         LabelFinder& labels);
    // Indexes the labels of the buffer as it stands.
    int labelScript();

    // The label records live as long as the script: the references stay
    // valid until the next readScript. An empty record stands for "none".
    const LabelInfo& findLabel(const CBString& name);
    bool hasLabel(const CBString& name) const;
    // findLabel, and the label entered in the label log.
    const LabelInfo& lookupLabel(const CBString& name);
    const LabelInfo& lookupLabelNext(const CBString& name);
    const LabelInfo& getLabelByAddress(const char* address) const;
    const LabelInfo& getLabelByLine(int line) const;
    int getLineByAddress(const char* address, bool absolute) const;
    const char* getAddressByLine(int line) const;
    int getOffset(const char* address) const { return static_cast<int>(address - scriptStart()); }
    const char* getAddress(int offset) const { return scriptStart() + offset; }
    const std::vector<LabelInfo>& labels() const { return label_info; }

    // The files the buffer was read from, in buffer order: the host path
    // and the zero-based buffer line where each file's first line lies.
    // Each file ends with one line of its own (the LF that keeps files
    // apart), so a file's lines keep their numbers inside the buffer.
    struct ScriptFile {
        CBString path;
        int first_line = 0;
    };
    const std::vector<ScriptFile>& scriptFiles() const { return script_files; }
    // The file holding one-based buffer line `line`, and the one-based line
    // within it in *file_line; null before a script was read.
    const ScriptFile* fileOfLine(int line, int* file_line) const;

    // root + name, plain concatenation.
    FILE* fileopen(const CBString& root, const CBString& name, const char* mode) const;
    // In the save folder, or in the first search directory where it opens.
    enum class Where { SEARCH_PATHS, SAVE_FOLDER };
    FILE* fileopen(const CBString& name, const char* mode, Where where = Where::SEARCH_PATHS) const;

    // Installs a 256-byte substitution table for encryption mode 3; with
    // nullptr, restores the identity and clears the flag.
    void setKeyTable(const unsigned char* table);
    bool hasKeyTable() const { return key_table_flag; }
    // The table to hand to archive readers; null when none is in use.
    const unsigned char* keyTable() const { return key_table_flag ? key_table.data() : nullptr; }

    // The current reader of game files other than the script: loose files,
    // then archives. Replaced whole when the script selects an archive kind.
    std::unique_ptr<BaseReader> cBR;

    // Reporters of the script store; both print to standard error.
    [[noreturn]] void errorAndExit(const CBString& message) const;
    void errorWarning(const CBString& message) const;
    // Warnings printed through the script's reporters in this run.
    mutable int warning_count = 0;

    const char* scriptStart() const { return script_buffer.data(); }
    // One past the last script byte; a zero byte sits there as a sentinel.
    const char* scriptEnd() const { return script_buffer.data() + script_length; }
    bool isUtf8File() const { return utf8_file_flag; }
    int screenMode() const { return screen_mode; }
    int globalVariableBorder() const { return global_variable_border; }

    // Where the script was found; "game.id" is looked up there.
    CBString script_path;
    CBString game_identifier;
    // The save folder, ending with the path separator; set by start-up.
    CBString save_dir;
    int script_length = 0;

    // ---- Tokenizer ----
    enum { END_NONE = 0, END_COMMA = 1 };

    // Reads the next statement head: a command word, label, comment,
    // separator or display text (with variables interpolated and inline
    // tags translated). Marks its position as read unless no_kidoku.
    // Inline: every statement starts here, most with a separator or a word
    // read before.
    const CBString& readToken(bool no_kidoku = false)
    {
        end_status = END_NONE;
        current_variable.reset();
        text_flag = false;
        current_script = next_script;
        const char* p = current_script;
        while (*p == ' ' || *p == '\t') ++p;
        if (!no_kidoku) markAsKidoku(p);

        // The separators that follow most statements are tokens of their
        // own, never built.
        if (const CBString* separator = separatorToken(*p)) {
            token_ = separator;
            word_read = nullptr;
            if (!no_kidoku) markAsKidoku(++p);
            next_script = checkComma(p);
            return *separator;
        }
        // A command word read before at this address: only words are kept.
        if (WordToken* known = word_tokens.find(p)) {
            next_script = known->next;
            end_status = known->end_status;
            word_read = known;
            token_ = &known->word;
            return known->word;
        }
        return readNewToken(p, no_kidoku);
    }
    // The token read last, the same text until the next is read. A word
    // read before at its address is not copied: the text is where it was
    // kept.
    const CBString& token() const { return *token_; }
    // The token to change in place, or to replace (a text display that
    // stands a string in for the text of a line).
    CBString& editableToken()
    {
        if (token_ != &string_buffer) string_buffer = *token_;
        token_ = &string_buffer;
        word_read = nullptr;
        return string_buffer;
    }
    // The label token at next_script ("*name", or "$n" for a label named
    // by a string variable).
    const CBString& readLabel();
    void skipToken();
    void skipLine(int lines = 1);
    void setCurrent(const char* address) { current_script = next_script = address; }
    void pushCurrent(const char* address);
    void popCurrent();
    const char* getCurrent() const { return current_script; }
    const char* getNext() const { return next_script; }
    bool isText() const { return text_flag; }
    // The interpreter's note on the command word just read (what it found
    // the word to name), kept beside that word's reading at its address so
    // that a statement run again finds it at once. Null when the token just
    // read is no command word or has no note yet; the store never looks
    // inside a note, and a note must depend on nothing but the word.
    const void* wordNote() const { return word_read ? word_read->note : nullptr; }
    void setWordNote(const void* note)
    {
        if (word_read) word_read->note = note;
    }
    bool hasMoreArgs() const { return (end_status & END_COMMA) != 0; }
    int getEndStatus() const { return end_status; }
    // Past the blanks at address and one comma with the blanks after it;
    // a comma sets END_COMMA. Inline: every token and argument ends here.
    const char* checkComma(const char* address)
    {
        while (*address == ' ' || *address == '\t') ++address;
        if (*address == ',') {
            end_status |= END_COMMA;
            for (++address; *address == ' ' || *address == '\t';) ++address;
        }
        return address;
    }
    bool compareString(const char* word);
    int checkPtr();
    // The token's byte at offset (its terminating zero at the end); outside
    // it, a message and 0.
    char readStrBuf(int offset) const
    {
        const char* text = token_->c_str();
        if (offset == 0) return text[0];  // the first byte, or the zero of an empty token
        if (offset > 0 && static_cast<size_t>(offset) <= token_->size()) return text[offset];
        return readStrBufOutside(offset);
    }
    void enableTextgosub(bool enable) { textgosub_flag = enable; }
    void setLinepage(bool enable) { linepage_flag = enable; }
    void setClickstr(const CBString& text);
    int checkClickstr(const char* address, bool recursive = false) const;
    void checkalias(const CBString& name) const;

    // ---- Variables and expressions ----
    using VariableData = ::VariableData;
    using ArrayVariable = ::ArrayVariable;

    int parseInt(const char** p);
    int parseIntExpression(const char** p);
    void readNextOp(const char** p, int* op, int* value);
    int calcArithmetic(int a, int op, int b);
    void parseArray(const char** p, int& array_no, std::vector<int>& indices);
    CBString parseStr(const char** p);

    // The deepest the argument readers nest into "(", "%", "?" and "[".
    static constexpr int MAX_PARSE_NESTING = 256;
    // Inline: a lone constant or variable read before at its address (most
    // arguments of a loop) is answered from what was kept.
    int readInt()
    {
        end_status = END_NONE;
        current_variable.reset();
        current_script = next_script;
        if (loneReadAllowed()) {
            if (const IntArgument* known = int_arguments.find(current_script)) {
                // What reading it leaves behind.
                next_script = known->next;
                end_status = known->end_status;
                if (!known->variable) {
                    current_variable.type = VAR_INT | VAR_CONST;
                    return known->number;
                }
                current_variable.type = VAR_INT;
                current_variable.var_no = known->number;
                return variable_data[static_cast<size_t>(known->number)].num;
            }
        }
        return readNewInt();
    }
    CBString readStr();
    Expression readIntExpr();
    Expression readStrExpr();
    Expression readExpr();
    // The values readIntExpr().as_int() and readStrExpr().as_string() give,
    // without building the expression.
    int readIntValue() { return readInt(); }
    CBString readStrValue();
    // A string argument naming a label, and that label, found and logged:
    // readStrValue then lookupLabel, with the same effects and errors. A
    // literal "*label" is remembered by its address, so a jump that runs
    // again neither reads nor looks it up again.
    const LabelInfo& readLabelArgument();
    // Whether readExpr would read the next argument as an integer.
    bool integerArgumentNext() const
    {
        const char* p = next_script;
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '(') ++p;
        return *p == '%' || *p == '?' || *p == '+' || *p == '-' || (*p >= '0' && *p <= '9');
    }
    CBString readBareword();
    void declareDim();

    void setNumVariable(int no, int value);
    VariableData& getVariableData(int no) { return variable_data[static_cast<size_t>(clampVariableNumber(no))]; }
    ArrayVariable* getArray(int array_no);
    // Every declared array, by ascending number.
    const std::map<int, ArrayVariable>& arrayVariables() const { return arrays; }
    // The element the indices name; fatal when they do not fit the array.
    int32_t& getoffs(ArrayVariable& array, const std::vector<int>& indices);
    CBString stringFromInteger(int value, int width, bool zero_pad = false, bool full_width = false) const;
    void addIntVariable(const char** p);
    void addStrVariable(const char** p);
    const VariableInfo& currentVariable() const { return current_variable; }

    std::map<CBString, int> num_alias;
    std::map<CBString, CBString> str_alias;

    // What a script may make the engine hold; not touched by reset().
    ResourceLimits limits;
    // Stops with the string limits' error when a string variable (or a
    // value being built) would hold `new_bytes`: more than one string may
    // hold, or more than all of them may hold together. `var_no` is the
    // variable about to be replaced (its old bytes do not count), or -1.
    void checkStringRoom(size_t new_bytes, int var_no = -1) const;

    // Clears variables, arrays, aliases, logs and tokenizer state.
    void reset();

    // ---- Read-state and logs ----
    void markAsKidoku(const char* address = nullptr)
    {
        if (kidoku_marking) markRead(address);
    }
    bool isKidoku() const { return last_read; }
    void loadKidokuData();
    void saveKidokuData();
    LogInfo label_log{"Quelnallog.dat"};
    LogInfo file_log{"Quelnaflog.dat"};

    // Read positions; the tokenizer moves them.
    const char* current_script = nullptr;
    const char* next_script = nullptr;

private:
    void readHeader();
    void readGameIdFile();
    int scriptLineForErrors() const;
    bool readNumberedScripts(const CBString& dir, const char* extension, bool strip_bom, GameFileStream first,
                             ByteBuffer& buffer, LabelFinder& labels);

    ByteBuffer script_buffer;
    std::vector<ScriptFile> script_files;
    int buffered_lines = 0;  // lines of the files appended so far
    // Appends one file's decoded bytes and records where its lines start
    // (under its host path, or `name` when it has none).
    void appendScriptFile(const CBString& name, GameFileStream& file, ByteBuffer& buffer,
                          int encryption_mode, bool strip_bom, LabelFinder& labels);
    std::vector<LabelInfo> label_info;
    ByteBuffer label_names;  // what the records' names point into
    // The label records of the label lines found, and their index.
    void buildLabels(LabelFinder& found);
    // The label index: a hash table of label numbers, built once by
    // buildLabels (Labels.cpp).
    std::vector<uint64_t> label_slots;
    static constexpr size_t NO_LABEL = static_cast<size_t>(-1);
    void indexLabels(const LabelFinder& found);
    // The number of the label named `lower_name` (lower case, no "*"), or
    // NO_LABEL. Where names repeat, the later label.
    size_t labelIndex(const CBString& lower_name) const;
    const LabelInfo no_label{};
    // The label log's version at which each label was last entered in it:
    // a jump to a label already logged leaves the log alone.
    std::vector<unsigned> label_logged;
    // Enters a label in the label log, once per version of the log.
    void logLabel(const LabelInfo& label)
    {
        const size_t index = static_cast<size_t>(&label - label_info.data());
        if (index < label_logged.size() && label_logged[index] == label_log.version()) return;
        logNewLabel(index);
    }
    void logNewLabel(size_t index);
    // The literal label arguments read so far: the label's index, and the
    // end of the argument with the comma state it left.
    struct LabelArgument {
        size_t label = 0;
        const char* next = nullptr;
        int end_status = 0;
    };
    AddressCache<LabelArgument, 10> label_arguments;
    // The lone integer arguments (a decimal constant or "%n") read so far:
    // the value or variable number, and the end of the argument with the
    // comma state it left.
    struct IntArgument {
        bool variable = false;
        int32_t number = 0;  // the variable number, clamped, when variable
        const char* next = nullptr;
        int end_status = 0;
    };
    AddressCache<IntArgument, 10> int_arguments;
    // The command words read so far, by the address of their first byte:
    // the word in lower case and what reading it left behind. A word
    // depends on nothing but the bytes, which never change once loaded.
    struct WordToken {
        CBString word;
        const char* next = nullptr;
        int end_status = 0;
        const void* note = nullptr;
    };
    AddressCache<WordToken, 11> word_tokens;
    WordToken* word_read = nullptr;  // the entry of the token just read, when a word
    // Tokens are built here, but for words read before: the token read last
    // is the text token_ points at.
    CBString string_buffer;
    const CBString* token_ = &string_buffer;
    DirPaths* archive_path = nullptr;
    int screen_mode = 0;
    int global_variable_border = 200;
    bool utf8_file_flag = true;
    std::array<unsigned char, 256> key_table{};
    bool key_table_flag = false;

    // Tokenizer state.
    char readStrBufOutside(int offset) const;
    void markRead(const char* address);
    const char* readWord(const char* p);
    void readWordToken(const char* p);
    const CBString& readNewToken(const char* p, bool no_kidoku);
    // The tokens of the statement separators: a line end, ":" and "~".
    static const CBString LINE_END_TOKEN, COLON_TOKEN, TILDE_TOKEN;
    static const CBString* separatorToken(char c)
    {
        if (c == '\n') return &LINE_END_TOKEN;
        if (c == ':') return &COLON_TOKEN;
        if (c == '~') return &TILDE_TOKEN;
        return nullptr;
    }
    void readOldStyleText(const char*& p, bool no_kidoku);
    bool readMarkedText(const char*& p);
    void appendInterpolation(const char*& p);
    const char* pushed_current_script = nullptr;
    const char* pushed_next_script = nullptr;
    int end_status = END_NONE;
    bool text_flag = true;
    bool textgosub_flag = false;
    bool linepage_flag = false;
    std::set<unsigned short> clickstr_set;

    // Variable store.
    // The readers would nest three deep for a lone operand.
    bool loneReadAllowed() const { return parse_nesting_depth + 3 <= MAX_PARSE_NESTING; }
    int readNewInt();
    int parseIntOperand(const char** p);
    CBString parseStrPiece(const char** p);
    std::vector<VariableData> variable_data = std::vector<VariableData>(VARIABLE_RANGE + 1);
    std::map<int, ArrayVariable> arrays;
    VariableInfo current_variable;
    int string_pieces_read = 0;  // how many "+"-joined pieces readStr took
    int parse_nesting_depth = 0;  // bounds the readers' recursion

    // Read-state.
    std::vector<unsigned char> kidoku_buffer;
    bool kidoku_marking = false;
    bool last_read = false;
};

// Derives the mode-3 key table from an EXE: the inverse of the first run of
// 256 distinct consecutive byte values. False when the bytes hold no such run.
bool deriveKeyTable(const std::vector<unsigned char>& exe_bytes, std::array<unsigned char, 256>& table);
