#pragma once

#include <string>

namespace platform {

// Asks the desktop to open a document, folder or address with its default
// handler, and returns without waiting for it.
//
// The target travels as one argument vector entry of the opener program,
// never through a shell, so no character of it can become a command: a
// text such as "a; rm -rf b" is opened as the file of that name. A target
// starting with "-" is passed as "./-..." so that the opener cannot take it
// for one of its options.
//
// The opener is the program named by the environment variable
// TAVREL_OPENER, or "xdg-open" (looked up in PATH). Returns false when the
// target is empty or the opener could not be started; whether the desktop
// then finds a handler is not reported.
bool openWithDesktop(const std::string& target);

}  // namespace platform
