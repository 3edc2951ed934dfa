// The label index and the address/line arithmetic over the script buffer.

#include "script/LabelScanner.h"
#include "script/ScriptHandler.h"

#include "script/ByteScan.h"

#include <algorithm>
#include <cstring>

namespace {

// A label name's bytes (letters, digits, "_") in lower case; 0 for the
// bytes that end a name.
struct NameBytes {
    char lower[256] = {};
    NameBytes()
    {
        for (int c = 0; c < 256; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') lower[c] = static_cast<char>(c);
            if (c >= 'A' && c <= 'Z') lower[c] = static_cast<char>(c - 'A' + 'a');
        }
    }
};
const NameBytes name_bytes;

char nameByte(char c) { return name_bytes.lower[static_cast<unsigned char>(c)]; }

// Whether the "*" at `star` is the first thing on its line but blanks.
bool startsLine(const char* star, const char* buffer_start)
{
    const char* p = star;
    while (p > buffer_start && isBlank(p[-1])) --p;
    return p == buffer_start || p[-1] == '\n';
}

// FNV-1a: names are short, and this spreads them well enough.
size_t hashName(const char* text, size_t length)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
}

}  // namespace

// A label line is one whose first byte but blanks is "*". Rather than
// visit every line, the scan looks at 64 bytes at a time for stars and line
// ends together, and counts the line ends in bulk. A label's name, positions and line count are the
// tokenizer's reading of its line (scanLabelToken): the name's letters,
// digits and "_" in lower case after the "*" and any blanks; its statements
// start on the next line, or on the label's own line when something other
// than blanks and one comma follows the name (that line then counts twice).
int ScriptHandler::labelScript()
{
    label_info.clear();
    label_logged.clear();
    label_arguments.clear();
    int_arguments.clear();
    word_tokens.clear();
    word_read = nullptr;
    token_ = &string_buffer;
    const char* const start = scriptStart();
    const char* const end = scriptEnd();

    struct LabelLine {
        const char* star;
        int line;
    };
    std::vector<LabelLine> label_lines;
    // One pass, 64 bytes at a time: where the stars are, and the line ends
    // before each that begins a line.
    int line = 0;
    const char* p = start;
    for (; end - p >= 64; p += 64) {
        const byte_scan::Masks2 masks =
            byte_scan::matchMasks64(reinterpret_cast<const unsigned char*>(p), '*', '\n');
        for (uint64_t stars = masks.first; stars != 0; stars &= stars - 1) {
            const unsigned at = static_cast<unsigned>(__builtin_ctzll(stars));
            if (!startsLine(p + at, start)) continue;
            const uint64_t before = masks.second & ((uint64_t(1) << at) - 1);
            label_lines.push_back({p + at, line + __builtin_popcountll(before)});
        }
        line += __builtin_popcountll(masks.second);
    }
    for (; p < end; ++p) {
        if (*p == '*' && startsLine(p, start)) label_lines.push_back({p, line});
        line += *p == '\n';
    }
    const int total_lines = line;

    label_info.resize(label_lines.size());
    for (size_t i = 0; i < label_lines.size(); ++i) {
        LabelInfo& label = label_info[i];
        const char* p = skipBlanks(label_lines[i].star + 1);
        const char* name_end = p;
        while (nameByte(*name_end)) ++name_end;
        label.name.assign(p, name_end);
        for (char& c : label.name) c = nameByte(c);
        p = skipBlanks(name_end);
        if (*p == ',') p = skipBlanks(p + 1);

        label.label_header = label_lines[i].star;
        label.start_line = label_lines[i].line;
        const int next_line = i + 1 < label_lines.size() ? label_lines[i + 1].line : total_lines;
        label.num_of_lines = next_line - label.start_line;
        if (*p == '\n') {
            label.start_address = skipBlanks(p + 1);
        } else {
            label.start_address = p;
            ++label.num_of_lines;
        }
    }
    indexLabels();
    return 0;
}

namespace {

// A slot of the label index: the name's hash in the high half (so that a
// probe compares names only when the hashes agree), label number + 1 in
// the low half; 0 is an empty slot.
uint64_t labelSlot(size_t hash, size_t index)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(hash)) << 32) | static_cast<uint32_t>(index + 1);
}

bool sameHash(uint64_t slot, size_t hash) { return static_cast<uint32_t>(slot >> 32) == static_cast<uint32_t>(hash); }

size_t labelOfSlot(uint64_t slot) { return static_cast<uint32_t>(slot) - size_t(1); }

bool isLowerCaseKey(const CBString& name)
{
    if (!name.empty() && name[0] == '*') return false;
    for (char c : name)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

}  // namespace

void ScriptHandler::indexLabels()
{
    // Open addressing, at most half full.
    size_t slots = 16;
    while (slots < 2 * label_info.size()) slots *= 2;
    label_slots.assign(slots, 0);
    for (size_t i = 0; i < label_info.size(); ++i) {
        const CBString& name = label_info[i].name;
        const size_t hash = hashName(name.data(), name.size());
        for (size_t slot = hash & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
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
    const size_t hash = hashName(lower_name.data(), lower_name.size());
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
