// Between the journal's files only: writes a run's journal as it goes, to
// "<path>.part", renamed to `path` once the run has ended and the file is whole,
// so that a killed run leaves a clearly truncated file and the last whole one.
#pragma once

#include "platform/journal/journal_format.h"

#include <cstdint>
#include <string>

class JournalRecorder {
  public:
    JournalRecorder(const std::string& path, const std::string& programVersion);
    ~JournalRecorder();
    JournalRecorder(const JournalRecorder&) = delete;
    JournalRecorder& operator=(const JournalRecorder&) = delete;

    void key(int virtualKey, std::uint16_t answer);
    void tick(std::uint32_t answer);
    void sleep(std::uint32_t milliseconds);
    void tableRead(journal::TableOutcome outcome, const std::string& bytes);
    void tableWritten(const std::string& bytes);
    void gameEnded(std::int32_t score);

    // The journal as it stands, complete, written to `path` through a temporary.
    bool keepCopy(const std::string& path);
    // Writes the trailer and gives the file its name; later calls do nothing.
    void close();

  private:
    void recorded();
    void flush();
    std::string wholeJournal() const;
    // The run's own journal cannot be written: it is given up, said once.
    void fail(const std::string& file, int error);
    // A failure to record is the player's to know, but once is enough.
    void report(const std::string& file, int error);

    std::string path;
    std::string partPath;
    int fd = -1; // -1 once the journal is closed or given up
    bool reported = false;
    journalFormat::JournalWriter writer;
    journalFormat::Header header;
    bool headerKnown = false; // the header holds the first read of the table
    bool headerOnDisk = false;
    std::string records; // every record so far
    std::size_t recordsOnDisk = 0;
    journalFormat::Trailer trailer;
};
