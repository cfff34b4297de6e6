/*
 * Makes a temporary folder of game files, then forks and execs a program inside it with its output
 * sent to files there. The parent returns from the constructor at once and learns of the end by
 * polling: running() is the one place that reaps the child and fills in the exit result, and
 * waiting and stopping both go through it. The folder has to outlive the started program's object,
 * because the captured output is read from it on demand.
 */
#include "tests/harness/game_start.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The game's files, as cmake/GameFiles.cmake lists them, joined by commas.
constexpr const char* GAME_FILES = ZORBLAX_GAME_FILES;
constexpr int STOP_TIMEOUT_MS = 10000;
constexpr int EXIT_POLL_MS = 20;

// A file that cannot be opened gives "", just as an empty one does; GameFolder::exists tells the
// two apart.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> gameFileNames() {
    std::vector<std::string> names;
    std::istringstream list(GAME_FILES);
    std::string name;
    while (std::getline(list, name, ',')) {
        names.push_back(name);
    }
    return names;
}

} // namespace

std::string dataFolderPath() {
    return ZORBLAX_DATA_DIR;
}

void raiseTestPriority() {
    // Only root may; elsewhere the processes keep their priority. getpriority
    // may return -1 as a value, so errno tells a failure apart.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    // A lower number means a higher priority: 0 is changed to -5, while -10 is left alone.
    if (errno != 0 || current > TEST_PROCESS_NICENESS) {
        setpriority(PRIO_PROCESS, 0, TEST_PROCESS_NICENESS);
    }
}

GameFolder::GameFolder() : GameFolder(dataFolderPath()) {}

GameFolder::GameFolder(const std::string& source) {
    // mkdtemp overwrites the six X's in place, so the pattern holds the real path afterwards. If
    // it fails, folder stays empty and the destructor removes nothing.
    std::string pattern = (fs::temp_directory_path() / "zorblax-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        folder = pattern;
        for (const std::string& name : gameFileNames()) {
            fs::copy_file(fs::path(source) / name, fs::path(folder) / name);
        }
    }
}

GameFolder::~GameFolder() {
    if (!folder.empty()) {
        // The error_code overloads keep a failed cleanup from throwing out of the destructor.
        std::error_code ignored;
        // A test may have made files read-only; give them back before removing.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
}

void GameFolder::remove(const std::string& name) const {
    fs::remove(file(name));
}

void GameFolder::writeBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string GameFolder::readBytes(const std::string& name) const {
    return readWholeFile(file(name));
}

bool GameFolder::exists(const std::string& name) const {
    return fs::exists(file(name));
}

StartedGame::StartedGame(const std::string& program, const GameFolder& folder,
                         const std::vector<std::string>& args, const Environment& environment,
                         const std::optional<std::string>& display)
    : outputFile(folder.file(".stdout")), errorFile(folder.file(".stderr")) {
    // The parent leaves here, also when fork failed: child is then -1, running() answers false and
    // the result keeps its defaults.
    child = fork();
    if (child != 0) {
        return;
    }
    if (chdir(folder.path().c_str()) != 0) {
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be written twice. Status 127 in the result thus also stands for a
        // program that never started.
        _exit(127);
    }
    // Done in the child, so the caller's own priority is untouched; the niceness survives the
    // exec.
    raiseTestPriority();
    // Truncated at each start: a second program started in the same folder replaces the output of
    // the first.
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (display && display->empty()) {
        unsetenv("DISPLAY");
    } else if (display) {
        setenv("DISPLAY", display->c_str(), 1);
    }
    // No run may make noise or need a sound card unless it asks for a driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Nor may the machine's user's controls file change the keys pressed.
    setenv("XDG_CONFIG_HOME", folder.file(".config").c_str(), 1);
    // Applied last and with overwriting on, so the caller's values win over the defaults above,
    // DISPLAY included.
    for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // These pointers lead into argStrings, which must be complete before they are taken and must
    // not change until the exec.
    std::vector<char*> argv;
    for (std::string& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // execv does not search PATH, and a relative program path is resolved in the game folder
    // because of the chdir above.
    execv(argv[0], argv.data());
    _exit(127);
}

StartedGame::~StartedGame() {
    stop();
}

void StartedGame::stop() {
    if (running()) {
        kill(SIGKILL);
        waitForExit(STOP_TIMEOUT_MS);
    }
}

bool StartedGame::running() {
    // Once reaped, the pid may belong to another process, so it is not waited for again.
    if (child <= 0 || reaped) {
        return false;
    }
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == 0) {
        return true;
    }
    // Also set when waitpid fails, which counts as ended but leaves the result at its defaults.
    reaped = true;
    if (done == child) {
        exitResult.exited = WIFEXITED(status);
        exitResult.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        exitResult.signalled = WIFSIGNALED(status);
        exitResult.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return false;
}

bool StartedGame::waitForExit(int timeoutMs) {
    return waitUntil([this] { return !running(); }, timeoutMs, EXIT_POLL_MS);
}

void StartedGame::kill(int signal) {
    // The guard matters: ::kill with -1 would signal every process the caller may signal, and a
    // reaped pid may have been reused.
    if (child > 0 && !reaped) {
        ::kill(child, signal);
    }
}

std::string StartedGame::standardOutput() const {
    return readWholeFile(outputFile);
}
std::string StartedGame::standardError() const {
    return readWholeFile(errorFile);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // Tested before the clock, so even a timeout of 0 asks once. The last sleep is not
        // shortened, so the call can overrun the timeout by about one poll interval.
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}
