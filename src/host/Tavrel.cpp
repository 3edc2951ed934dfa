#include "host/Tavrel.h"

int tavrelMain(int argc, char** argv) { return 0; }
