/*
 * Forks with a pipe as the child's standard output; the parent drains that pipe, then collects the
 * exit status.
 */
#include "tests/support/child_console.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

ChildEnd runInChild(const std::function<int()>& body) {
    ChildEnd end;
    int console[2];
    if (::pipe(console) != 0) {
        end.said = "(no pipe)";
        return end;
    }
    // Whatever the test printed so far must not be printed by the child again.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(console[0]);
        ::dup2(console[1], STDOUT_FILENO);
        const int status = body();
        // `_exit` skips stdio's own flush, so text still buffered would be lost without this.
        std::fflush(stdout);
        ::_exit(status);
    }
    ::close(console[1]);
    char buffer[4096];
    ssize_t got = 0;
    // Draining comes before `waitpid`: a child blocked on a full pipe would never exit.
    while ((got = ::read(console[0], buffer, sizeof buffer)) > 0) {
        end.said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(console[0]);
    int status = 0;
    // After a failed fork or a death by signal, the defaults stay: `exited` false, `status` -1.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        end.exited = true;
        end.status = WEXITSTATUS(status);
    }
    return end;
}
