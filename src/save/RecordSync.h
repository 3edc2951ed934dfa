#pragma once

#include "common/StringUtil.h"
#include "save/SaveFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>

// Binds the fields of a saved game's record (SaveFileRecord, in file form)
// to the live fields that hold them, in one direction per run: CAPTURE
// copies live -> saved (a save), APPLY saved -> live (a load). A component
// names each of its saved fields once, in one sync(RecordSync&,
// SaveFileRecord&) that serves both directions, so a field cannot be saved
// and then forgotten on load. Each conversion between the file's form and
// the live one sits here with its way back.
//
// Apply only copies values. What must be built from them (pictures loaded
// from their names, sounds started) is the engine's work after the syncs,
// and a record is applied only after the whole file was read and checked.
class RecordSync {
public:
    enum class Direction { CAPTURE, APPLY };

    explicit RecordSync(Direction direction) : direction_(direction) {}
    bool capturing() const { return direction_ == Direction::CAPTURE; }
    bool applying() const { return direction_ == Direction::APPLY; }

    // The same form in both places.
    void value(int32_t& saved, int32_t& live) { copy(saved, live); }
    void text(CBString& saved, CBString& live) { copy(saved, live); }

    // A switch stored as `when_on` / `when_off`; on load only `when_on`
    // turns it on, any other value off.
    // Either width the file uses (int32_t, uint8_t); the values take the
    // stored field's type.
    template <class Stored>
    void flag(Stored& saved, bool& live, std::common_type_t<Stored> when_on = 1,
              std::common_type_t<Stored> when_off = 0)
    {
        if (capturing()) saved = live ? when_on : when_off;
        else live = saved == when_on;
    }
    // A switch stored as 1 / 0 that any non-zero value turns on.
    void anyFlag(int32_t& saved, bool& live)
    {
        if (capturing()) saved = live ? 1 : 0;
        else live = saved != 0;
    }

    // Stored as it is; on load a negative value leaves the live one alone
    // (its "none" is the live side's to decide).
    void nonNegative(int32_t& saved, int32_t& live)
    {
        if (capturing()) saved = live;
        else if (saved >= 0) live = saved;
    }

    // Colours: bytes both ways, or integers held to 0..255 on load.
    template <class Colour>
    void colour(uint8_t& red, uint8_t& green, uint8_t& blue, Colour& live)
    {
        copy(red, live.r);
        copy(green, live.g);
        copy(blue, live.b);
    }
    template <class Colour>
    void clampedColour(int32_t& red, int32_t& green, int32_t& blue, Colour& live)
    {
        clampedByte(red, live.r);
        clampedByte(green, live.g);
        clampedByte(blue, live.b);
    }

    // A rectangle stored by its inclusive edges, held live as x, y, w, h.
    template <class Rectangle>
    void edges(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, Rectangle& live)
    {
        if (capturing()) {
            left = live.x;
            top = live.y;
            right = live.x + live.w - 1;
            bottom = live.y + live.h - 1;
        } else {
            live = Rectangle{left, top, right - left + 1, bottom - top + 1};
        }
    }

    // A sprite's visibility bits (see spriteVisibilityBits). On load only
    // `visible` and `visible_when` are taken: whether the sprite shows in
    // the current mode follows the auto mode of the moment, not the file.
    void visibility(int32_t& bits, bool& visible, bool mode_visible, int32_t& visible_when)
    {
        if (capturing()) {
            bits = spriteVisibilityBits(visible, mode_visible, visible_when);
        } else {
            visible = visibleFromBits(bits);
            visible_when = visibleWhenFromBits(bits);
        }
    }

    // A record the live side makes on demand (bars, number displays): its
    // `exists` flag in the file. On load the old one goes and a fresh one
    // is made when the file has it. True when there is one to sync.
    template <class T>
    bool present(bool& exists, std::unique_ptr<T>& live)
    {
        if (capturing()) {
            exists = live != nullptr;
        } else {
            live.reset();
            if (exists) live = std::make_unique<T>();
        }
        return exists;
    }

    // Any other conversion, both ways side by side: to_saved(live) on
    // capture, to_live(saved) on apply.
    template <class Saved, class Live, class ToSaved, class ToLive>
    void convert(Saved& saved, Live& live, ToSaved to_saved, ToLive to_live)
    {
        if (capturing()) saved = to_saved(static_cast<const Live&>(live));
        else live = to_live(static_cast<const Saved&>(saved));
    }

private:
    template <class T>
    void copy(T& saved, T& live)
    {
        if (capturing()) saved = live;
        else live = saved;
    }
    void clampedByte(int32_t& saved, uint8_t& live)
    {
        if (capturing()) saved = live;
        else live = uint8_t(std::clamp(saved, 0, 255));
    }

    Direction direction_;
};
