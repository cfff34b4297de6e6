/*
 * Holds the run's one recorder and one replayer and routes each service call between them. A call
 * first goes to answeringReplayer(); when that gives a replayer, its answer is returned and
 * neither the live service nor the recorder is touched. Otherwise the live service answers and the
 * recorder, if there is one, notes that answer. startRecording or startReplay sets the shared
 * pointers, which then stay set, and endOfRun drops the watches before it closes or checks the
 * run's own journal.
 */
#include "platform/journal.h"

#include "platform/journal/journal_backend.h"
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_pace.h"
#include "platform/journal/journal_recorder.h"
#include "platform/journal/journal_replayer.h"
#include "platform/journal/journal_watch.h"

#include "platform/files.h"
#include "platform/watch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace journal {

namespace {

// Kept for the life of the process: destructors of other globals may still
// call the services after exit() has begun.
JournalRecorder* recorder = nullptr;
JournalReplayer* replayer = nullptr;
bool verifyOnly = false;
Verdict lastVerdict;
std::FILE* verdictStream = stdout; // nullptr: verdicts unsaid

// Runs inside exit(), possibly after endOfRun has already closed the recorder, so close() can be
// called twice in one run.
void closeAtExit() {
    if (recorder) {
        recorder->close();
    }
}

} // namespace

void startRecording(const std::string& path, const std::string& programVersion) {
    recorder = new JournalRecorder(path, programVersion);
    std::atexit(closeAtExit);
}

// On failure replayer stays null, so the services would go on answering live: the caller has to
// act on the returned status. Both failures also fill lastVerdict, whose text leaves out the path
// that the console line starts with.
int startReplay(const std::string& path, bool verify) {
    std::string bytes;
    // Not blocking: a FIFO given as the journal is refused like any other non-file.
    if (!files::readWhole(path, journalFormat::MAX_JOURNAL_BYTES, bytes)) {
        const std::string why =
            std::string("cannot read the journal (") + std::strerror(errno) + ")";
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        lastVerdict = {true, EXIT_BAD_JOURNAL, why};
        return EXIT_BAD_JOURNAL;
    }
    journalFormat::Journal journal;
    const journalFormat::ReadStatus status = journalFormat::readJournal(bytes, journal);
    if (status != journalFormat::ReadStatus::Ok) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), journalFormat::describe(status));
        lastVerdict = {true, EXIT_BAD_JOURNAL, journalFormat::describe(status)};
        return EXIT_BAD_JOURNAL;
    }
    replayer = new JournalReplayer(path, std::move(journal), verify);
    verifyOnly = verify;
    return EXIT_SUCCESS;
}

// A watched run is a replay: it touches none of the player's files.
bool recording() {
    // The recorder stays in place during a watch and only this answer changes; recordsTheRun()
    // still sees it.
    return recorder != nullptr && !watch::active();
}

bool replaying() {
    return replayer != nullptr || watch::active();
}

bool recordsTheRun() {
    return recorder != nullptr;
}

bool verifying() {
    return replayer != nullptr && verifyOnly;
}

const Verdict& verdict() {
    return lastVerdict;
}

void sendVerdictsTo(std::FILE* stream) {
    verdictStream = stream;
}

void giveVerdict(const std::string& journalName, int status, const std::string& text, bool said,
                 std::uint32_t runMs) {
    // Kept even when the line is not printed, so verdict() works with a null stream or with `said`
    // false.
    lastVerdict = {true, status, text, runMs};
    if (said && verdictStream != nullptr) {
        std::fprintf(verdictStream, "%s: %s\n", journalName.c_str(), text.c_str());
        std::fflush(verdictStream);
    }
}

JournalRecorder* runRecorder() {
    return recorder;
}

JournalReplayer* runReplayer() {
    return replayer;
}

TableOutcome passTableRead(std::string& bytes, TableOutcome (*readFile)(std::string& bytes)) {
    if (JournalReplayer* answering = answeringReplayer()) {
        return answering->tableRead(bytes);
    }
    const TableOutcome outcome = readFile(bytes);
    if (recorder) {
        recorder->tableRead(outcome, bytes);
    }
    return outcome;
}

// The bytes are handed over before the outcome is known, in the same order live and replayed:
// first tableWritten, then the failure. A replay therefore reports a failed write at the same
// point as the recorded run did.
bool passTableWrite(const std::string& bytes, bool (*writeFile)(const std::string& bytes)) {
    if (JournalReplayer* answering = answeringReplayer()) {
        answering->tableWritten(bytes);
        return !answering->tableWriteFailed(bytes);
    }
    if (recorder) {
        recorder->tableWritten(bytes);
    }
    if (writeFile(bytes)) {
        return true;
    }
    if (recorder) {
        recorder->tableWriteFailed(bytes);
    }
    return false;
}

void noteGameEnd(std::int32_t score) {
    if (JournalReplayer* answering = answeringReplayer()) {
        answering->gameEnded(score);
    } else if (recorder) {
        recorder->gameEnded(score);
    }
}

bool keepCopy(const std::string& path) {
    // recording() comes first because it also guards against a null recorder.
    return recording() && recorder->keepCopy(path);
}

int endOfWatchedReplay() {
    dropWatches();
    // Without a replay of its own, the run ends as an ordinary success, which still closes its
    // recording.
    return replayer != nullptr ? replayer->stoppedByViewer() : endOfRun(EXIT_SUCCESS);
}

int endOfRun(int status) {
    // Whatever watch runs, it is the run that ends: its own journal is closed
    // or checked.
    dropWatches();
    if (replayer) {
        return replayer->endOfRun(status);
    }
    if (recorder) {
        recorder->close();
    }
    return status;
}

std::uint16_t serveKey(int virtualKey, const LiveServices& live) {
    if (JournalReplayer* answering = answeringReplayer()) {
        return answering->key(virtualKey);
    }
    const std::uint16_t answer = live.keyState(virtualKey);
    if (recorder) {
        recorder->key(virtualKey, answer);
    }
    return answer;
}

std::uint32_t serveTick(const LiveServices& live) {
    if (JournalReplayer* answering = answeringReplayer()) {
        const std::uint32_t answer = answering->tick();
        // Only the return is delayed: the recorded tick is taken before the wait and is the same
        // when verifying, which skips the wait.
        if (!verifying()) {
            keepPace(answer, live);
        }
        return answer;
    }
    const std::uint32_t answer = live.tickCount();
    if (recorder) {
        recorder->tick(answer);
    }
    return answer;
}

void serveSleep(std::uint32_t milliseconds, const LiveServices& live) {
    if (JournalReplayer* answering = answeringReplayer()) {
        // The recorded ticks set the pace; a sleep changes nothing in the run.
        answering->sleep(milliseconds);
        return;
    }
    // The sleep is noted once it is over, as keys and ticks are noted after their live answers.
    live.sleep(milliseconds);
    if (recorder) {
        recorder->sleep(milliseconds);
    }
}

} // namespace journal
