// One line of arbitrary bytes read as command arguments by every reader:
// readExpr, readInt, readStr, readStrExpr and readIntExpr, each from the
// line's start and on through the arguments while a comma says more follow.
// The script declares "?1[3][4]" first; a few variables and aliases are set.
// The first byte picks the encoding (odd: UTF-8, even: code page 932).
// Fatal script errors are expected outcomes; a crash, a sanitizer report or
// a read position that leaves the script is a fault.

#include "ScriptFuzz.h"

using script_fuzz::check;

namespace {

constexpr char PREFIX[] = "dim ?1[3][4]\n";
constexpr int MAX_ARGUMENTS = 64;

void prepare(ScriptHandler& script)
{
    script.setCurrent(script.scriptStart());
    check(script.readToken() == "dim");
    script.declareDim();
    for (int i = 0; i < 4; ++i) {
        script.getVariableData(i).num = i * 1000 - 1;
        script.getVariableData(i).str = formatString("str%d", i);
    }
    script.getVariableData(5).num = 0;             // a divisor that stops the script
    script.getVariableData(6).str = "42";          // a string that reads as a number
    script.getVariableData(7).str = "*start";      // a label held in a variable
    script.getVariableData(10).lower_limit = -5;   // limits
    script.getVariableData(10).upper_limit = 5;
    script.getVariableData(10).limit_flag = true;
    script.num_alias["one"] = 1;
    script.num_alias["big"] = 0x7fffffff;
    script.num_alias["neg"] = -2147483647 - 1;
    script.str_alias["greet"] = "hello";
    script.str_alias["on"] = "bareword alias";
}

void checkInside(const ScriptHandler& script)
{
    check(script.getNext() >= script.scriptStart() && script.getNext() <= script.scriptEnd());
}

// Uses the value the way commands do: reads it, and writes through it when
// it names a variable.
void use(const Expression& expression)
{
    Expression copy = expression;
    if (copy.is_numeric()) {
        int value = copy.as_int();
        if (copy.is_variable()) {
            copy.mutate(value + 1);
            if (copy.type() == Expression::ET_INT_ARRAY) copy.dim();
        }
    } else {
        CBString text = copy.as_string();
        if (copy.is_variable()) copy.append(text.substr(0, 8));
        copy.as_int();  // fatal unless the text is a number
    }
    copy.debug_string();
}

template <typename Reader>
void readAll(ScriptHandler& script, const char* line, Reader reader)
{
    script.setCurrent(line);
    for (int i = 0; i < MAX_ARGUMENTS; ++i) {
        const char* before = script.getNext();
        try {
            reader();
        } catch (const ProgramExit&) {
            return;
        }
        checkInside(script);
        if (!script.hasMoreArgs() || script.getNext() <= before) return;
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
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t length = 0;
    while (length < size && bytes[length] != '\n' && bytes[length] != '\r') ++length;
    const bool utf8 = size == 0 || (data[0] & 1) != 0;

    std::string text = PREFIX;
    text.append(bytes, length);
    text += '\n';
    script_fuzz::writeScript(text.data(), text.size(), utf8);

    ScriptHandler script;
    if (!script_fuzz::loadScript(script, utf8)) return 0;
    prepare(script);
    const char* line = script.scriptStart() + (sizeof(PREFIX) - 1);
    check(line < script.scriptEnd());

    readAll(script, line, [&] { use(script.readExpr()); });
    readAll(script, line, [&] { script.readInt(); });
    readAll(script, line, [&] { script.readStr(); });
    readAll(script, line, [&] { use(script.readStrExpr()); });
    readAll(script, line, [&] { use(script.readIntExpr()); });
    readAll(script, line, [&] { script.readBareword(); });

    // The parsers themselves, on the raw pointer.
    try {
        const char* p = line;
        script.parseIntExpression(&p);
        check(p >= line && p <= script.scriptEnd());
    } catch (const ProgramExit&) {
    }
    try {
        const char* p = line;
        script.parseStr(&p);
        check(p >= line && p <= script.scriptEnd());
    } catch (const ProgramExit&) {
    }
    return 0;
}
