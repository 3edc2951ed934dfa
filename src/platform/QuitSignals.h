#pragma once

#include <functional>
#include <memory>

namespace platform {

// SIGINT (Ctrl+C in the terminal) and SIGTERM as requests to quit. While a
// QuitSignals object lives, the first of them sets the flag that
// quitSignalled() reads and calls `on_signal` once, on a watcher thread of
// its own: it may only post an event or touch atomics (the program then
// ends the way a quit request from the window ends it). A second signal
// ends the process at once, as if no handler were installed, for a program
// stuck where it cannot quit. The handlers in place before are put back,
// and the flag cleared, when the object goes.
//
// One object at a time (the handlers are process-wide); create and destroy
// it on the main thread.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> on_signal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// True once SIGINT or SIGTERM arrived while handlers were installed. Safe
// from any thread.
bool quitSignalled();

}  // namespace platform
