// Arbitrary bytes as a whole game script, read statement by statement the
// way the interpreter walks it: every token with readToken, the arguments
// of commands passed over with skipToken or skipLine. The first byte picks
// the encoding (odd: "0.utf", even: "0.txt") and the tokenizer's modes.
// Fatal script errors are expected outcomes; reading outside the buffer,
// a crash or a read position that leaves the script are faults.

#include "ScriptFuzz.h"

#include "script/ScriptEncoding.h"

using script_fuzz::check;

namespace {

bool isCommandWord(const CBString& token)
{
    if (token.empty()) return false;
    char c = token[0];
    return (c >= 'a' && c <= 'z') || c == '_';
}

void checkInside(const ScriptHandler& script)
{
    check(script.getNext() >= script.scriptStart() && script.getNext() <= script.scriptEnd());
    check(script.getCurrent() >= script.scriptStart() && script.getCurrent() <= script.scriptEnd());
}

// Variables, an array and (with textgosub) click-wait characters that
// interpolations and text lines can refer to.
void prepare(ScriptHandler& script, uint8_t modes, bool utf8)
{
    script.getVariableData(0).num = 123;
    script.getVariableData(1).num = -7;
    script.getVariableData(1).str = "one";
    script.getVariableData(2).str = utf8 ? "^marked~i~" : "`marked";
    script.num_alias["five"] = 5;
    script.str_alias["name"] = "alias text";
    static const char dim_line[] = "?1[3][4]\n";
    script.setCurrent(dim_line);
    script.declareDim();
    if (modes & 2) {
        script.enableTextgosub(true);
        script.setClickstr(utf8 ? "!?\xE3\x80\x82" : "!?\x81\x42");
    }
    if (modes & 4) script.setLinepage(true);
    script.loadKidokuData();  // marks read positions from here on
}

void tokenize(ScriptHandler& script, bool no_kidoku)
{
    const char* end = script.scriptEnd();
    const int max_tokens = 2 * script.script_length + 100;
    int stalls = 0;
    script.setCurrent(script.scriptStart());
    for (int i = 0; i < max_tokens && script.getNext() < end; ++i) {
        const char* before = script.getNext();
        try {
            const CBString& token = script.readToken(no_kidoku);
            checkInside(script);
            if (no_kidoku && (token == "\n" || token == ":")) {
                // Without marking, the separator is left for the caller.
                script.setCurrent(script.getNext() + 1);
            } else if (!script.isText() && isCommandWord(token)) {
                if (i % 2 == 0) script.skipToken();
                else script.skipLine();
            }
        } catch (const ProgramExit&) {
            script.skipLine();  // resume after the line that failed
        }
        checkInside(script);
        const char* next = script.getNext();
        if (next < end && *next == '\0') {
            // A zero byte inside the script ends every scan: step over it.
            script.setCurrent(next + 1);
            stalls = 0;
            continue;
        }
        stalls = next > before ? 0 : stalls + 1;
        if (stalls >= 3) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    script_fuzz::quietStandardStreams(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t modes = size > 0 ? data[0] : 1;
    const bool utf8 = (modes & 1) != 0;
    script_fuzz::writeScript(reinterpret_cast<const char*>(data), size, utf8);

    ScriptHandler script;
    if (!script_fuzz::loadScript(script, utf8)) return 0;
    check(script.script_length >= 1 && *script.scriptEnd() == '\0');
    prepare(script, modes, utf8);
    tokenize(script, (modes & 8) != 0);

    // The line arithmetic must agree with the buffer wherever the walk
    // stopped.
    const int line = script.getLineByAddress(script.getNext(), true);
    check(line >= 1);
    const char* start = script.getAddressByLine(line - 1);
    check(start >= script.scriptStart() && start <= script.scriptEnd());
    return 0;
}
