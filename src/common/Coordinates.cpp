/*
 * Holds the script-to-screen scale factors; 1 and 1 leave coordinates unchanged.
 */
#include "common/Coordinates.h"

int screen_ratio1 = 1;
int screen_ratio2 = 1;
