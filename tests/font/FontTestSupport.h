#pragma once

#include "archive/DirPaths.h"
#include "font/FontsStruct.h"
#include "support/TempDir.h"

#include <fstream>
#include <sstream>
#include <string>

// Faces of the system that the install script provides.
inline const char* const SANS_FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const SERIF_FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// The global face table set up over one game folder, and put back to an
// uninitialised state with the rendering switches at their defaults.
class FontSystemFixture {
public:
    explicit FontSystemFixture(const std::string& folder, bool fallback = false)
        : paths_(folder)
    {
        InitialiseFontSystem(&paths_);
        Fonts.system_fallback = fallback;
        Fonts.japanese = false;
        Fonts.reader = nullptr;
    }
    ~FontSystemFixture()
    {
        Fonts.clearFaces();
        Fonts.initialised = false;
        Fonts.system_fallback = true;
        Fonts.reader = nullptr;
        Fonts.rendering = GlyphRendering{};
    }

private:
    DirPaths paths_;
};
