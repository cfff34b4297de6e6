// The input journal: a run's every answer from the key, clock and sleep
// services (platform.h), written down while recording and given back while
// replaying, so that a run can be watched again and checked. Any layer may
// include this; the game above the platform asks it only about the files a run
// depends on (the high-score table) and tells it each game's final score.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace journal {

// Exit statuses of a replay: the run differed from its journal, or the journal
// could not be read.
constexpr int EXIT_DIFFERS = 1;
constexpr int EXIT_BAD_JOURNAL = 2;

// Where every run is recorded when no journal is asked for, in the working directory.
constexpr const char* LAST_RUN_FILE = "last-run.zbj";
// A journal being written carries this after its name until the run ends.
constexpr const char* PART_SUFFIX = ".part";

// Records the run into `path` from now until the process exits. When the
// journal cannot be written, says so once on the console and the run goes on.
void startRecording(const std::string& path, const std::string& programVersion);

// Reads the journal at `path` and answers the services from it from now on.
// Returns 0, or EXIT_BAD_JOURNAL after one line on standard error. Verifying
// answers without waiting; otherwise ticks come at the recorded pace.
int startReplay(const std::string& path, bool verify);

// While a watch runs (platform/watch.h) the run is a replay: replaying() is
// true and recording() false, whatever the run's own journal does, so that
// the watched run touches none of the player's files; verifying() stays the
// run's own.
bool recording();
bool replaying();
bool verifying();
// Whether the run's own journal is being written, a watch running or not: for
// an end that must close it itself, without exit()'s handlers.
bool recordsTheRun();

// What a replay found once it ended (or its journal could not be read): the
// status it ends with, and its line without the journal's name and ": " (for
// instance "as recorded, 1 game: 0"). `given` stays false until then.
struct Verdict {
    bool given = false;
    int status = 0;
    std::string text;
    // A run as recorded: its length by its own clock, from its first reading to its end.
    std::uint32_t runMs = 0;
};
const Verdict& verdict();

// Where a replay's lines about its run ("FILE: as recorded, ...", "FILE: the
// run differs ...") go: standard output until this is called; nullptr keeps
// them unsaid (verdict() still has them). A journal that cannot be read is
// always said on standard error.
void sendVerdictsTo(std::FILE* stream);

// The most bytes of the high-score file a journal holds for each read of it.
// The table's size (frontend/high_scores.h) and the format's limit
// (journal_format.h, which takes it as its own) are held to it at compile time.
constexpr std::size_t MAX_TABLE_BYTES = 200;

// How a read of the high-score file went; stored as one byte in a journal.
enum class TableOutcome : std::uint8_t { Missing = 0, Found = 1, Unreadable = 2 };

// Reads the high-score file through `readFile`: recording notes the outcome and
// the bytes; replaying never calls it and gives the recorded ones instead.
TableOutcome passTableRead(std::string& bytes, TableOutcome (*readFile)(std::string& bytes));
// Writes the high-score file with `bytes` through `writeFile`, which returns
// whether they were written; the bytes become the table whose digest ends the
// journal. Recording notes a write that failed, just after it, as a read that
// found the table unreadable and holds the bytes not written (a read that
// fails holds none). Replaying never calls `writeFile` and fails the write
// where that note is. Returns whether the file was written.
bool passTableWrite(const std::string& bytes, bool (*writeFile)(const std::string& bytes));

// A game ended with this score.
void noteGameEnd(std::int32_t score);

// Writes the journal as it stands now, complete, to `path` (replacing it), for
// a table entry this run made. Returns whether it was written; nothing happens
// while replaying or watching.
bool keepCopy(const std::string& path);

// The run is about to end through exit() with `status`: any watch is ended
// without a word, then a recording is closed, a replay checks that its
// journal is used up. Returns the status to exit with.
int endOfRun(int status);
// The viewer of a replay (--replay FILE, not --verify) ends it before its end:
// its line says so, nothing is checked, and the status to exit with is 0.
int endOfWatchedReplay();

} // namespace journal
