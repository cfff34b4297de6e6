/*
 * Answers a run's key polls, clock readings, sleeps, table reads and file lookups from a recorded
 * journal, and checks that the run makes the same calls. `index` and `left` are the position:
 * `left` calls are still answered by prediction before the record at `index` is due. A request
 * that needs a record first passes the checkpoints that are due, then takes the record, ends with
 * the journal or reports a difference. Counted calls go into a digest, compared at checkpoints
 * and, with the scores and the table, at the end. A difference found midway exits the process or
 * throws, as `ending` says, and `runOver` then keeps later requests off the records.
 */
#include "platform/journal/journal_replayer.h"

#include "platform/journal.h"
#include "platform/journal/journal_backend.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace {

std::string hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string describeCall(journalFormat::CallKind kind, std::uint32_t argument) {
    switch (kind) {
    case journalFormat::CallKind::Key:
        return "a poll of key " + hex(static_cast<int>(argument));
    case journalFormat::CallKind::Tick:
        return "a tick";
    case journalFormat::CallKind::Sleep:
        return "a sleep of " + std::to_string(argument) + " ms";
    }
    return "a call";
}

// A FILE_READ record's call: a look for a file, or a read of a journal to watch.
const char* describeFileCall(bool look) {
    return look ? "a look for a file" : "a read of a journal to watch";
}

// Scores 120 and 45 give "2 games: 120 45"; an empty list gives "0 games".
std::string gamesText(const std::vector<std::int32_t>& scores) {
    std::string text = std::to_string(scores.size()) + (scores.size() == 1 ? " game" : " games");
    for (std::size_t i = 0; i < scores.size(); ++i) {
        text += (i == 0 ? ": " : " ") + std::to_string(scores[i]);
    }
    return text;
}

} // namespace

JournalReplayer::JournalReplayer(const std::string& name, journalFormat::Journal journal,
                                 bool sayAsRecorded, Ending ending)
    : name(name), journal(std::move(journal)), sayAsRecorded(sayAsRecorded), ending(ending) {
    // `this->` is needed: the parameter of the same name has been moved from. A first record with
    // a skip of 3 leaves three calls to prediction before it is due.
    left = this->journal.records.empty() ? this->journal.trailingCalls
                                         : this->journal.records.front().skip;
}

std::uint16_t JournalReplayer::key(int virtualKey) {
    if (!journal.header.counted.countsKey(virtualKey)) {
        return UNCOUNTED_KEY_ANSWER;
    }
    // A recorded answer goes into the prediction first, so recorded polls, predicted polls and
    // polls after the end all get their answer from the return below.
    if (const Record* record = nextCall(CallKind::Key, static_cast<std::uint32_t>(virtualKey))) {
        prediction.setKey(virtualKey, static_cast<std::uint16_t>(record->value));
    }
    return prediction.key(virtualKey);
}

std::uint32_t JournalReplayer::tick() {
    if (!journal.header.counted.countsKind(CallKind::Tick)) {
        return prediction.tick();
    }
    const Record* record = nextCall(CallKind::Tick, 0);
    // A tick record holds a correction to the predicted clock, not a reading: a prediction of 1000
    // and a value of 16 answer 1016. Without a record the prediction stands.
    const std::uint32_t answer = prediction.tick() + (record != nullptr ? record->value : 0);
    prediction.setTick(answer);
    if (!ticked) {
        ticked = true;
        firstTick = answer;
    }
    return answer;
}

void JournalReplayer::sleep(std::uint32_t milliseconds) {
    if (!journal.header.counted.countsKind(CallKind::Sleep)) {
        return;
    }
    // No record matches a sleep, so one made when a record is due is a difference. Its length goes
    // into the digest, so a wrong length shows at a later checkpoint or at the end.
    nextCall(CallKind::Sleep, milliseconds);
    prediction.sleep(milliseconds);
}

journal::TableOutcome JournalReplayer::tableRead(std::string& bytes) {
    journal::TableOutcome outcome = journal::TableOutcome::Missing;
    // The first read is served from the header and moves neither `index` nor `left`; later reads
    // each need a record of their own.
    if (!headerServed) {
        headerServed = true;
        outcome = journal.header.tableOutcome;
        bytes = journal.header.table;
    } else if (!over()) {
        // Checkpoints go first: one left at the end of the records would keep usedUp() false and
        // be taken for the record this read should match.
        passCheckpoints();
        if (usedUp()) {
            journalEnds();
        }
        if (left > 0 || journal.records[index].type != Record::Type::TableRead) {
            differs(expected(), "a read of the high-score table");
        }
        outcome = journal.records[index].tableOutcome;
        bytes = journal.records[index].bytes;
        advance();
    }
    // Cleared before it is kept in `table`, because the recorder too takes the digest of an empty
    // table for a read that did not find one.
    if (outcome != journal::TableOutcome::Found) {
        bytes.clear();
    }
    table = bytes;
    return outcome;
}

void JournalReplayer::tableWritten(const std::string& bytes) {
    table = bytes;
}

bool JournalReplayer::tableWriteFailed(const std::string& bytes) {
    if (over()) {
        return false;
    }
    passCheckpoints();
    // A missing note is no difference here: it means that the recorded write did not fail, so
    // nothing is consumed.
    if (left > 0 || index >= journal.records.size()) {
        return false;
    }
    // Next to the write, with no call between; a read that failed holds no
    // bytes, so no other read is taken for the note.
    const Record& record = journal.records[index];
    if (record.type != Record::Type::TableRead ||
        record.tableOutcome != journal::TableOutcome::Unreadable || record.bytes.empty()) {
        return false;
    }
    if (record.bytes != bytes) {
        differs("a failed write of another high-score table", "a write of this one");
    }
    // `table` stays as tableWritten() set it, since the recorder also keeps the digest of the
    // bytes it tried to write.
    advance();
    return true;
}

void JournalReplayer::gameEnded(std::int32_t score) {
    scores.push_back(score);
}

bool JournalReplayer::fileFound() {
    const Record* record = nextFile(true);
    return record != nullptr && record->fileOutcome == journalFormat::FileOutcome::Found;
}

journalFormat::FileOutcome JournalReplayer::fileRead(std::string& bytes) {
    using journalFormat::FileOutcome;
    const std::size_t at = index;
    const Record* record = nextFile(false);
    if (record == nullptr) {
        bytes = "cannot be read"; // the run is ending: nothing is watched any more
        return FileOutcome::Unreadable;
    }
    if (record->fileOutcome == FileOutcome::ReadAsBefore) {
        // The reader holds to a Read before it.
        bytes = journal.records[lastRead].bytes;
        return FileOutcome::Read;
    }
    if (record->fileOutcome == FileOutcome::Read) {
        lastRead = at;
    }
    bytes = record->bytes;
    return record->fileOutcome;
}

// File records move the position but enter neither the digest nor `calls`, so their order is
// checked here, by type and by look or read.
const JournalReplayer::Record* JournalReplayer::nextFile(bool look) {
    if (over()) {
        return nullptr;
    }
    passCheckpoints();
    if (usedUp()) {
        journalEnds();
    }
    // Not used up: with no predicted calls left, a record is next.
    if (left > 0 || journal.records[index].type != Record::Type::File ||
        journalFormat::isLook(journal.records[index].fileOutcome) != look) {
        differs(expected(), describeFileCall(look));
    }
    // The pointer outlives advance(), which changes only the position and leaves the records in
    // place.
    const Record* record = &journal.records[index];
    advance();
    return record;
}

bool JournalReplayer::over() const {
    // Throwing again during unwinding could let a second exception leave a destructor, which ends
    // the process.
    if (runOver && ending == Ending::ThrowsEnded && std::uncaught_exceptions() == 0) {
        throw thrown;
    }
    return runOver;
}

const JournalReplayer::Record* JournalReplayer::nextCall(CallKind kind, std::uint32_t argument) {
    if (over()) {
        return nullptr; // the run is ending: destructors may still ask
    }
    passCheckpoints();
    if (usedUp()) {
        journalEnds();
    }
    const Record* record = nullptr;
    // A predicted call is not compared at once; a wrong kind or argument shows only in the digest.
    // With a skip of 2 before a key record, two calls return null and the third must poll that
    // key.
    if (left > 0) {
        --left;
    } else {
        record = &journal.records[index];
        const bool matches = (kind == CallKind::Key && record->type == Record::Type::Key &&
                              static_cast<std::uint32_t>(record->key) == argument) ||
                             (kind == CallKind::Tick && record->type == Record::Type::Tick);
        if (!matches) {
            differs(expected(), describeCall(kind, argument));
        }
        advance();
    }
    // Added after the match, so a checkpoint passed by the next request covers the calls up to and
    // including this one.
    digest = journalFormat::addCall(digest, kind, argument);
    ++calls;
    return record;
}

void JournalReplayer::passCheckpoints() {
    // Several checkpoints may follow one another, but each is due only once the predicted calls
    // before it are used up.
    while (left == 0 && index < journal.records.size() &&
           journal.records[index].type == Record::Type::Checkpoint) {
        if (journal.records[index].value != digest) {
            differs("other calls before its checkpoint", "these calls in another order");
        }
        advance();
    }
}

// Needs `index` to be on a record. Past the last one, `left` becomes the count of calls the
// journal has after its records.
void JournalReplayer::advance() {
    ++index;
    left = index < journal.records.size() ? journal.records[index].skip : journal.trailingCalls;
}

bool JournalReplayer::usedUp() const {
    return index >= journal.records.size() && left == 0;
}

std::string JournalReplayer::expected() const {
    // The record at `index` is not due while predicted calls remain, so those are named first.
    if (left > 0) {
        return std::to_string(left) + " more calls";
    }
    if (index >= journal.records.size()) {
        return "its end";
    }
    const Record& record = journal.records[index];
    switch (record.type) {
    case Record::Type::Key:
        return describeCall(CallKind::Key, static_cast<std::uint32_t>(record.key));
    case Record::Type::Tick:
        return describeCall(CallKind::Tick, 0);
    case Record::Type::TableRead:
        return "a read of the high-score table";
    case Record::Type::Checkpoint:
        return "a checkpoint";
    case Record::Type::File:
        return describeFileCall(journalFormat::isLook(record.fileOutcome));
    }
    return "a record";
}

void JournalReplayer::differs(const std::string& journalHas, const std::string& runDid) {
    runOver = true;
    // Both numbers start at zero, and `calls` holds the counted calls already finished: a
    // difference on the very first call reads "record 0 (call 0)".
    const std::string why = "the run differs at record " + std::to_string(index) + " (call " +
                            std::to_string(calls) + "): the journal has " + journalHas +
                            ", the run made " + runDid;
    if (ending == Ending::ThrowsEnded) {
        // Kept as well as thrown, so that over() can throw the same end again.
        thrown = {true, why};
        throw thrown;
    }
    ::journal::giveVerdict(name, ::journal::EXIT_DIFFERS, why, true);
    std::exit(::journal::EXIT_DIFFERS);
}

void JournalReplayer::journalEnds() {
    if (ending == Ending::ThrowsEnded) {
        runOver = true;
        const std::string difference = differenceAtEnd();
        thrown = {!difference.empty(),
                  difference.empty() ? "" : "the run differs at its end: " + difference};
        throw thrown;
    }
    // `runOver` is left for endOfRun() to set: were it set already, endOfRun() would return
    // without checking the trailer or giving a verdict.
    std::exit(endOfRun(EXIT_SUCCESS));
}

// Gives the first mismatch only, calls before scores before table. The digest also covers calls
// made since the last checkpoint.
std::string JournalReplayer::differenceAtEnd() const {
    if (digest != journal.trailer.callDigest) {
        return "its calls came in another order";
    }
    if (scores != journal.trailer.scores) {
        return "the journal has " + gamesText(journal.trailer.scores) + ", the run " +
               gamesText(scores);
    }
    if (journalFormat::tableDigest(table) != journal.trailer.tableDigest) {
        return "the high-score table is not the recorded one";
    }
    return "";
}

int JournalReplayer::stoppedByViewer() {
    // A run that is already over keeps the end it had, and no second verdict is given.
    if (!runOver) {
        runOver = true;
        ::journal::giveVerdict(name, EXIT_SUCCESS, "stopped by its viewer before its end", true);
    }
    return EXIT_SUCCESS;
}

int JournalReplayer::endOfRun(int status) {
    // The end was already dealt with, so the caller's status goes back unchanged.
    if (runOver) {
        return status;
    }
    // A checkpoint after the last call is still waiting here, and would make the journal look
    // unfinished below.
    passCheckpoints();
    runOver = true;
    if (!usedUp()) {
        differs(expected(), "its end");
    }
    const std::string difference = differenceAtEnd();
    if (!difference.empty()) {
        ::journal::giveVerdict(name, ::journal::EXIT_DIFFERS,
                               "the run differs at its end: " + difference, true);
        return ::journal::EXIT_DIFFERS;
    }
    ::journal::giveVerdict(name, status, "as recorded, " + gamesText(journal.trailer.scores),
                           sayAsRecorded, ticked ? prediction.tick() - firstTick : 0);
    return status;
}
