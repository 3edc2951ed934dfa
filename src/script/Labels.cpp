// The label index and the address/line arithmetic over the script buffer.

#include "script/LabelFinder.h"
#include "script/ScriptHandler.h"

#include <algorithm>

// Loading reads the label lines with a LabelFinder as the script arrives;
// this reads them from the finished buffer at once.
int ScriptHandler::labelScript()
{
    LabelFinder found;
    found.finish(scriptStart(), static_cast<size_t>(script_length));
    buildLabels(found);
    return 0;
}

void ScriptHandler::buildLabels(LabelFinder& found)
{
    label_info.clear();
    label_logged.clear();
    label_arguments.clear();
    int_arguments.clear();
    word_tokens.clear();
    word_read = nullptr;
    token_ = &string_buffer;
    const char* const start = scriptStart();
    const int total_lines = static_cast<int>(found.lineEnds());
    const std::vector<LabelFinder::Label>& labels = found.labels();
    label_names = found.takeNames();

    // Each record written once, field by field, while its line is at hand
    // (a resize first would write them all once more).
    label_info.reserve(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const LabelFinder::Label& line = labels[i];
        LabelInfo& label = label_info.emplace_back();
        label.name = LabelName(label_names.data() + line.name, line.name_length);
        label.label_header = start + line.header;
        label.start_address = start + line.start;
        label.start_line = line.line;
        const int next_line = i + 1 < labels.size() ? labels[i + 1].line : total_lines;
        label.num_of_lines = next_line - label.start_line + (line.statements_on_label_line ? 1 : 0);
    }
    indexLabels(found);
}

namespace {

// A slot of the label index: the high half of the name's hash in its high
// half (the low bits choose the slot; so a probe compares names only when
// the hashes agree), label number + 1 in the low half; 0 is an empty slot.
uint64_t labelSlot(uint64_t hash, size_t index)
{
    return (hash & 0xFFFFFFFF00000000ull) | static_cast<uint32_t>(index + 1);
}

bool sameHash(uint64_t slot, uint64_t hash) { return (slot >> 32) == (hash >> 32); }

size_t labelOfSlot(uint64_t slot) { return static_cast<uint32_t>(slot) - size_t(1); }

bool isLowerCaseKey(const CBString& name)
{
    if (!name.empty() && name[0] == '*') return false;
    for (char c : name)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

}  // namespace

void ScriptHandler::indexLabels(const LabelFinder& found)
{
    // Open addressing, at most half full.
    size_t slots = 16;
    while (slots < 2 * label_info.size()) slots *= 2;
    label_slots.assign(slots, 0);
    const size_t mask = slots - 1;
    const std::vector<LabelFinder::Label>& labels = found.labels();
    // The slots a label lands on are all over a table larger than the
    // cache: asking for the slot of a label some way ahead lets those
    // fetches overlap.
    constexpr size_t AHEAD = 16;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i + AHEAD < labels.size()) __builtin_prefetch(&label_slots[labels[i + AHEAD].hash & mask], 1);
        const uint64_t hash = labels[i].hash;
        const LabelName& name = label_info[i].name;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            uint64_t& entry = label_slots[slot];
            // A later label of the same name takes the slot.
            if (entry == 0 || (sameHash(entry, hash) && label_info[labelOfSlot(entry)].name == name)) {
                entry = labelSlot(hash, i);
                break;
            }
        }
    }
}

size_t ScriptHandler::labelIndex(const CBString& lower_name) const
{
    if (label_slots.empty()) return NO_LABEL;
    const size_t mask = label_slots.size() - 1;
    const uint64_t hash = labelNameHash(lower_name.data(), lower_name.size());
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t entry = label_slots[slot];
        if (entry == 0) return NO_LABEL;
        if (sameHash(entry, hash) && label_info[labelOfSlot(entry)].name == lower_name) return labelOfSlot(entry);
    }
}

const ScriptHandler::LabelInfo& ScriptHandler::findLabel(const CBString& name)
{
    // Names read from the script come lower case and without "*": those are
    // looked up as they are.
    const bool as_given = isLowerCaseKey(name);
    CBString key;
    if (!as_given) key = toLowerAscii(!name.empty() && name[0] == '*' ? name.substr(1) : name);
    const CBString& wanted = as_given ? name : key;
    const size_t found = labelIndex(wanted);
    if (found == NO_LABEL) errorAndExit("Label \"" + wanted + "\" is not found.");
    return label_info[found];
}

bool ScriptHandler::hasLabel(const CBString& name) const
{
    CBString key = (!name.empty() && name[0] == '*') ? name.substr(1) : name;
    return labelIndex(toLowerAscii(key)) != NO_LABEL;
}

void ScriptHandler::logNewLabel(size_t index)
{
    // The versions are kept for every label once the first is logged.
    if (label_logged.size() != label_info.size()) label_logged.assign(label_info.size(), 0);
    if (label_logged[index] == label_log.version()) return;
    label_log.add(label_info[index].name, *this);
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
