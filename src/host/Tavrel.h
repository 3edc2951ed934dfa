#pragma once

// The program's entry point: options, start-up, event loop, exit status.
int tavrelMain(int argc, char** argv);
