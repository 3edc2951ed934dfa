/*
 * Keeps the global ligature trie ligs. AddLigature walks a key's bytes and creates the missing
 * nodes, each recording its depth in key_length. DeleteLigature clears a key's code and prunes
 * branches left empty. DefaultLigatures adds built-in rows selected by group bits. ligatures::find
 * walks the same byte path to return the longest key whose code the face can draw, and decoders
 * use that node's key_length as the number of bytes consumed.
 */
#include "text/Ligatures.h"

#include "text/Encoding.h"

ligatures ligs;

namespace {

struct LigatureRow {
    int group;
    const char* key;
    uint16_t code;
};

const LigatureRow DEFAULT_ROWS[] = {
    {LIGATURES_QUOTES, "`", 0x2018},
    {LIGATURES_QUOTES, "``", 0x201C},
    {LIGATURES_QUOTES, "'", 0x2019},
    {LIGATURES_QUOTES, "''", 0x201D},
    {LIGATURES_PUNCTUATION, "...", 0x2026},
    {LIGATURES_PUNCTUATION, "--", 0x2013},
    {LIGATURES_PUNCTUATION, "---", 0x2014},
    {LIGATURES_PUNCTUATION, "(c)", 0x00A9},
    {LIGATURES_PUNCTUATION, "(r)", 0x00AE},
    {LIGATURES_PUNCTUATION, "(tm)", 0x2122},
    {LIGATURES_PUNCTUATION, "++", 0x2020},
    {LIGATURES_PUNCTUATION, "+++", 0x2021},
    {LIGATURES_PUNCTUATION, "**", 0x2022},
    {LIGATURES_PUNCTUATION, "%_", 0x00A0},
    {LIGATURES_PUNCTUATION, "%.", 0x2009},
    {LIGATURES_PUNCTUATION, "%-", 0x2011},
    {LIGATURES_F, "ff", 0xFB00},
    {LIGATURES_F, "fi", 0xFB01},
    {LIGATURES_F, "fl", 0xFB02},
    {LIGATURES_F, "ffi", 0xFB03},
    {LIGATURES_F, "ffl", 0xFB04},
    // "#" escapes the characters that would otherwise act (click waits,
    // page waits, image tags, quotes) and itself.
    {LIGATURES_ESCAPES, "#@", '@'},
    {LIGATURES_ESCAPES, "#/", '/'},
    {LIGATURES_ESCAPES, "#\\", '\\'},
    {LIGATURES_ESCAPES, "#_", '_'},
    {LIGATURES_ESCAPES, "#^", '^'},
    {LIGATURES_ESCAPES, "#`", '`'},
    {LIGATURES_ESCAPES, "#!", '!'},
    {LIGATURES_ESCAPES, "##", '#'},
};

bool drawable(const ligatures& node, const GlyphCoverage* fontinfo)
{
    return node.code != 0 && (fontinfo == nullptr || fontinfo->has_char(node.code));
}

// Clears the code at the end of key below node; returns true when node
// itself is left with neither code nor children (the caller removes it).
bool deleteBelow(ligatures& node, const CBString& key, size_t depth)
{
    if (depth == key.size()) {
        node.code = 0;
    } else {
        const auto child = node.children.find(static_cast<unsigned char>(key[depth]));
        // A key that is not in the trie leaves everything unchanged and reports false up the
        // chain.
        if (child == node.children.end()) return false;
        // Pruning runs bottom up: a level erases its child only when the child has neither code
        // nor children. Deleting "ffi" while "ff" remains keeps the "f" and "ff" nodes.
        if (deleteBelow(*child->second, key, depth + 1)) node.children.erase(child);
    }
    return node.code == 0 && node.children.empty();
}

}  // namespace

const ligatures* ligatures::find(const char* p, const char* end, const GlyphCoverage* fontinfo) const
{
    // The deepest drawable node on the path is the longest usable key.
    const ligatures* best = drawable(*this, fontinfo) ? this : nullptr;
    const ligatures* node = this;
    while (p < end) {
        const auto child = node->children.find(static_cast<unsigned char>(*p));
        if (child == node->children.end()) break;
        node = child->second.get();
        // Shorter matches stay as a fallback. With "ff" and "ffi" in the trie and text "ffx", the
        // walk stops at "x" and returns the "ff" node, key_length 2. If the face cannot draw
        // U+FB00, the result falls back to a shallower drawable node, or to null.
        if (drawable(*node, fontinfo)) best = node;
        ++p;
    }
    return best;
}

void AddLigature(const CBString& key, uint16_t code)
{
    if (key.empty()) return;
    ligatures* node = &ligs;
    for (const char byte : key) {
        std::unique_ptr<ligatures>& child = node->children[static_cast<unsigned char>(byte)];
        if (!child) {
            child = std::make_unique<ligatures>();
            // key_length equals the node's depth, which is the number of bytes a match on this
            // node consumes.
            child->key_length = node->key_length + 1;
        }
        node = child.get();
    }
    // A duplicate key overwrites the earlier code.
    node->code = code;
}

void DeleteLigature(const CBString& key)
{
    if (key.empty()) return;
    deleteBelow(ligs, key, 0);
}

void ClearLigatures() { ligs.children.clear(); }

void DefaultLigatures(int groups)
{
    for (const LigatureRow& row : DEFAULT_ROWS) {
        // Existing entries are kept, and rows with the same key overwrite them. Groups 5, for
        // example, adds the quotes and the f ligatures.
        if (groups & row.group) AddLigature(row.key, row.code);
    }
}
