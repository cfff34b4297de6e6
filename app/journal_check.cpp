/*
 * Forks one child process per journal, plays the journal there through the game's own loop, and
 * gathers the verdicts into one exit status. The child sends its verdict twice, as a byte through
 * a pipe and as its exit status, and the parent accepts it only when the two agree. The child's
 * report is written by an exit handler, because the replay ends by calling exit() somewhere inside
 * the game loop and never returns here. What the handler needs therefore lives in one global,
 * filled before the replay starts and added to as each game ends.
 */
#include "app/journal_check.h"

#include "app/shell.h"
#include "platform/journal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The statuses of a check, worst last.
constexpr int ALL_AS_RECORDED = EXIT_SUCCESS;
constexpr int SOME_CANNOT_BE_PLAYED = journal::EXIT_BAD_JOURNAL;

// Indexed by the rows cleared at once minus one, as GameStats::clears is: index 0 stands for a
// single row. If MOST_ROWS_AT_ONCE grows, add words here, since the missing entries would be null
// pointers that statsLine appends to a string.
const char* const ROW_COUNT_WORDS[MOST_ROWS_AT_ONCE] = {"one", "two", "three", "four"};

// The system refused what a check needs (a pipe, a process, a stream).
void sayCannotBeChecked(const std::string& journal) {
    std::fprintf(stderr, "%s: cannot be checked (%s)\n", journal.c_str(), std::strerror(errno));
}

// The child's side: what it checks and how it reports.
struct Check {
    std::string journal;
    bool stats = false;
    bool json = false;
    std::FILE* report = nullptr; // the real standard output
    int verdictPipe = -1;        // one byte, the verdict's status, for the parent
    std::vector<GameStats> games;
};
// A global because an atexit handler takes no arguments. It is constructed before checkInChild
// registers reportAtExit, so it is destroyed only after that handler has run.
Check check;

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters and the terminator fit. The casts to unsigned char matter where char
            // is signed: without them a byte from 0x80 up would be negative and be taken for a
            // control character.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The number counts from 1. Zero counts are printed too, so clears of 3, 1, 0, 0 read "3 by one, 1
// by two, 0 by three, 0 by four".
std::string statsLine(int number, const GameStats& game) {
    std::string line = check.journal + ": game " + std::to_string(number) + ": " +
                       std::to_string(game.score) + " points, rows cleared";
    for (int rows = 0; rows < MOST_ROWS_AT_ONCE; ++rows) {
        line += (rows == 0 ? " " : ", ") + std::to_string(game.clears[rows]) + " by " +
                ROW_COUNT_WORDS[rows];
    }
    line += ", bricks landed";
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        line += " " + std::to_string(game.landed[kind]) + " " + BRICK_KIND_LETTERS[kind];
    }
    line += ", longest wait for the long brick " + std::to_string(game.longestLongBrickWait) +
            (game.longestLongBrickWait == 1 ? " brick, " : " bricks, ") +
            oneDecimal(game.lengthMs() / 1000.0) + " s long, " +
            oneDecimal(game.bricksPerMinute()) + " bricks a minute";
    return line;
}

// The length stays in milliseconds here, while statsLine gives seconds: 83456 is printed as it is
// in JSON and as 83.5 in the text line.
std::string gameJson(const GameStats& game) {
    std::string json = "{\"score\":" + std::to_string(game.score) + ",\"rowsCleared\":[";
    for (int rows = 0; rows < MOST_ROWS_AT_ONCE; ++rows) {
        json += (rows == 0 ? "" : ",") + std::to_string(game.clears[rows]);
    }
    json += "],\"bricksLanded\":{";
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        // The explicit std::string is needed: two plain literals cannot be joined with +.
        json += std::string(kind == 0 ? "" : ",") + "\"" + BRICK_KIND_LETTERS[kind] +
                "\":" + std::to_string(game.landed[kind]);
    }
    return json + "},\"longestWaitForLongBrick\":" + std::to_string(game.longestLongBrickWait) +
           ",\"lengthMs\":" + std::to_string(game.lengthMs()) +
           ",\"bricksPerMinute\":" + oneDecimal(game.bricksPerMinute()) + "}";
}

// One journal's object; the run's length and games only for a run as recorded.
std::string journalJson(const std::string& journal, int status, const std::string& verdict,
                        const std::vector<GameStats>* games, std::uint32_t runMs = 0) {
    std::string json = "{\"journal\":" + jsonString(journal) +
                       ",\"status\":" + std::to_string(status) +
                       ",\"verdict\":" + jsonString(verdict);
    // Null leaves out both runMs and games; an empty list still writes them, with "games":[] for a
    // run that played none.
    if (games != nullptr) {
        json += ",\"runMs\":" + std::to_string(runMs) + ",\"games\":[";
        for (std::size_t i = 0; i < games->size(); ++i) {
            json += (i == 0 ? "" : ",") + gameJson((*games)[i]);
        }
        json += "]";
    }
    return json + "}";
}

// At the child's exit, once the replay has given its verdict.
void reportAtExit() {
    const journal::Verdict& verdict = journal::verdict();
    if (!verdict.given) {
        return; // the parent says that the check ended without one
    }
    const bool asRecorded = verdict.status == ALL_AS_RECORDED;
    if (check.json) {
        std::fprintf(check.report, "%s\n",
                     journalJson(check.journal, verdict.status, verdict.text,
                                 asRecorded ? &check.games : nullptr, verdict.runMs)
                         .c_str());
    } else if (check.stats && asRecorded) {
        for (std::size_t i = 0; i < check.games.size(); ++i) {
            std::fprintf(check.report, "%s\n",
                         statsLine(static_cast<int>(i + 1), check.games[i]).c_str());
        }
    }
    // The report leaves the buffer before the verdict byte is sent, so a parent that has the byte
    // can count on the text having been written out first.
    std::fflush(check.report);
    // The parent compares this char with the exit status, so a verdict's status must stay within 0
    // to 127, which a signed char can hold.
    const char status = static_cast<char>(verdict.status);
    // A failed write needs no handling here: the parent then reads no byte and reports the check
    // as unfinished.
    [[maybe_unused]] const ssize_t written = write(check.verdictPipe, &status, 1);
}

// Leaves only by ending the process, so the child never runs the parent's half of checkOne. Once
// the handler is registered, every way out must be std::exit, or the journal goes without its
// report.
[[noreturn]] void checkInChild(const std::string& journal, const CommandLine& commandLine,
                               int verdictPipe) {
    check.journal = journal;
    check.stats = commandLine.stats;
    check.json = commandLine.json;
    check.verdictPipe = verdictPipe;
    // The game's own console lines ("You scored ...", "thank you for playing!")
    // are not the check's: they go nowhere, the check's to the real output.
    check.report = fdopen(dup(STDOUT_FILENO), "w");
    // The real output has been duplicated by now; in the other order the report would go to
    // /dev/null as well. dup2 replaces descriptor 1 itself, so everything written to standard
    // output is silenced, whichever code writes it.
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (check.report == nullptr || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) {
        sayCannotBeChecked(journal);
        // Skips the exit handlers, as there is no report to write yet. No byte is sent either, so
        // the parent adds its own line through unfinishedCheck.
        _exit(SOME_CANNOT_BE_PLAYED);
    }
    close(nowhere);
    // With --json the verdict's text goes into the object that reportAtExit writes, so no separate
    // line is asked for.
    journal::sendVerdictsTo(commandLine.json ? nullptr : check.report);
    // Registered before the replay starts, so that a journal refused by startReplay is reported
    // too, and after check.report is set, which the handler uses.
    std::atexit(reportAtExit);
    const int status = journal::startReplay(journal, true);
    if (status != EXIT_SUCCESS) {
        std::exit(status);
    }
    runWithoutWindow();
}

// A check that ended without a verdict (a signal, or the game's own failure)
// is said here and counts as a journal that cannot be played.
int unfinishedCheck(const std::string& journal, int waitStatus, bool json) {
    // A child that exits normally without sending a byte lands here too, even with status 0, and
    // is described by that status.
    const std::string why =
        WIFSIGNALED(waitStatus)
            ? "the check ended with signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
                  strsignal(WTERMSIG(waitStatus)) + ")"
            : "the check ended with status " + std::to_string(WEXITSTATUS(waitStatus));
    std::fprintf(stderr, "%s: %s\n", journal.c_str(), why.c_str());
    if (json) {
        std::printf("%s\n", journalJson(journal, SOME_CANNOT_BE_PLAYED, why, nullptr).c_str());
    }
    return SOME_CANNOT_BE_PLAYED;
}

int checkOne(const std::string& journal, const CommandLine& commandLine) {
    int verdictPipe[2];
    if (pipe2(verdictPipe, O_CLOEXEC) != 0) {
        sayCannotBeChecked(journal);
        return SOME_CANNOT_BE_PLAYED;
    }
    // fork copies unwritten stdio buffers into the child. Emptying them first leaves the child
    // none of the parent's text and keeps earlier journals' lines ahead of this one's.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(verdictPipe[0]);
        checkInChild(journal, commandLine, verdictPipe[1]);
    }
    // The parent must drop its copy of the write end before reading: while it stays open, a child
    // that dies without a verdict would leave read waiting for ever instead of returning 0.
    close(verdictPipe[1]);
    if (child < 0) {
        close(verdictPipe[0]);
        sayCannotBeChecked(journal);
        return SOME_CANNOT_BE_PLAYED;
    }
    char verdict = 0;
    ssize_t got = 0;
    while ((got = read(verdictPipe[0], &verdict, 1)) < 0 && errno == EINTR) {
    }
    close(verdictPipe[0]);
    int waitStatus = 0;
    // Waiting here also keeps the checks one at a time, so reports come out in the order of the
    // command line.
    while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    const bool exited = WIFEXITED(waitStatus);
    // A byte alone is not enough: a child that sends 0 and is then killed by a signal while its
    // globals are destroyed counts as unfinished.
    if (got != 1 || !exited || WEXITSTATUS(waitStatus) != verdict) {
        return unfinishedCheck(journal, waitStatus, commandLine.json);
    }
    return verdict;
}

} // namespace

// One bad journal does not stop the others: statuses 0, 2, 1 give 2. An empty list would give 0,
// but parseCommandLine rejects --verify without files.
int checkJournals(const CommandLine& commandLine) {
    int worst = ALL_AS_RECORDED;
    for (const std::string& journal : commandLine.replayFiles) {
        worst = std::max(worst, checkOne(journal, commandLine));
    }
    return worst;
}

// Games are kept in the order they end, which gives them their numbers in the report.
void noteCheckedGame(const GameStats& stats) {
    check.games.push_back(stats);
}
