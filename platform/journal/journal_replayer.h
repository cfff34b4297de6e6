// Between the journal's files only: answers the services from a journal, in the
// recorded call order, and checks the run against it as it goes and at its end.
// Only the calls the journal counts are checked; any other is answered as a run
// without it would have seen it (a key up), and neither counted nor digested.
#pragma once

#include "platform/journal/journal_format.h"
#include "platform/watch.h"

#include <cstdint>
#include <string>

class JournalReplayer {
  public:
    // How a replay ends: the run's own ends the process with its line (said
    // when it ends as recorded only if `sayAsRecorded`: --verify); a watched
    // one throws watch::Ended out of the call and says nothing.
    enum class Ending { ExitsTheRun, ThrowsEnded };
    JournalReplayer(const std::string& name, journalFormat::Journal journal, bool sayAsRecorded,
                    Ending ending = Ending::ExitsTheRun);

    // A poll of a key the journal does not count finds it up.
    static constexpr std::uint16_t UNCOUNTED_KEY_ANSWER = 0;

    std::uint16_t key(int virtualKey);
    std::uint32_t tick();
    void sleep(std::uint32_t milliseconds);
    // The recorded read's bytes replace `bytes`; returns how the read went.
    journal::TableOutcome tableRead(std::string& bytes);
    void tableWritten(const std::string& bytes);
    // After a write of `bytes`: whether the recorded run's write failed there
    // (JournalRecorder::tableWriteFailed), the journal's note of it then used.
    bool tableWriteFailed(const std::string& bytes);
    void gameEnded(std::int32_t score);
    // A look for a file (watch::fileFound): whether the recorded run found one.
    bool fileFound();
    // A read of a journal to watch (watch::start): how the recorded run's went,
    // and in `bytes` the journal read, or why it was not.
    journalFormat::FileOutcome fileRead(std::string& bytes);

    // The run ends itself with `status`: the journal must be used up, and its
    // trailer must match. Prints the result line; returns the status to exit with.
    int endOfRun(int status);
    // The viewer of a replay stopped it before its end: nothing is checked,
    // and its line says so. Returns 0.
    int stoppedByViewer();

  private:
    using CallKind = journalFormat::CallKind;
    using Record = journalFormat::Record;

    // Whether a difference or the checked end has ended the run. A watched
    // replay that has ended throws its end again to any call made outside the
    // unwinding from it (a watch around it is ending too), never during it.
    bool over() const;
    // The record this call answers, or null for a predicted call.
    const Record* nextCall(CallKind kind, std::uint32_t argument);
    // The FILE_READ record a look (`look`) or a read answers, or null once over.
    const Record* nextFile(bool look);
    // What the run's end finds against the trailer: empty when as recorded.
    std::string differenceAtEnd() const;
    void passCheckpoints();
    void advance();
    bool usedUp() const;
    // Ends the run (the process, or the watch): it went another way than the journal.
    [[noreturn]] void differs(const std::string& journalHas, const std::string& runDid);
    // Ends the run (the process, or the watch): the journal ends here.
    [[noreturn]] void journalEnds();
    std::string expected() const;

    std::string name;
    journalFormat::Journal journal;
    bool sayAsRecorded;
    Ending ending;
    watch::Ended thrown; // a watched replay's end, once over
    bool headerServed = false;
    // A difference or the checked end has ended the run: the process is
    // exiting, and calls from destructors are answered without the journal.
    bool runOver = false;
    std::size_t index = 0;
    std::uint32_t left = 0; // predicted calls before journal.records[index]
    std::uint64_t calls = 0;
    std::uint32_t digest = journalFormat::CALL_DIGEST_START;
    journalFormat::Prediction prediction;
    std::vector<std::int32_t> scores;
    // The run's first clock reading, for its length in time.
    bool ticked = false;
    std::uint32_t firstTick = 0;
    std::string table;
    // The FILE_READ record of the last journal read, for one read again (ReadAsBefore).
    std::size_t lastRead = 0;
};
