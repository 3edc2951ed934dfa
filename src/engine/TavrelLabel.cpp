#include "engine/TavrelLabel.h"
#include "font/FontsStruct.h"

#include "common/Coordinates.h"
#include "common/ProgramExit.h"
#include "engine/SavePath.h"
#include "media/AudioDevice.h"
#include "media/MediaSystem.h"
#include "media/MediaWindow.h"
#include "platform/FileSystem.h"
#include "script/GameId.h"
#include "script/ScriptEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TavrelLabel::TavrelLabel()
{
    if (const char* player = std::getenv("PLAYER_CMD")) options.player_cmd = player;
    if (const char* music = std::getenv("MUSIC_CMD")) options.music_cmd = music;
    screen_ratio1 = screen_ratio2 = 1;
}

void TavrelLabel::setArchivePath(const CBString& path)
{
    archive_path.clear();
    archive_path.add(path);
    std::printf("archive_path: %s\n", archive_path.get_all_paths().c_str());
}

// An empty path would make the save folder the file-system root; a launcher
// or a "save=" line that lost its value is stopped here instead.
void TavrelLabel::setSavePath(const CBString& path)
{
    if (path.empty()) {
        std::fprintf(stderr, "ERROR: the save folder path is empty\n");
        exitProgram(-1);
    }
    options.save_path = path;
    if (options.save_path.back() != platform::PATH_SEPARATOR) options.save_path += platform::PATH_SEPARATOR;
}

void TavrelLabel::setPreferredWidth(int width)
{
    if (width <= 0) return;
    options.preferred_width = width < 160 ? 160 : width;
}

void TavrelLabel::setQpkOffset(int offset)
{
    if (offset > 0) options.archive_offset = offset;
}

int TavrelLabel::openScript(const CBString& script_name)
{
    if (archive_path.get_num_paths() == 0) {
        archive_path.add(".");
        archive_path.add("..");
    }
    if (!options.key_exe_file.empty()) createKeyTable(options.key_exe_file);
    return open(script_name);
}

int TavrelLabel::init(const CBString& script_name)
{
    if (openScript(script_name) != 0) return -1;
    setScreenSizeFromHeader();
    setupSavePath();
    if (!options.windowless_flag) initSDL();
    initLocale();
    createWorkSurfaces();
    // The internal clock counts from here.
    waits.timer_base = media::getTicks();
    defineresetCommand("definereset");
    // Stored preferences override the reset's defaults; the definition
    // section, which runs next, overrides them again.
    loadEnvData();
    startFontSystem();
    readToken();
    return 0;
}

void TavrelLabel::setScreenSizeFromHeader()
{
    screen_ratio1 = screen_ratio2 = 1;
    switch (script_h.screenMode()) {
    case 1: screen_width = 800; screen_height = 600; break;
    case 2: screen_width = 400; screen_height = 300; break;
    case 3: screen_width = 320; screen_height = 240; break;
    default: screen_width = 640; screen_height = 480; break;
    }
}

// Without "--save", saved data goes to the game's own folder under the
// user's data folder, or to the first search directory when no data folder
// is known. A data folder whose game folder cannot be created stops the
// start: saving into the game folder instead would hide the data where the
// player never looks for it.
void TavrelLabel::setupSavePath()
{
    if (options.save_path.empty()) {
        CBString error;
        options.save_path = Platform_GetSavePath(getGameId(script_h), options.current_user_appdata_flag,
                                         [](const char* p) { return script_text::charSize(p); }, &error);
        if (!error.empty()) {
            std::fprintf(stderr, "ERROR: can't create the save folder %s\n", error.c_str());
            exitProgram(-1);
        }
    } else {
        // A "--save" folder that does not exist yet is made like the default
        // one; one that cannot be made stops the start, where every save,
        // setting and read-state would otherwise be lost without a word.
        errno = 0;
        if (!platform::makeDirectories(options.save_path)) {
            const int reason = errno;
            std::fprintf(stderr, "ERROR: can't create the save folder %s: %s\n", options.save_path.c_str(),
                         reason ? std::strerror(reason) : "not a folder");
            exitProgram(-1);
        }
    }
    if (options.save_path.empty()) options.save_path = archive_path.get_path(0);
    script_h.save_dir = options.save_path;
}

// Faces come from the search directories and the current archive reader
// (which archive commands may replace, hence asked for each time).
void TavrelLabel::startFontSystem()
{
    InitialiseFontSystem(&archive_path);
    Fonts.reader = [this] { return script_h.cBR.get(); };
    Fonts.japanese = file_encoding->which() == "cp932";
}
