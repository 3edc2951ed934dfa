#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "common/StringUtil.h"

class GlyphCoverage;

// The ligature trie: byte sequences of UTF-8 text that are drawn as one
// typographic character ("fi" as U+FB01, two apostrophes as U+201D, ...).
// Edited by the ligature commands and the script reset on the main thread;
// read by every decode that passes a fontinfo.
struct ligatures {
    uint16_t code = 0;   // 0: no ligature ends here
    int key_length = 0;  // bytes from the root to this node
    std::map<unsigned char, std::unique_ptr<ligatures>> children;

    // The longest ligature starting at p (not reading at or past end) whose
    // code the face can draw (any code without a fontinfo); this node itself
    // is the last candidate. Null when none applies.
    const ligatures* find(const char* p, const char* end, const GlyphCoverage* fontinfo) const;
};

extern ligatures ligs;

// Groups of built-in ligatures, combined as bits.
enum LigatureGroup {
    LIGATURES_QUOTES = 1,
    LIGATURES_PUNCTUATION = 2,
    LIGATURES_F = 4,
    LIGATURES_ESCAPES = 8,
};
// The reset state: quotes and escapes.
constexpr int DEFAULT_LIGATURE_GROUPS = LIGATURES_QUOTES | LIGATURES_ESCAPES;

// An empty key is ignored: it would replace every character.
void AddLigature(const CBString& key, uint16_t code);
void DeleteLigature(const CBString& key);
void ClearLigatures();
void DefaultLigatures(int groups);
