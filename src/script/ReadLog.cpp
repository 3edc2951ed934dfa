// The label log, the file log and the read-state: what the player has seen,
// kept in the save folder between runs.

#include "script/ReadLog.h"

#include "common/ProgramExit.h"
#include "platform/FileSystem.h"
#include "script/ScriptEncoding.h"
#include "script/ScriptHandler.h"

#include <algorithm>
#include <cstdio>

namespace {

// Names are stored masked so that the files do not spoil the story when
// opened in an editor. 0xDD turns a quote into 0xFF, a byte that neither
// UTF-8 nor code page 932 text contains, so masked names never hold the
// quote that delimits them.
constexpr unsigned char LOG_MASK = 0xdd;

CBString normalise(const CBString& name)
{
    CBString result;
    const char* p = name.c_str();
    if (*p == '*') ++p;
    while (*p) {
        int size = script_text::charSize(p);
        if (size > 1) {
            for (int i = 0; i < size && *p; ++i) result += *p++;
            continue;
        }
        char c = *p++;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '/') c = '\\';
        result += c;
    }
    return result;
}

}  // namespace

void LogInfo::add(const CBString& name, const ScriptHandler&)
{
    CBString key = normalise(name);
    if (names_.insert(key).second) ordered_.push_back(key);
}

bool LogInfo::find(const CBString& name, const ScriptHandler&) const { return names_.count(normalise(name)) > 0; }

void LogInfo::clear()
{
    ++version_;
    names_.clear();
    ordered_.clear();
}

CBString LogInfo::serialize(const std::vector<CBString>& names)
{
    CBString bytes = formatString("%d\n", static_cast<int>(names.size()));
    for (const CBString& name : names) {
        bytes += '"';
        for (char c : name) bytes += static_cast<char>(static_cast<unsigned char>(c) ^ LOG_MASK);
        bytes += '"';
    }
    return bytes;
}

bool LogInfo::parse(const CBString& bytes, std::vector<CBString>& names)
{
    names.clear();
    size_t lf = bytes.find('\n');
    if (lf == CBString::npos || lf == 0 || lf > 10) return false;
    long long count = 0;
    for (size_t i = 0; i < lf; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') return false;
        count = count * 10 + (bytes[i] - '0');
    }
    size_t pos = lf + 1;
    for (long long n = 0; n < count; ++n) {
        if (pos >= bytes.size() || bytes[pos] != '"') return false;
        size_t close = bytes.find('"', pos + 1);
        if (close == CBString::npos) return false;
        CBString name;
        for (size_t i = pos + 1; i < close; ++i) name += static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ LOG_MASK);
        names.push_back(name);
        pos = close + 1;
    }
    return pos == bytes.size();
}

void LogInfo::read(const ScriptHandler& store)
{
    clear();
    CBString bytes;
    if (!platform::readWholeFile(store.save_dir + filename_, bytes)) return;
    std::vector<CBString> names;
    if (!parse(bytes, names)) {
        std::fprintf(stderr, "Warning: %s is damaged and was ignored\n", filename_.c_str());
        return;
    }
    for (const CBString& name : names) add(name, store);
}

void LogInfo::write(const ScriptHandler& store) const
{
    if (!platform::writeFileAtomically(store.save_dir + filename_, serialize(ordered_))) {
        std::fprintf(stderr, "can't write %s\n", filename_.c_str());
        exitProgram(-1);
    }
}

// markAsKidoku's work once marking is on.
void ScriptHandler::markRead(const char* address)
{
    if (!address) address = current_script;
    if (!address || address < scriptStart() || address > scriptEnd()) return;
    size_t offset = static_cast<size_t>(address - scriptStart());
    if (offset / 8 >= kidoku_buffer.size()) return;
    unsigned char bit = static_cast<unsigned char>(1u << (offset % 8));
    last_read = (kidoku_buffer[offset / 8] & bit) != 0;
    kidoku_buffer[offset / 8] |= bit;
}

// A read-state written for another length of the script (the game was
// patched since) still holds the bits of every byte both versions share: a
// longer file is read as far as this script reaches, a shorter one as far as
// it goes, and the rest counts as unread. Throwing it away instead would
// lose all read-state of the game at the next exit.
void ScriptHandler::loadKidokuData()
{
    kidoku_marking = true;
    const size_t saved_bytes = static_cast<size_t>(script_length) / 8;
    kidoku_buffer.assign(saved_bytes + 1, 0);
    FILE* file = platform::openFile(save_dir + "kidoku.dat", "rb");
    if (!file) return;
    const size_t got = saved_bytes ? std::fread(kidoku_buffer.data(), 1, saved_bytes, file) : 0;
    // A read that failed half-way keeps the bytes it delivered.
    std::fill(kidoku_buffer.begin() + static_cast<long>(got), kidoku_buffer.end(), 0);
    std::fclose(file);
}

void ScriptHandler::saveKidokuData()
{
    size_t saved_bytes = static_cast<size_t>(script_length) / 8;
    if (kidoku_buffer.size() < saved_bytes) return;
    CBString bytes(kidoku_buffer.begin(), kidoku_buffer.begin() + static_cast<long>(saved_bytes));
    if (!platform::writeFileAtomically(save_dir + "kidoku.dat", bytes))
        std::fprintf(stderr, "can't write kidoku.dat\n");
}
