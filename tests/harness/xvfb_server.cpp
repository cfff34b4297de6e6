/*
 * Starts Xvfb as a child and learns over a pipe which display it chose. The constructor blocks
 * until the number arrives, the child ends or the wait times out; without a number the object
 * reports that it is not running, but its destructor still ends and reaps the child.
 */
#include "tests/harness/xvfb_server.h"

#include "tests/harness/game_process.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// Limits each wait for a byte, not the whole start.
constexpr int START_TIMEOUT_MS = 30000;

} // namespace

XvfbServer::XvfbServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    // The depth of 24 is what the colour shifts in XSession::grabScreen rely on.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayFd = std::to_string(fds[1]);
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        raiseTestPriority();
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // -displayfd lets the server choose a free display itself, so parallel
        // tests never race for one.
        execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", "+extension", "XTEST", "+extension", "GLX",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early ends the read at once instead
    // of using up the timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd waitFor{fds[0], POLLIN, 0};
    while (poll(&waitFor, 1, START_TIMEOUT_MS) > 0) {
        char c;
        // The server writes its number and a newline: "99\n" becomes ":99".
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) {
        displayName = ":" + number;
    }
}

XvfbServer::~XvfbServer() {
    // A failed fork leaves -1, which kill would take as every process it may signal.
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
