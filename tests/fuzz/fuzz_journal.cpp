// Any bytes as a journal: the reader returns a status and never crashes, hangs
// or reads past its input; what it accepts keeps to the format's limits, counts
// the calls its records answer, holds a file's bytes only where a journal was
// read, and its header and trailer, written again, read back the same.
#include "platform/journal/journal_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    journalFormat::Journal journal;
    const journalFormat::ReadStatus status = journalFormat::readJournal(bytes, journal);
    check(journalFormat::describe(status) != nullptr);
    if (status != journalFormat::ReadStatus::Ok) {
        return 0;
    }
    check(journal.header.programVersion.size() <= journalFormat::MAX_PROGRAM_VERSION_BYTES);
    check(journal.header.table.size() <= journalFormat::MAX_TABLE_BYTES);
    check(journal.records.size() <= journalFormat::MAX_RECORDS);
    // The calls it counts: a bounded list of distinct keys, and only kinds of
    // calls this game makes; a journal of the first formats counts the first
    // eight game keys and the three kinds.
    const journalFormat::CountedCalls& counted = journal.header.counted;
    check(counted.keys.size() <= journalFormat::MAX_COUNTED_KEYS);
    for (std::size_t i = 0; i < counted.keys.size(); ++i) {
        check(counted.placeOf(counted.keys[i]) == static_cast<int>(i));
    }
    check((counted.kinds & ~journalFormat::GAME_CALL_KINDS) == 0);
    if (journal.header.formatVersion < journalFormat::COUNTED_CALLS_VERSION) {
        check(counted.keys.size() == journalFormat::FIRST_FORMATS_KEY_COUNT);
        for (std::size_t i = 0; i < counted.keys.size(); ++i) {
            check(counted.keys[i] == GAME_KEYS[i]);
        }
        check(counted.kinds == journalFormat::FIRST_FORMATS_KINDS);
    }
    // Every record answers a call the journal counts; a file's record holds
    // bytes only for a read, and reads again only a journal read before it.
    bool readSeen = false;
    for (const journalFormat::Record& record : journal.records) {
        if (record.type == journalFormat::Record::Type::File) {
            using journalFormat::FileOutcome;
            check(journal.header.formatVersion >= journalFormat::FILE_RECORDS_VERSION);
            const FileOutcome outcome = record.fileOutcome;
            check(static_cast<std::uint8_t>(outcome) <= journalFormat::LAST_FILE_OUTCOME);
            if (outcome == FileOutcome::Read) {
                check(!record.bytes.empty() && record.bytes.size() < size);
                readSeen = true;
            } else if (outcome == FileOutcome::Unreadable) {
                check(!record.bytes.empty() &&
                      record.bytes.size() <= journalFormat::MAX_FILE_PROBLEM_BYTES);
            } else {
                check(record.bytes.empty());
                check(outcome != FileOutcome::ReadAsBefore || readSeen);
            }
            continue;
        }
        check(record.bytes.size() <= journalFormat::MAX_TABLE_BYTES);
        check(record.type != journalFormat::Record::Type::Key ||
              (record.value <= UINT16_MAX && counted.countsKey(record.key)));
        check(record.type != journalFormat::Record::Type::Tick ||
              counted.countsKind(journalFormat::CallKind::Tick));
    }
    // The header it accepted, written again, reads back the same.
    const journalFormat::JournalWriter noCalls;
    journalFormat::Journal again;
    check(journalFormat::readJournal(journalFormat::encodeHeader(journal.header) +
                                         noCalls.ending(journal.trailer),
                                     again) == journalFormat::ReadStatus::Ok);
    check(again.header.formatVersion == journal.header.formatVersion);
    check(again.header.counted.keys == journal.header.counted.keys);
    check(again.header.counted.kinds == journal.header.counted.kinds);
    check(again.header.programVersion == journal.header.programVersion);
    check(again.header.tableOutcome == journal.header.tableOutcome);
    check(again.header.table == journal.header.table);
    check(again.trailer.scores == journal.trailer.scores);
    check(again.trailer.tableDigest == journal.trailer.tableDigest);
    return 0;
}
