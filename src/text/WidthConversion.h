#pragma once

#include <cstdint>

#include "common/StringUtil.h"

// Half-width <-> full-width conversion of text in file_encoding. Only the
// characters that convert are re-encoded; every other byte is copied as it
// was, so nothing is lost (invalid bytes included).

// Space -> U+3000, '!'..'~' -> U+FF01..U+FF5E, half-width katakana
// U+FF65..U+FF9F -> full-width katakana (the sound marks to U+309B/U+309C).
CBString hantozen(const CBString& s);
// The inverse: U+FF01..U+FF5E -> ASCII, U+3000 -> space, full-width katakana
// with a single half-width form -> that form. Voiced katakana stay as they
// are. Used on the caption to derive the game identifier.
CBString zentohan(const CBString& s);

// The same mappings on single codes; codes without a counterpart come back unchanged.
uint16_t hantozenCode(uint16_t code);
uint16_t zentohanCode(uint16_t code);
