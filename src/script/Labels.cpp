// The label index and the address/line arithmetic over the script buffer.

#include "script/LabelScanner.h"
#include "script/ScriptHandler.h"

#include <algorithm>
#include <cstring>

int ScriptHandler::labelScript()
{
    label_info.clear();
    label_index.clear();
    const char* p = scriptStart();
    const char* end = scriptEnd();
    int line = 0;
    while (p < end) {
        p = skipBlanks(p);
        if (*p == '*') {
            LabelToken token = scanLabelToken(p);
            LabelInfo label;
            label.name = token.text.empty() ? CBString() : token.text.substr(1);
            label.label_header = p;
            label.start_line = line;
            label.num_of_lines = 1;
            p = token.end;
            if (*p == '\n') {
                label.start_address = skipBlanks(p + 1);
                p = p + 1;
                ++line;
                label_info.push_back(label);
                continue;
            }
            // Statements on the label's own line: it starts right there, and
            // the rest of the line is counted like any other line.
            label.start_address = p;
            label_info.push_back(label);
        }
        if (!label_info.empty()) ++label_info.back().num_of_lines;
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        p = lf ? static_cast<const char*>(lf) + 1 : end;
        ++line;
    }
    for (size_t i = 0; i < label_info.size(); ++i) label_index[label_info[i].name] = i;
    return 0;
}

ScriptHandler::LabelInfo ScriptHandler::findLabel(CBString name)
{
    if (!name.empty() && name[0] == '*') name.erase(0, 1);
    name = toLowerAscii(name);
    auto found = label_index.find(name);
    if (found == label_index.end()) errorAndExit("Label \"" + name + "\" is not found.");
    return label_info[found->second];
}

bool ScriptHandler::hasLabel(const CBString& name) const
{
    CBString key = (!name.empty() && name[0] == '*') ? name.substr(1) : name;
    return label_index.count(toLowerAscii(key)) > 0;
}

ScriptHandler::LabelInfo ScriptHandler::lookupLabel(const CBString& name)
{
    LabelInfo label = findLabel(name);
    label_log.add(label.name, *this);
    return label;
}

ScriptHandler::LabelInfo ScriptHandler::lookupLabelNext(const CBString& name)
{
    LabelInfo label = findLabel(name);
    CBString key = label.name;
    size_t index = label_index.find(key)->second;
    if (index + 1 >= label_info.size()) return LabelInfo();
    label_log.add(key, *this);
    return label_info[index + 1];
}

namespace {

// Index of the label that holds `key`: the first whose successor starts
// after it, else the last; 0 when there are no labels.
template <typename Key, typename Start>
size_t containingLabel(const std::vector<ScriptHandler::LabelInfo>& labels, Key key, Start start_of)
{
    for (size_t i = 0; i + 1 < labels.size(); ++i)
        if (start_of(labels[i + 1]) > key) return i;
    return labels.empty() ? 0 : labels.size() - 1;
}

}  // namespace

ScriptHandler::LabelInfo ScriptHandler::getLabelByAddress(const char* address) const
{
    if (label_info.empty()) return LabelInfo();
    return label_info[containingLabel(label_info, address, [](const LabelInfo& l) { return l.start_address; })];
}

ScriptHandler::LabelInfo ScriptHandler::getLabelByLine(int line) const
{
    if (label_info.empty()) return LabelInfo();
    return label_info[containingLabel(label_info, line, [](const LabelInfo& l) { return l.start_line; })];
}

int ScriptHandler::getLineByAddress(const char* address, bool absolute) const
{
    // Without labels, or before the first one, lines count from the start of
    // the buffer.
    LabelInfo label = getLabelByAddress(address);
    const char* from = label.label_header;
    int base_line = label.start_line;
    if (!from || address < from) {
        from = scriptStart();
        base_line = 0;
    }
    int lf_count = static_cast<int>(std::count(from, std::min(address, scriptEnd()), '\n'));
    if (absolute) return base_line + lf_count + 1;
    return base_line + lf_count - label.start_line;
}

const char* ScriptHandler::getAddressByLine(int line) const
{
    // Lines before the first label count from the start of the buffer.
    LabelInfo label = getLabelByLine(line);
    const bool from_label = label.label_header && line >= label.start_line;
    const char* p = from_label ? label.label_header : scriptStart();
    int to_skip = from_label ? line - label.start_line : line;
    const char* end = scriptEnd();
    for (; to_skip > 0 && p < end; --to_skip) {
        while (p < end && *p != '\n') ++p;
        if (p < end) ++p;
    }
    return p;
}
