/*
 * Hands the command line to tavrelMain and returns its exit status.
 */
#include "host/Tavrel.h"

int main(int argc, char** argv) { return tavrelMain(argc, argv); }
