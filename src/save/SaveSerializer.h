#pragma once

#include "common/StringUtil.h"
#include "save/FileIOBuffer.h"

#include <cstddef>
#include <cstdint>

// Script coordinates become screen coordinates by multiplying by ratio1 and
// dividing by ratio2; files hold script coordinates. Passed in rather than
// read from the globals, so a file is read and written the same way in a
// test as in the engine. Multiplies first, in 64 bits; a ratio of 0 counts
// as 1.
struct ScreenRatio {
    int ratio1 = 1;
    int ratio2 = 1;

    int32_t toScreen(int32_t script_value) const;
    int32_t toScript(int32_t screen_value) const;
};

// Why a file was refused (or could not be written). One code per message
// the engine may want to tell apart.
enum class SaveError {
    NONE,
    DAMAGED,                // cut short, a count or length outside the data or the shapes
    NEWER_VERSION,          // "Save file is newer than %d.%d, please use the latest Tavrel.\n"
    OLD_VERSION,            // "Old Mireth save files are not supported. ..."
    UNKNOWN_NESTING_MODE,   // a stack entry of a mode other than 0, 1 and 2 (reading)
    UNHANDLED_NESTING_MODE, // the same found while writing
    FOREIGN_STACK_LAYOUT,   // the family format's positive-count stack
    TOO_LARGE,              // a string or the whole file beyond the caps
};

// The outcome of a parse or a write: NONE, or the reason and one line of
// text (ending in "\n") for the engine's reporter.
struct SaveResult {
    SaveError error = SaveError::NONE;
    CBString message;

    bool ok() const { return error == SaveError::NONE; }
    explicit operator bool() const { return ok(); }
};

// Caps on sizes taken from a file, checked before anything is allocated.
constexpr size_t MAX_SAVE_FILE_BYTES = size_t(64) << 20;
constexpr size_t MAX_SAVE_STRING_BYTES = size_t(1) << 20;

// One object that measures, writes or reads, so that one function per
// record describes its bytes for every direction and a field cannot be
// written and then forgotten on load:
//
//     void syncBar(SaveSerializer& s, Bar& bar) { s.syncInt(bar.value); ... }
//
// When saving, the sync calls only read the referenced values. When
// loading, reading is strict: the first field that is cut short, too long
// or out of range marks the serializer failed with one message; from then
// on every sync call leaves its value alone and reads nothing, so a caller
// checks failed() once at the end (and in loops, to stop early). Loading
// should go into a fresh record that is applied only on success.
class SaveSerializer {
public:
    enum class Mode { MEASURE, WRITE, READ };

    SaveSerializer(FileIOBuffer& io, Mode mode, ScreenRatio ratio = {});

    bool isLoading() const { return mode_ == Mode::READ; }
    bool isSaving() const { return mode_ != Mode::READ; }
    Mode mode() const { return mode_; }

    void syncInt(int32_t& value);
    void syncByte(uint8_t& value);
    void syncStr(CBString& value);
    // A coordinate: written as script value, read back as screen value.
    void syncCoord(int32_t& value);
    // A field whose written value is fixed. On reading it has to be there;
    // its value is ignored, or with checkFixedFields() must equal the
    // written one, which catches a file whose body drifted out of step
    // (another game's array shapes, a foreign layout) early.
    void skipInt(int32_t written_value);
    void skipByte(uint8_t written_value);
    void skipStr();
    void checkFixedFields(bool on) { check_fixed_ = on; }

    // Names the record being synced, for the failure message ("in sprite
    // record 12"). index < 0: no number.
    void enter(const char* record, int index = -1);

    // Marks the serializer failed; the first failure wins. `what` says what
    // was wrong, without the position, which is added.
    void fail(SaveError error, const char* what);
    bool failed() const { return error_ != SaveError::NONE; }
    SaveError error() const { return error_; }
    // "<what> in <record> (byte <offset>)", or empty.
    const CBString& failure() const { return failure_; }

    // Position in the buffer; bytes left to read.
    size_t position() const { return io_.io_position; }
    size_t remaining() const;

private:
    bool canRead(size_t count);

    FileIOBuffer& io_;
    Mode mode_;
    ScreenRatio ratio_;
    bool check_fixed_ = false;
    const char* record_ = "header";
    int record_index_ = -1;
    SaveError error_ = SaveError::NONE;
    CBString failure_;
};
