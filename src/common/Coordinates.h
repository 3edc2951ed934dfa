#pragma once

// Script coordinates become screen coordinates by multiplying by
// screen_ratio1 and dividing by screen_ratio2 (both 1 unless a game scales
// its screen); values going back to the script or into a save file take the
// reverse.
extern int screen_ratio1;
extern int screen_ratio2;
