#pragma once

// Ending the program from deep inside the interpreter. Fatal script errors
// print their message and then throw ProgramExit; the entry point catches it
// and returns the status. Tests catch it to check the status and message
// without losing the process.
struct ProgramExit {
    int status;
};

[[noreturn]] inline void exitProgram(int status) { throw ProgramExit{status}; }
