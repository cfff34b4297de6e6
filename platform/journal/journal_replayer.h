// Between the journal's files only: answers the services from a journal, in the
// recorded call order, and checks the run against it as it goes and at its end.
// Only the calls the journal counts are checked; any other is answered as a run
// without it would have seen it (a key up), and neither counted nor digested.
#pragma once

#include "platform/journal/journal_format.h"

#include <cstdint>
#include <string>

class JournalReplayer {
  public:
    // `sayAsRecorded`: a run that ends as recorded says so (--verify); a
    // watched replay ends without a word.
    JournalReplayer(const std::string& name, journalFormat::Journal journal, bool sayAsRecorded);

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

    // The run ends itself with `status`: the journal must be used up, and its
    // trailer must match. Prints the result line; returns the status to exit with.
    int endOfRun(int status);

  private:
    using CallKind = journalFormat::CallKind;
    using Record = journalFormat::Record;

    // The record this call answers, or null for a predicted call.
    const Record* nextCall(CallKind kind, std::uint32_t argument);
    void passCheckpoints();
    void advance();
    bool usedUp() const;
    // Ends the process: the run went another way than the journal.
    [[noreturn]] void differs(const std::string& journalHas, const std::string& runDid);
    // Ends the process: the journal ends here, so does the run.
    [[noreturn]] void journalEnds();
    std::string expected() const;

    std::string name;
    journalFormat::Journal journal;
    bool sayAsRecorded;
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
};
