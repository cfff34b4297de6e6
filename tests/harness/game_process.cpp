#include "tests/harness/game_process.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// How each sanitizer's report begins (UndefinedBehaviorSanitizer's after the source
// position).
constexpr const char* SANITIZER_REPORT_MARKS[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                                  ": runtime error: "};

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

std::string gameBinaryPath() {
    return ZORBLAX_BINARY;
}

void raiseTestPriority() {
    // Only root may; elsewhere the processes keep their priority.
    setpriority(PRIO_PROCESS, 0, TEST_PROCESS_NICENESS);
}
std::string dataFolderPath() {
    return ZORBLAX_DATA_DIR;
}

GameFolder::GameFolder() {
    std::string pattern = (fs::temp_directory_path() / "zorblax-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        folder = pattern;
        fs::copy(dataFolderPath(), folder, fs::copy_options::recursive);
    }
}

GameFolder::~GameFolder() {
    if (!folder.empty()) {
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

GameProcess::GameProcess(const std::string& display, const GameFolder& folder,
                         const std::vector<std::string>& args, const Environment& environment,
                         const std::string& binary)
    : outputFile(folder.file(".stdout")), errorFile(folder.file(".stderr")) {
    pid = fork();
    if (pid != 0) {
        return;
    }
    if (chdir(folder.path().c_str()) != 0) {
        _exit(127);
    }
    raiseTestPriority();
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (display.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", display.c_str(), 1);
    }
    // No test may make noise or need a sound card unless it asks for a driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Nor may the machine's user's controls file change the keys the test presses.
    setenv("XDG_CONFIG_HOME", folder.file(".config").c_str(), 1);
    for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::string> argStrings{binary.empty() ? gameBinaryPath() : binary};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

GameProcess::~GameProcess() {
    if (running()) {
        kill(SIGKILL);
        waitForExit(10000);
    }
    const std::string report = sanitizerReport();
    if (!report.empty()) {
        ADD_FAILURE() << "the game's sanitizer report:\n" << report;
    }
}

bool GameProcess::running() {
    if (pid <= 0 || reaped) {
        return false;
    }
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == 0) {
        return true;
    }
    reaped = true;
    if (done == pid) {
        exitResult.exited = WIFEXITED(status);
        exitResult.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        exitResult.signalled = WIFSIGNALED(status);
        exitResult.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return false;
}

bool GameProcess::waitForExit(int timeoutMs) {
    return waitUntil([this] { return !running(); }, timeoutMs, 20);
}

void GameProcess::kill(int signal) {
    if (pid > 0 && !reaped) {
        ::kill(pid, signal);
    }
}

std::string GameProcess::standardOutput() const {
    return readWholeFile(outputFile);
}
std::string GameProcess::standardError() const {
    return readWholeFile(errorFile);
}

std::string GameProcess::sanitizerReport() const {
    const std::string error = standardError();
    std::size_t first = std::string::npos;
    for (const char* mark : SANITIZER_REPORT_MARKS) {
        first = std::min(first, error.find(mark));
    }
    if (first == std::string::npos) {
        return "";
    }
    const std::size_t lineStart = error.rfind('\n', first);
    return error.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
}

std::vector<std::string> consoleLines(const std::string& output) {
    std::vector<std::string> result;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        result.push_back(line);
    }
    return result;
}

bool isFontHeaderLine(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    long value = 0;
    long format = 0;
    std::string rest;
    return static_cast<bool>(in >> word >> value >> format) && word == "TileFile" &&
           !(in >> rest) &&
           line == "TileFile " + std::to_string(value) + " " + std::to_string(format);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}
