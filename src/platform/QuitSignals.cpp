// SIGINT and SIGTERM into a quit request. A signal handler may do almost
// nothing safely: it sets an atomic flag and writes one byte to a pipe. A
// watcher thread blocked on that pipe calls the caller's function, which
// may then post to the event queue (posting takes locks a handler must not).

#include "platform/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// What the handler may reach: set up before the handlers are installed and
// torn down after they are removed.
std::atomic<int> quit_signal{0};
int wake_pipe[2] = {-1, -1};

constexpr char WAKE_SIGNAL = 's';
constexpr char WAKE_STOP = 'x';
constexpr int SIGNALS[] = {SIGINT, SIGTERM};

void writeWake(char byte)
{
    // Nothing useful can be done when the pipe is full: a wake is already
    // waiting to be read.
    ssize_t written;
    do {
        written = write(wake_pipe[1], &byte, 1);
    } while (written < 0 && errno == EINTR);
}

extern "C" void onQuitSignal(int number)
{
    const int saved_errno = errno;
    if (quit_signal.exchange(number) != 0) {
        // The second one: the program did not manage to quit; stop now.
        std::signal(number, SIG_DFL);
        std::raise(number);
    } else {
        writeWake(WAKE_SIGNAL);
    }
    errno = saved_errno;
}

}  // namespace

static_assert(std::atomic<int>::is_always_lock_free, "the flag is set inside a signal handler");

struct QuitSignals::Impl {
    std::function<void()> on_signal;
    struct sigaction previous[2];
    std::thread watcher;

    void watch()
    {
        for (;;) {
            char byte = 0;
            const ssize_t got = read(wake_pipe[0], &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got != 1 || byte == WAKE_STOP) return;
            if (on_signal) on_signal();
        }
    }
};

QuitSignals::QuitSignals(std::function<void()> on_signal) : impl_(std::make_unique<Impl>())
{
    impl_->on_signal = std::move(on_signal);
    quit_signal.store(0);
    if (pipe2(wake_pipe, O_CLOEXEC) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
        return;
    }
    impl_->watcher = std::thread([impl = impl_.get()] { impl->watch(); });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(SIGNALS[i], &action, &impl_->previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (wake_pipe[1] < 0) return;
    for (int i = 0; i < 2; ++i) sigaction(SIGNALS[i], &impl_->previous[i], nullptr);
    writeWake(WAKE_STOP);
    impl_->watcher.join();
    close(wake_pipe[0]);
    close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
    quit_signal.store(0);
}

bool quitSignalled() { return quit_signal.load() != 0; }

}  // namespace platform
