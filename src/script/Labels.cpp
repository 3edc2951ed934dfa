// The label index and the address/line arithmetic over the script buffer.

#include "script/LabelScanner.h"
#include "script/ScriptHandler.h"

#include <algorithm>
#include <cstring>

int ScriptHandler::labelScript()
{
    label_info.clear();
    label_index.clear();
    label_logged.clear();
    label_arguments.clear();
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

namespace {

bool isLowerCaseKey(const CBString& name)
{
    if (!name.empty() && name[0] == '*') return false;
    for (char c : name)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

}  // namespace

const ScriptHandler::LabelInfo& ScriptHandler::findLabel(const CBString& name)
{
    // Names read from the script come lower case and without "*": those are
    // looked up as they are.
    const bool as_given = isLowerCaseKey(name);
    CBString key;
    if (!as_given) key = toLowerAscii(!name.empty() && name[0] == '*' ? name.substr(1) : name);
    auto found = label_index.find(as_given ? name : key);
    if (found == label_index.end()) errorAndExit("Label \"" + (as_given ? name : key) + "\" is not found.");
    return label_info[found->second];
}

bool ScriptHandler::hasLabel(const CBString& name) const
{
    CBString key = (!name.empty() && name[0] == '*') ? name.substr(1) : name;
    return label_index.count(toLowerAscii(key)) > 0;
}

void ScriptHandler::logLabel(const LabelInfo& label)
{
    const size_t index = static_cast<size_t>(&label - label_info.data());
    if (label_logged.size() != label_info.size()) label_logged.assign(label_info.size(), 0);
    if (label_logged[index] == label_log.version()) return;
    label_log.add(label.name, *this);
    label_logged[index] = label_log.version();
}

const ScriptHandler::LabelInfo& ScriptHandler::lookupLabel(const CBString& name)
{
    const LabelInfo& label = findLabel(name);
    logLabel(label);
    return label;
}

const ScriptHandler::LabelInfo& ScriptHandler::lookupLabelNext(const CBString& name)
{
    // The label the name finds is the one the index holds: of duplicates,
    // the last.
    const LabelInfo& label = findLabel(name);
    const size_t index = static_cast<size_t>(&label - label_info.data());
    if (index + 1 >= label_info.size()) return no_label;
    logLabel(label);
    return label_info[index + 1];
}

namespace {

// Index of the label that holds `key`: the first whose successor starts
// after it, else the last; 0 when there are no labels. Labels start in
// buffer order, so the successor is found by a binary search.
template <typename Key, typename Start>
size_t containingLabel(const std::vector<ScriptHandler::LabelInfo>& labels, Key key, Start start_of)
{
    if (labels.size() < 2) return 0;
    auto successor = std::upper_bound(labels.begin() + 1, labels.end(), key,
                                      [&](Key k, const ScriptHandler::LabelInfo& l) { return k < start_of(l); });
    return static_cast<size_t>(successor - labels.begin()) - 1;
}

}  // namespace

const ScriptHandler::LabelInfo& ScriptHandler::getLabelByAddress(const char* address) const
{
    if (label_info.empty()) return no_label;
    return label_info[containingLabel(label_info, address, [](const LabelInfo& l) { return l.start_address; })];
}

const ScriptHandler::LabelInfo& ScriptHandler::getLabelByLine(int line) const
{
    if (label_info.empty()) return no_label;
    return label_info[containingLabel(label_info, line, [](const LabelInfo& l) { return l.start_line; })];
}

int ScriptHandler::getLineByAddress(const char* address, bool absolute) const
{
    // Without labels, or before the first one, lines count from the start of
    // the buffer.
    const LabelInfo& label = getLabelByAddress(address);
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
    const LabelInfo& label = getLabelByLine(line);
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
