#include "platform/DesktopOpener.h"

#include <cerrno>
#include <cstdlib>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

std::string openerProgram()
{
    const char* named = std::getenv("TAVREL_OPENER");
    return (named && *named) ? std::string(named) : std::string("xdg-open");
}

}  // namespace

// The opener runs in a grandchild: the child forks it and exits at once,
// the parent reaps the child, and the grandchild (adopted by init) leaves
// no zombie behind however long the desktop takes. Everything the children
// need is prepared before the fork.
bool openWithDesktop(const std::string& target)
{
    if (target.empty()) return false;
    std::string program = openerProgram();
    std::string argument = target[0] == '-' ? "./" + target : target;
    char* argv[] = {program.data(), argument.data(), nullptr};

    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execvp(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
