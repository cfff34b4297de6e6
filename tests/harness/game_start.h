// Starts the real game as a child process, in a temporary folder holding a copy
// of the game's own files, with its output captured and its end awaited. Shared
// by the window tests (through tests/harness/game_process.h) and the
// benchmarks that measure the game from outside (tools/bench); it uses no test
// framework, so either may include it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The data folder the game's files are copied from unless another is named.
std::string dataFolderPath();

// A fresh temporary folder holding a copy of the game's files, by name (the
// list of cmake/GameFiles.cmake): never a player's file that may sit beside
// them. Removed at the end.
class GameFolder {
  public:
    GameFolder(); // copies from dataFolderPath()
    explicit GameFolder(const std::string& source);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }
    void remove(const std::string& name) const;
    void writeBytes(const std::string& name, const std::string& bytes) const;
    std::string readBytes(const std::string& name) const;
    bool exists(const std::string& name) const;

  private:
    std::string folder;
};

struct ExitResult {
    bool exited = false;    // ended normally with a status
    int status = -1;        // its exit status
    bool signalled = false; // killed by a signal
    int signal = 0;
};

// The game (or another program, such as the benchmarks' bare GLUT program)
// running in a game folder. Its standard output and error go to ".stdout" and
// ".stderr" there, its sound to SDL's silent driver unless the environment
// names another, and no controls file of the machine's user changes its keys.
class StartedGame {
  public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // `display` becomes DISPLAY, "" unsets it; without one DISPLAY is inherited.
    StartedGame(const std::string& program, const GameFolder& folder,
                const std::vector<std::string>& args = {}, const Environment& environment = {},
                const std::optional<std::string>& display = std::nullopt);
    // Kills the program if it is still running.
    ~StartedGame();
    StartedGame(const StartedGame&) = delete;
    StartedGame& operator=(const StartedGame&) = delete;

    pid_t pid() const { return child; }
    bool running();
    // Waits up to the timeout; false if the program is still running then.
    bool waitForExit(int timeoutMs);
    // SIGKILL if it is still running, and waits for its end.
    void stop();
    const ExitResult& result() const { return exitResult; }
    void kill(int signal);

    std::string standardOutput() const;
    std::string standardError() const;
    const std::string& standardOutputFile() const { return outputFile; }

  private:
    pid_t child = -1;
    ExitResult exitResult;
    bool reaped = false;
    std::string outputFile;
    std::string errorFile;
};

// Polls until the condition holds or the timeout passes; returns the last answer.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs = 50);

// Keys are polled, not queued: a game or X server starved by a busy machine
// would miss a tap or see it twice. Both run ahead of ordinary processes; one
// already further ahead (a benchmark started at nice -10) is left there.
constexpr int TEST_PROCESS_NICENESS = -5;
void raiseTestPriority();
