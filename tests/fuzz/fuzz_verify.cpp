// Any bytes as a journal, checked by the real game: `GAME --verify FILE` with no
// display, in an empty working folder, where GAME is $ZORBLAX_CHECKED_GAME (the
// sanitizer build's zorblax). Its purpose: never a signal, a hang or an unbounded
// allocation; only status 0, 1 or 2 with its line.
//
// libFuzzer's coverage does not see into the child (the reader itself is fuzzed
// in-process by fuzz_journal), so this target mutates the committed journals
// blindly, as a hostile user would. Any other outcome aborts, so that libFuzzer
// keeps the input: no end within the time limit, a signal, another status, output
// other than one line naming the file (standard output for 0 and 1, standard error
// for 2), or a sanitizer report on standard error.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Generous: a journal replays in well under a second even under ASan.
constexpr auto TIME_LIMIT = std::chrono::seconds(10);
// Kept of each stream; more than this is already a finding, the rest is drained.
constexpr std::size_t KEPT_OUTPUT_BYTES = 64 * 1024;
// One allocation above this in the child is a sanitizer report, not a slow swap:
// a journal's bytes bound what replaying it needs.
constexpr const char* CHILD_ALLOCATION_LIMIT = "max_allocation_size_mb=512";

std::string game;
std::string scratch; // holds the journal and the empty working folder

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

void removeScratch() {
    nftw(scratch.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

[[noreturn]] void fatal(const std::string& why) {
    std::fprintf(stderr, "fuzz_verify: %s\n", why.c_str());
    std::exit(1);
}

[[noreturn]] void finding(const std::string& what, int status, const std::string& out,
                          const std::string& err) {
    std::fprintf(stderr,
                 "fuzz_verify: %s (wait status %d)\n--- standard output ---\n%s"
                 "--- standard error ---\n%s--- end ---\n",
                 what.c_str(), status, out.c_str(), err.c_str());
    // abort() skips the exit handlers; libFuzzer keeps the input elsewhere.
    removeScratch();
    std::abort();
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fatal("cannot write " + path + ": " + std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(fd, data + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            fatal("cannot write " + path + ": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(wrote);
    }
    close(fd);
}

// The game's environment without a display, and with its allocations bounded.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> variables;
    std::string asanOptions = std::string("ASAN_OPTIONS=") + CHILD_ALLOCATION_LIMIT;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0) {
            continue;
        }
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            asanOptions = variable + ":" + CHILD_ALLOCATION_LIMIT;
            continue;
        }
        variables.push_back(variable);
    }
    variables.push_back(asanOptions);
    return variables;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool isOneLineNaming(const std::string& text, const std::string& file) {
    return startsWith(text, file + ": ") && text.find('\n') == text.size() - 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* named = std::getenv("ZORBLAX_CHECKED_GAME");
    if (named == nullptr || *named == '\0') {
        fatal("set ZORBLAX_CHECKED_GAME to the game to check with, e.g. build-asan/zorblax");
    }
    // Absolute, since the game runs in another working folder.
    char resolved[PATH_MAX];
    if (realpath(named, resolved) == nullptr || access(resolved, X_OK) != 0) {
        fatal(std::string("no game to run at ZORBLAX_CHECKED_GAME=") + named +
              " (build it: cmake -S . -B build-asan -DZORBLAX_SANITIZE=ON && "
              "cmake --build build-asan --target zorblax)");
    }
    game = resolved;
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr ? temporary : "/tmp") + "/fuzz_verify-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        fatal("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    }
    scratch = pattern;
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string journal = scratch + "/input.zbj";
    const std::string work = scratch + "/work";
    writeFile(journal, data, size);
    // A fresh empty working folder each time: nothing one run leaves is seen by the next.
    nftw(work.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (mkdir(work.c_str(), 0700) != 0) {
        fatal("cannot make " + work + ": " + std::strerror(errno));
    }

    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        fatal(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    // Only the three standard streams reach the game.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    // Its own process group, so that a hang is killed with the checking child it forked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string verifyOption = "--verify";
    std::string journalArgument = journal;
    char* argv[] = {game.data(), verifyOption.data(), journalArgument.data(), nullptr};

    pid_t child = -1;
    const int spawned = posix_spawn(&child, game.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        fatal("cannot start " + game + ": " + std::strerror(spawned));
    }
    const int childFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (childFd < 0) {
        fatal(std::string("cannot watch the game (pidfd_open): ") + std::strerror(errno));
    }

    // Both streams until they close and the game has ended, or the time is up.
    std::string out;
    std::string err;
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    bool outOpen = true;
    bool errOpen = true;
    bool ended = false;
    bool hung = false;
    while (outOpen || errOpen || !ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            hung = true;
            break;
        }
        pollfd watched[] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                            {errOpen ? errPipe[0] : -1, POLLIN, 0},
                            {ended ? -1 : childFd, POLLIN, 0}};
        if (poll(watched, 3, static_cast<int>(left)) < 0 && errno != EINTR) {
            fatal(std::string("poll: ") + std::strerror(errno));
        }
        struct Stream {
            pollfd& watch;
            int fd;
            bool& open;
            std::string& kept;
        };
        for (Stream stream : {Stream{watched[0], outPipe[0], outOpen, out},
                              Stream{watched[1], errPipe[0], errOpen, err}}) {
            if (stream.watch.revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(stream.fd, buffer, sizeof buffer);
            if (got > 0) {
                const std::size_t room =
                    KEPT_OUTPUT_BYTES - std::min(KEPT_OUTPUT_BYTES, stream.kept.size());
                stream.kept.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            } else if (got == 0 || errno != EINTR) {
                stream.open = false;
            }
        }
        if (watched[2].revents != 0) {
            ended = true;
        }
    }
    if (hung) {
        kill(-child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    close(childFd);
    close(outPipe[0]);
    close(errPipe[0]);

    if (hung) {
        finding("the check did not end within " + std::to_string(TIME_LIMIT.count()) + " s", status,
                out, err);
    }
    if (err.find("ERROR: AddressSanitizer") != std::string::npos ||
        err.find("runtime error:") != std::string::npos ||
        err.find("LeakSanitizer") != std::string::npos) {
        finding("a sanitizer report", status, out, err);
    }
    if (WIFSIGNALED(status)) {
        finding("the game ended with signal " + std::to_string(WTERMSIG(status)), status, out, err);
    }
    const int code = WEXITSTATUS(status);
    if (code == 0 || code == 1) {
        if (!isOneLineNaming(out, journal) || !err.empty()) {
            finding("not one line on standard output naming the journal", status, out, err);
        }
    } else if (code == 2) {
        if (!isOneLineNaming(err, journal) || !out.empty()) {
            finding("not one line on standard error naming the journal", status, out, err);
        }
        // The game's parent says this when its checking child died without a
        // verdict: a signal there is as much a fault as one here.
        if (startsWith(err, journal + ": the check ended with")) {
            finding("the checking child ended without a verdict", status, out, err);
        }
    } else {
        finding("status " + std::to_string(code) + ", not 0, 1 or 2", status, out, err);
    }
    return 0;
}
