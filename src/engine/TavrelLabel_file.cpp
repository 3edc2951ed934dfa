// Saved games and the files that outlive a game: the save and load
// commands, the page snapshot, the slots, "envdata", and saveAll.
//
// A save writes the state captured when the current page began, so that a
// loaded game restarts that page. Every file is written whole through a
// temporary file and a rename, and a file read back is parsed into a
// staging record and checked before anything of the running game changes.

#include "engine/TavrelLabel.h"

#include "archive/GameFiles.h"
#include "common/Coordinates.h"
#include "media/MediaWindow.h"
#include "platform/FileSystem.h"
#include "save/SaveFileIO.h"

#include <algorithm>
#include <cstdio>

namespace {

CBString slotFileName(int no)
{
    return formatString("save%d.dat", no);
}

// The copy without the magic lives in the "sav" folder of the save folder.
CBString slotCopyName(int no)
{
    return CBString("sav") + platform::PATH_SEPARATOR + slotFileName(no);
}

ScreenRatio currentRatio()
{
    return ScreenRatio{screen_ratio1, screen_ratio2};
}

}  // namespace

// ---- Snapshots and slots ----

void TavrelLabel::takePageSnapshot()
{
    if (!text_display.saveon_flag || !text_display.snapshot_pending) return;
    saveSaveFile(-1);
    text_display.snapshot_pending = false;
}

int TavrelLabel::saveSaveFile(int no, const CBString& name)
{
    FileIOBuffer& io = save_files.io;
    // Without any snapshot yet (a save before the first page), the state
    // of the moment is all there is; an empty file would be a lost save.
    const bool capture = no == -1 || (text_display.saveon_flag && text_display.snapshot_pending) ||
                         io.snapshotLength() == 0;
    if (capture) {
        SaveFileRecord record;
        captureSaveRecord(record);
        const SaveResult written = writeSaveFile(record, io, currentRatio());
        if (written.error == SaveError::UNHANDLED_NESTING_MODE) errorAndExit("encountered unhandled nesting mode");
        if (!written.ok()) {
            // The last good snapshot stays the one a save writes.
            std::fputs(written.message.c_str(), stderr);
            return -1;
        }
        io.captureSnapshot();
    }
    if (no == -1) return 0;

    saveAll();
    io.restoreSnapshot();
    if (saveFileIOBuf(saveFolderPath(slotFileName(no)), io, 0, &name) != 0) {
        std::fprintf(stderr, "can't open save file save%d.dat for writing\n", no);
        return -1;
    }
    const CBString copy = slotCopyName(no);
    platform::makeDirectories(saveFolderPath("sav"));
    if (saveFileIOBuf(saveFolderPath(copy), io, SAVE_MAGIC_BYTES, &name) != 0)
        std::fprintf(stderr, "can't open save file %s for writing (not an error)\n", copy.c_str());
    return 0;
}

SaveShapes TavrelLabel::saveShapes() const
{
    SaveShapes shapes;
    shapes.global_border = script_h.globalVariableBorder();
    for (const auto& [number, array] : script_h.arrayVariables())
        shapes.arrays.push_back({number, array.data.size()});
    shapes.script_length = size_t(script_h.script_length);
    // Lines are counted from 0; the last one need not end with a line feed.
    const char* start = script_h.scriptStart();
    shapes.script_lines = int(std::count(start, script_h.scriptEnd(), '\n')) + 1;
    shapes.max_log_pages = std::max(settings.max_text_buffer, 1);
    return shapes;
}

int TavrelLabel::loadSaveFile(int no)
{
    FileIOBuffer file;
    if (loadFileIOBuf(saveFolderPath(slotFileName(no)), file) != 0) {
        std::fprintf(stderr, "can't open save file save%d.dat\n", no);
        return -1;
    }
    ParsedSave parsed;
    const SaveResult result = parseSaveFile(file.data(), file.dataLength(), saveShapes(), currentRatio(), parsed);
    if (!result.ok()) {
        std::fprintf(stderr, "save%d.dat: %s", no, result.message.c_str());
        return -1;
    }
    CBString reason;
    if (!checkSaveRecord(parsed.record, reason)) {
        std::fprintf(stderr, "save%d.dat: Save file is damaged: %s.\n", no, reason.c_str());
        return -1;
    }
    applySaveRecord(parsed.record);
    return 0;
}

void TavrelLabel::searchSaveFile(SaveFileInfo& info, int no)
{
    info = SaveFileInfo{};
    info.no = no;
    const std::string path = saveFolderPath(slotFileName(no));
    platform::FileTime time;
    if (!platform::isRegularFile(platform::resolvePath(path)) || !platform::lastWriteTime(path, time)) return;
    info.exists = true;
    info.year = time.year;
    info.month = time.month;
    info.day = time.day;
    info.wday = time.day_of_week;
    info.hour = time.hour;
    info.minute = time.minute;
    info.sec = time.second;
}

// ---- Commands ----

int TavrelLabel::savegameCommand(const CBString& word)
{
    const int no = script_h.readIntValue();
    CBString name;
    if (word == "savegame2") name = script_h.readStrValue();
    else if (script_h.hasMoreArgs()) script_h.readStrValue();  // only savegame2 names a save
    if (no < 0) errorAndExit("savegame: the specified number is less than 0.");
    saveSaveFile(no, name);
    return RESULT_CONTINUE;
}

int TavrelLabel::loadgameCommand(const CBString&)
{
    const int no = script_h.readIntValue();
    if (no < 0) errorAndExit("loadgame: no < 0.");
    if (loadSaveFile(no) != 0) return RESULT_CONTINUE;

    markWholeScreenDirty();
    flush(refreshMode());
    text_display.saveon_flag = true;
    text_display.snapshot_pending = true;
    setSkipMode(false);
    setAutoMode(false);
    buttons.clearMap();
    buttons.clearSelection();
    waits.key_consumed = false;
    text_display.pretext_state = 0;
    interp.string_buffer_offset = 0;
    interp.string_buffer_restore = -1;
    interp.break_flag = false;
    mouseOverCheck(input.mouse_x, input.mouse_y);
    // The loaded position is where the load subroutine returns to.
    if (!interp.loadgosub_label.empty()) gosubReal(interp.loadgosub_label, script_h.getCurrent());
    return RESULT_CONTINUE;
}

int TavrelLabel::saveonCommand(const CBString&)
{
    text_display.saveon_flag = true;
    return RESULT_CONTINUE;
}

int TavrelLabel::saveoffCommand(const CBString&)
{
    text_display.saveon_flag = false;
    return RESULT_CONTINUE;
}

int TavrelLabel::savefileexistCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    const int no = script_h.readIntValue();
    SaveFileInfo info;
    searchSaveFile(info, no);
    destination.mutate(info.exists ? 1 : 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::savetimeCommand(const CBString&)
{
    const int no = script_h.readIntValue();
    Expression month = script_h.readIntExpr();
    Expression day = script_h.readIntExpr();
    Expression hour = script_h.readIntExpr();
    Expression minute = script_h.readIntExpr();
    SaveFileInfo info;
    searchSaveFile(info, no);
    if (!info.exists) {
        month.mutate(0);
        return RESULT_CONTINUE;
    }
    month.mutate(info.month);
    day.mutate(info.day);
    hour.mutate(info.hour);
    minute.mutate(info.minute);
    return RESULT_CONTINUE;
}

int TavrelLabel::fileexistCommand(const CBString&)
{
    Expression destination = script_h.readIntExpr();
    const CBString name = script_h.readStrValue();
    // A name that climbs out of the game folder is never looked up.
    const bool found = staysInsideGameFolders(name) && script_h.cBR && script_h.cBR->getFileLength(name) > 0;
    destination.mutate(found ? 1 : 0);
    return RESULT_CONTINUE;
}

int TavrelLabel::globalonCommand(const CBString&)
{
    settings.globalon_flag = true;
    return RESULT_CONTINUE;
}

// ---- What outlives a game ----

void TavrelLabel::saveAll()
{
    saveEnvData();
    saveGlobalData();
    if (settings.filelog_flag) script_h.file_log.write(script_h);
    if (settings.labellog_flag) script_h.label_log.write(script_h);
    if (settings.kidokuskip_flag) script_h.saveKidokuData();
}

void TavrelLabel::saveEnvData()
{
    EnvDataRecord record = save_files.environment;
    record.fullscreen_mode = options.fullscreen_mode;
    record.text_speed_no = waits.text_speed_no;
    record.page_skip_mode = waits.page_skip_mode;
    record.default_font = settings.default_env_font;
    record.voice_volume = sound.voice_volume;
    record.effect_volume = sound.effect_volume;
    record.music_volume = sound.music_volume;
    record.kidokumode = settings.kidokumode_flag;
    FileIOBuffer& io = save_files.io;
    const SaveResult written = writeEnvData(record, io);
    if (!written.ok()) {
        std::fputs(written.message.c_str(), stderr);
        return;
    }
    saveFileIOBuf(saveFolderPath("envdata"), io);
}

void TavrelLabel::loadEnvData()
{
    EnvDataRecord record = missingEnvData(media::MediaWindow::FULLSCREEN_FLAGS);
    FileIOBuffer file;
    if (loadFileIOBuf(saveFolderPath("envdata"), file) == 0) {
        const SaveResult parsed =
            parseEnvData(file.data(), file.dataLength(), media::MediaWindow::FULLSCREEN_FLAGS, record);
        // A damaged file counts as a missing one: the player's settings
        // start over rather than from half a file.
        if (!parsed.ok()) std::fputs(parsed.message.c_str(), stderr);
    }
    save_files.environment = record;
    waits.text_speed_no = record.text_speed_no;
    waits.page_skip_mode = record.page_skip_mode;
    settings.default_env_font = record.default_font;
    settings.kidokumode_flag = record.kidokumode;
    sound.voice_volume = ::sound::clampVolume(record.voice_volume);
    sound.effect_volume = ::sound::clampVolume(record.effect_volume);
    sound.music_volume = ::sound::clampVolume(record.music_volume);
    sound.channel_volume = SoundState::filledVolumes(sound.voice_volume, sound.effect_volume);
    if (record.fullscreen_mode && !options.window_mode) menu_fullCommand("menu_full");
}
