// Between the journal's files only: writes a run's journal as it goes, to
// "<path>.part" (journal::PART_SUFFIX), renamed to `path` once the run has
// ended and the file is whole, so that a killed run leaves a clearly truncated
// file and the last whole one.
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
    // The write of `bytes` just passed failed: recorded next to it as a read
    // that found the table unreadable, holding those bytes.
    void tableWriteFailed(const std::string& bytes);
    void gameEnded(std::int32_t score);
    // A file the run looked for or read, as it found it (a FILE_READ record).
    void file(journalFormat::FileOutcome outcome, const std::string& bytes);

    // The journal as it stands, complete, put in place of `path` whole
    // (files::replaceWhole). A failure is said on the console, each time.
    bool keepCopy(const std::string& path);
    // Writes the trailer and gives the file its name; later calls do nothing.
    void close();

  private:
    // Makes the part file fresh and holds its lock; false when another copy
    // of the game is recording there or it cannot be made (said on the console).
    bool startPartFile();
    void recorded();
    void flush();
    std::string wholeJournal() const;
    // The run's own journal cannot be written: it is given up and said. Only
    // an open part file can fail, and giving it up closes it, so this is said once.
    void fail(const std::string& file, const std::string& reason);

    std::string path;
    std::string partPath;
    int fd = -1; // -1 once the journal is closed or given up
    journalFormat::JournalWriter writer;
    journalFormat::Header header;
    bool headerKnown = false; // the header holds the first read of the table
    bool headerOnDisk = false;
    std::string records; // every record so far
    std::size_t recordsOnDisk = 0;
    // When the part file was last written, by the live monotonic clock (never
    // the journaled one, which a replay would have to answer), in milliseconds.
    std::int64_t lastFlushMs = 0;
    journalFormat::Trailer trailer;
};
