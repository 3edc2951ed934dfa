#pragma once

#include "save/EnvData.h"
#include "save/FileIOBuffer.h"
#include "save/SaveFile.h"

// A slot as the save and load menus show it: whether its file exists and
// when it was last written (local time).
struct SaveFileInfo {
    int no = 0;
    bool exists = false;
    int month = 0, day = 0, wday = 0, year = 0;
    int hour = 0, minute = 0, sec = 0;
};

// The byte buffer that saved games, "envdata" and "global.sav" pass
// through, with the last captured page snapshot kept aside; and what
// "envdata" holds only to be written back (the reserved fields, the
// full-screen flags). Neither definereset nor reset touches it: the
// snapshot is the last page shown, and the environment is the player's.
struct SaveFiles {
    FileIOBuffer io;
    EnvDataRecord environment;
};
