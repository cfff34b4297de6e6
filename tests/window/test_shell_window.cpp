// The program as a player starts it: its window, full screen or not, and its
// command line.
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the real program on a private X server and judges it from outside: by its window, its
// output streams, its exit status and the files it leaves. Most tests run it through GameProcess
// and poll with waitUntil, since the window appears some time after the process starts. The
// closed-console test forks and executes the program by hand, because it needs a standard output
// whose reader is already gone, and so must also reap the child itself.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int EXIT_TIMEOUT_MS = 30000;
constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;

class ShellWindowTest : public ::testing::Test {
  protected:
    XvfbServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    GameFolder folder;
};

TEST_F(ShellWindowTest, FullScreenWindowTitledZorblax) {
    ASSERT_TRUE(server.running());
    GameProcess game(server.display(), folder);
    XSession x(server.display());
    ASSERT_TRUE(x.connected());
    std::optional<WindowInfo> window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = x.findWindow("Zorblax");
            // The size is part of the condition, so a window found before it fills the screen is
            // polled again instead of failing the test.
            return window && window->width == SCREEN_WIDTH && window->height == SCREEN_HEIGHT;
        },
        START_TIMEOUT_MS))
        << "no full-screen window; stdout: " << game.standardOutput()
        << " stderr: " << game.standardError();
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    EXPECT_TRUE(game.running());
}

TEST_F(ShellWindowTest, WindowedOptionKeepsTheSmallWindow) {
    GameProcess game(server.display(), folder, {"--windowed"});
    XSession x(server.display());
    std::optional<WindowInfo> window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = x.findWindow("Zorblax");
            return window.has_value();
        },
        START_TIMEOUT_MS))
        << game.standardError();
    // Give a full-screen switch, had one been asked for, the time to happen.
    EXPECT_FALSE(waitUntil(
        [&] {
            window = x.findWindow("Zorblax");
            // A passing run waits out the full two seconds here, because only a width other than
            // 640 ends the wait early.
            return window && window->width != 640;
        },
        2000));
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);
}

TEST_F(ShellWindowTest, HelpPrintsUsageAndExitsZero) {
    GameProcess game(server.display(), folder, {"--help"});
    ASSERT_TRUE(game.waitForExit(EXIT_TIMEOUT_MS));
    EXPECT_TRUE(game.result().exited);
    EXPECT_EQ(game.result().status, 0);
    EXPECT_NE(game.standardOutput().find("Usage: "), std::string::npos);
    EXPECT_NE(game.standardOutput().find("--windowed"), std::string::npos);
    EXPECT_EQ(game.standardError(), "");
}

TEST_F(ShellWindowTest, UnknownOptionPrintsUsageOnStandardErrorAndExitsTwo) {
    GameProcess game(server.display(), folder, {"--bogus"});
    ASSERT_TRUE(game.waitForExit(EXIT_TIMEOUT_MS));
    EXPECT_TRUE(game.result().exited);
    EXPECT_EQ(game.result().status, 2);
    EXPECT_NE(game.standardError().find("--bogus"), std::string::npos);
    EXPECT_NE(game.standardError().find("Usage: "), std::string::npos);
    EXPECT_EQ(game.standardOutput().find("Usage: "), std::string::npos);
}

// `zorblax | head -1`: a console that goes away must not end the game, not
// even at its first line. Here the pipe's reader is gone before the game
// starts, so every line it prints meets a closed pipe.
TEST_F(ShellWindowTest, ClosedConsoleDoesNotEndTheGame) {
    int console[2];
    // Close-on-exec keeps the pipe's own descriptors out of the game; the copy dup2 makes on
    // standard output lacks that flag and survives execl.
    ASSERT_EQ(pipe2(console, O_CLOEXEC), 0);
    // Closed before the fork, so that neither process holds a read end that would keep the pipe
    // open.
    close(console[0]);
    const std::string binary = gameBinaryPath();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0 || dup2(console[1], STDOUT_FILENO) < 0) {
            // _exit skips the exit handlers and stdio buffers copied from the test process, which
            // exit would run and flush a second time.
            _exit(127);
        }
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", folder.file(".config").c_str(), 1);
        execl(binary.c_str(), binary.c_str(), "--windowed", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(console[1]);
    int status = 0;
    // True only once: waitpid gives 0 while the child runs, its pid when it reaps it, and -1 after
    // that. The call that reaps also fills in status.
    const auto ended = [&] { return waitpid(pid, &status, WNOHANG) == pid; };
    XSession x(server.display());
    std::optional<WindowInfo> window;
    const bool opened = waitUntil(
        [&] {
            window = x.findWindow("Zorblax");
            return window.has_value() || ended();
        },
        START_TIMEOUT_MS);
    if (!window) {
        // If the wait succeeded without a window, ended has already reaped the child and its pid
        // must not be signalled again. Only a timeout leaves a child to kill and reap.
        if (!opened) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        FAIL() << "no window; ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
               << ", status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    x.askToClose(window->id);
    if (!waitUntil(ended, EXIT_TIMEOUT_MS)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the close button was ignored";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(folder.exists("last-run.zbj")) << "the run's journal is finished";
    EXPECT_FALSE(folder.exists("last-run.zbj.part"));
}

} // namespace
