// Runs the real game binary for a test: in a private copy of the data folder,
// on a given X display, with its output captured and its end awaited.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A temporary folder holding a copy of the game's data files; removed at the end.
class GameFolder {
  public:
    GameFolder(); // copies the data folder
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

class GameProcess {
  public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // `display` becomes DISPLAY; "" leaves DISPLAY unset. `binary` "" runs the
    // game; another program built from it is named by its path.
    GameProcess(const std::string& display, const GameFolder& folder,
                const std::vector<std::string>& args = {}, const Environment& environment = {},
                const std::string& binary = "");
    // Kills the game if it is still running, then fails the current test if the
    // game's standard error holds a sanitizer report.
    ~GameProcess();

    bool running();
    // Waits up to the timeout; false if the game is still running then.
    bool waitForExit(int timeoutMs);
    const ExitResult& result() const { return exitResult; }
    void kill(int signal);

    std::string standardOutput() const;
    std::string standardError() const;
    // From the first line of an AddressSanitizer, LeakSanitizer or
    // UndefinedBehaviorSanitizer report in standard error to its end; "" if none.
    std::string sanitizerReport() const;

  private:
    pid_t pid = -1;
    ExitResult exitResult;
    bool reaped = false;
    std::string outputFile;
    std::string errorFile;
};

// The console's lines without their line ends (a last line without one counts).
std::vector<std::string> consoleLines(const std::string& output);

// "TileFile <value> <format>": the line each font prints as it opens its file.
bool isFontHeaderLine(const std::string& line);

// Polls until the condition holds or the timeout passes; returns the last answer.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs = 50);

// Keys are polled, not queued: a game or X server starved by a busy machine
// would miss a tap or see it twice. Both run ahead of ordinary processes.
constexpr int TEST_PROCESS_NICENESS = -5;
void raiseTestPriority();

// Path of the built game and of the repository's data folder.
std::string gameBinaryPath();
std::string dataFolderPath();
