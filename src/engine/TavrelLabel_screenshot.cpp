// Screenshots: getscreenshot scales our copy of the screen (what the window
// was last handed, never read back from the video driver) into the
// screenshot surface; savescreenshot writes it into the save folder as a
// 24-bit bitmap of our own making.

#include "archive/GameFiles.h"
#include "engine/TavrelLabel.h"
#include "graphics/BmpWriter.h"
#include "graphics/ScriptDrawing.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace {

// What follows the last "." of the name ("" when there is none).
CBString extensionOf(const CBString& name)
{
    const size_t dot = name.rfind('.');
    return dot == CBString::npos ? CBString() : name.substr(dot + 1);
}

// The name leads to a file inside the save folder: relative, without a
// ".." step and without a drive ("C:"), whichever separator it uses.
bool staysInSaveFolder(const CBString& name)
{
    if (name.size() >= 2 && name[1] == ':') return false;
    return staysInsideGameFolders(name);
}

}  // namespace

int TavrelLabel::getscreenshotCommand(const CBString& word)
{
    // Sizes below 1 count as 1.
    const int width = std::max(1, script_h.readIntValue());
    const int height = std::max(1, script_h.readIntValue());
    if (!isAllowedImageSize(width, height)) {
        std::fprintf(stderr, "%s: %d x %d is too large for a screenshot; none taken.\n", word.c_str(), width,
                     height);
        return RESULT_CONTINUE;
    }
    std::unique_ptr<ImageBuffer>& shot = screen_capture.screenshot_surface;
    if (!shot || shot->width() != width || shot->height() != height) shot = ImageBuffer::create(width, height);
    if (shot && screen_capture.screen_surface) scalePicture(screen_capture.screen_surface->view(), shot->view());
    return RESULT_CONTINUE;
}

int TavrelLabel::savescreenshotCommand(const CBString& word)
{
    const CBString name = script_h.readStrValue();
    const CBString extension = extensionOf(name);
    if (!equalsIgnoreCaseAscii(extension, "bmp")) {
        std::fprintf(stderr, "%s: %s files are not supported.\n", word.c_str(), extension.c_str());
        return RESULT_CONTINUE;
    }
    if (!staysInSaveFolder(name)) {
        std::fprintf(stderr, "%s: [%s] is not a file in the save folder; nothing written.\n", word.c_str(),
                     name.c_str());
        return RESULT_CONTINUE;
    }
    if (!screen_capture.screenshot_surface) return RESULT_CONTINUE;
    const std::string bytes = encodeBmp24(screen_capture.screenshot_surface->view());
    const std::string path = platform::resolvePath(script_h.save_dir + name);
    if (bytes.empty() || !platform::writeFileAtomically(path, bytes))
        std::fprintf(stderr, "%s: can't write the screenshot to %s\n", word.c_str(), path.c_str());
    return RESULT_CONTINUE;
}

int TavrelLabel::deletescreenshotCommand(const CBString&)
{
    screen_capture.screenshot_surface.reset();
    return RESULT_CONTINUE;
}
