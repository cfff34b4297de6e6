#include "game_process.h"

#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    std::exit(EXIT_FAILURE);
}

double secondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

fs::path copyDataFolder(const fs::path& data) {
    char pattern[] = "/tmp/zorblax-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        fail("cannot make a temporary folder");
    }
    const fs::path folder = pattern;
    fs::copy(data, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return folder;
}

pid_t startGame(const std::string& game, const fs::path& folder,
                const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork failed");
    }
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(EXIT_FAILURE);
        }
        const int output = open(GAME_OUTPUT_FILE, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            close(output);
        }
        std::vector<char*> argv{const_cast<char*>(game.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(game.c_str(), argv.data());
        _exit(EXIT_FAILURE);
    }
    return pid;
}

bool stillRunning(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void tapKey(Display* display, KeySym key, int holdMs) {
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}
