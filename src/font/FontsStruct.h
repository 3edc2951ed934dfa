#pragma once

#include "common/StringUtil.h"
#include "font/Font.h"

#include <array>
#include <functional>
#include <memory>

class BaseReader;
class DirPaths;

constexpr int NUM_FONT_STYLES = 8;  // bits: 1 italic, 2 bold, 4 sans-serif

// The face of each type style, loaded on first use from the search
// directories, their "fonts" subfolder or the archive, with "default.ttf"
// standing in for any style whose own file is missing.
struct FontsStruct {
    bool initialised = false;
    const DirPaths* paths = nullptr;
    CBString default_file;
    std::array<CBString, NUM_FONT_STYLES> font_file;
    std::array<CBString, NUM_FONT_STYLES> metrics_file;
    std::array<std::unique_ptr<Font>, NUM_FONT_STYLES> faces;

    // The archive reader asked for face members (the script store's current
    // one, which commands may replace); none means plain files only.
    std::function<BaseReader*()> reader;
    // When a game ships no face at all, a system face found through
    // fontconfig stands in (said once on standard output). Off: the missing
    // face is fatal.
    bool system_fallback = true;
    // The script is in code page 932: the stand-in must cover Japanese.
    bool japanese = false;
    bool fallback_announced = false;
    // The glyph switches of every face, those loaded later included.
    GlyphRendering rendering;

    // Applies the switches to every loaded face and to the faces loaded
    // from now on.
    void setRendering(const GlyphRendering& switches);

    ~FontsStruct();
    // The face of a style (0 to 7; others are taken modulo 8).
    Font* font(int style);
    // Drops every loaded face (tests and engine restarts).
    void clearFaces();

private:
    std::unique_ptr<Font> loadFromDirectory(int style, const CBString& dir);
    std::unique_ptr<Font> loadFromArchive(int style);
    std::unique_ptr<Font> loadDefault(const CBString& dir);
    std::unique_ptr<Font> loadSystemFallback(int style);
};

extern FontsStruct Fonts;

void InitialiseFontSystem(const DirPaths* paths);
void MapFont(int style, const CBString& file);
void MapMetrics(int style, const CBString& file);

// The system face fontconfig finds for a style (empty when none): serif or
// sans-serif, bold and italic after the style bits, covering Japanese when
// asked. Exposed for the tests and the benchmark.
CBString findSystemFont(int style, bool japanese);
