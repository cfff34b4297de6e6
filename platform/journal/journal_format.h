// The bytes of an input journal: the layout, a writer and a pure reader.
// Between the platform's journal files only (journal*.cpp), their tests and
// their fuzz target; nothing above platform/ includes this.
//
// A journal is MAGIC, FORMAT_VERSION, the program's version, the calls it
// counts, the header (the high-score file as the run found it), the records,
// END_OF_RECORDS and the trailer (each game's final score, a digest of the
// final table, a digest of every counted call). Records hold only the answers a
// replay could not predict: a key's answer is predicted to be the key's
// previous one, a tick to be the previous tick plus what was slept since. Every
// record first counts the predicted calls that came before it. Format 2 added
// the FRAMES records, format 3 the list of counted calls, format 4 the FILE_READ
// records (the files a run looked for, and the journals it watched, as it
// found them: platform/watch.h); journals of formats 1 to 3 read as before.
#pragma once

#include "platform/journal.h"

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace journalFormat {

constexpr char MAGIC[] = "ZBJRNL\x1a\n"; // 8 bytes; the line end catches text-mode copies
constexpr std::size_t MAGIC_BYTES = 8;
constexpr std::uint8_t FORMAT_VERSION = 4;
// The first format with FRAMES records.
constexpr std::uint8_t FRAMES_VERSION = 2;
// The first format whose header lists the calls it counts.
constexpr std::uint8_t COUNTED_CALLS_VERSION = 3;
// The first format with FILE_READ records.
constexpr std::uint8_t FILE_RECORDS_VERSION = 4;
// Far above any real run (hours of play are a few hundred kilobytes): a bigger
// journal is refused, read no further than this, and so is a watched one.
constexpr std::size_t MAX_JOURNAL_BYTES = 64 * 1024 * 1024;
constexpr std::size_t MAX_PROGRAM_VERSION_BYTES = 64;
constexpr std::size_t MAX_TABLE_BYTES = journal::MAX_TABLE_BYTES; // the high-score file's size
// The most records a journal may hold, about 19 hours of frames: a COPY
// record's count comes from the file, and without a bound a few bytes could
// claim billions of records.
constexpr std::size_t MAX_RECORDS = std::size_t{1} << 22;
// A checkpoint record carries the digest of every call's kind so far, so a
// replay that asks in another order is caught within this many calls (about
// eight seconds of play), and at the latest by the trailer's digest of all calls.
constexpr std::uint32_t CHECKPOINT_CALLS = 4096;
// Format 1 wrote one every 1024 calls; format 2 went to CHECKPOINT_CALLS.
constexpr std::uint32_t FIRST_FORMAT_CHECKPOINT_CALLS = 1024;
// The calls between checkpoints in a journal of `formatVersion`.
constexpr std::uint32_t checkpointCalls(std::uint8_t formatVersion) {
    return formatVersion < FRAMES_VERSION ? FIRST_FORMAT_CHECKPOINT_CALLS : CHECKPOINT_CALLS;
}

// Record codes: one byte, then the fields below (varint: LEB128, at most 32 bits).
enum Code : std::uint8_t {
    END_OF_RECORDS = 0x00,
    RUN = 0x01,        // varint n: n predicted calls
    TICK = 0x02,       // varint skip, varint delta: a tick, delta ms after the predicted one
    KEY = 0x03,        // varint skip, varint key, varint answer
    TABLE_READ = 0x04, // varint skip, byte outcome (TableOutcome), varint length, the bytes
    CHECKPOINT = 0x05, // varint skip, 4 bytes little-endian: the call digest so far
    // varint n (more than COPIES_AS_BYTES_MAX): n one-byte records, each the same
    // byte as the record three before it. Frames at 60 Hz step the millisecond
    // clock 17, 17, 16, ..., so a steady game repeats every three frames.
    COPY = 0x06,
    // one byte ssss dddd: after ssss predicted calls, a tick (last long delta +
    // dddd - 8) ms after the predicted one: an uneven frame of a busy machine.
    NEAR_TICK = 0x07,
    // FRAMES_FIRST + d1 + 3 d2 + 9 d3: three frame ticks in a row (ticks more
    // than SMALL_TICK_MAX ms after their prediction), each as many calls after
    // the frame tick before it as that one was after its own, and each
    // (the frame tick before's delta + dN - 1) ms after the predicted one. A
    // frame loop at a steady rate is a third of a byte a frame.
    FRAMES_FIRST = 0x08,
    FRAMES_LAST = FRAMES_FIRST + 26,
    // varint skip, byte outcome (FileOutcome), varint length, the bytes: a file
    // the run looked for or read, as it found it. Like TABLE_READ, it comes
    // between calls and is not one of them.
    FILE_READ = 0x23,
    // 01sss kkk: after sss predicted calls, the journal's counted key kkk
    // (CountedCalls::keys) flips up/down.
    TOGGLE_FIRST = 0x40,
    // 10sss ddd: after sss predicted calls, a tick ddd + 1 ms after the predicted one.
    SMALL_TICK_FIRST = 0x80,
    // 11ssss dd: after ssss predicted calls, a tick (last long delta + dd - 1)
    // ms after the predicted one; frames at a steady rate make these one byte
    // each, a held key's extra polls included.
    FRAME_TICK_FIRST = 0xC0,
};
constexpr std::uint32_t COPIES_AS_BYTES_MAX = 2;
constexpr int SHORT_SKIP_MAX = 7;
constexpr int FRAME_SKIP_MAX = 15;
constexpr std::uint32_t SMALL_TICK_MAX = 8;
constexpr int FRAME_TICK_BIAS = 1;
constexpr int NEAR_TICK_BIAS = 8;
constexpr int FRAMES_PER_RECORD = 3;
constexpr std::uint32_t FRAME_DELTA_STEPS = 3; // dN: one less, the same, one more
// A one-byte key record names one of the first eight counted keys (three bits).
constexpr std::size_t TOGGLE_KEY_COUNT = 8;
constexpr std::uint16_t KEY_DOWN_ANSWER = KEY_DOWN_BIT;

// How a FILE_READ record's look for a file or read of a journal went.
enum class FileOutcome : std::uint8_t {
    Missing = 0, // a look: nothing there; no bytes
    Found = 1,   // a look: a file there; no bytes
    Read = 2,    // a read: a journal; the bytes are the whole file
    // A read that found no journal: the bytes are why, as the watch says it
    // ("is missing", "is truncated", ...).
    Unreadable = 3,
    // A read of the same bytes as the journal's last Read: no bytes (an idle
    // menu's demo watches one journal again and again).
    ReadAsBefore = 4,
};
constexpr std::uint8_t LAST_FILE_OUTCOME = static_cast<std::uint8_t>(FileOutcome::ReadAsBefore);
// The longest reason an Unreadable record may hold.
constexpr std::size_t MAX_FILE_PROBLEM_BYTES = 200;
// Whether the outcome is a look for a file (watch::fileFound) rather than a read.
constexpr bool isLook(FileOutcome outcome) {
    return outcome == FileOutcome::Missing || outcome == FileOutcome::Found;
}

// The call digest: FNV-1a, 32 bits, over each counted call's kind and key (or slept ms).
enum class CallKind : std::uint8_t { Key = 1, Tick = 2, Sleep = 3 };
constexpr std::uint32_t CALL_DIGEST_START = 2166136261u;
std::uint32_t addCall(std::uint32_t digest, CallKind kind, std::uint32_t argument);

// A kind's bit in a journal's set of counted kinds.
constexpr std::uint32_t kindBit(CallKind kind) {
    return 1u << (static_cast<int>(kind) - 1);
}
// The kinds of calls this game makes and counts. A journal that counts any
// other kind comes from a newer game.
constexpr std::uint32_t GAME_CALL_KINDS =
    kindBit(CallKind::Key) | kindBit(CallKind::Tick) | kindBit(CallKind::Sleep);
// Journals of formats 1 and 2 count the three kinds and the first eight of
// GAME_KEYS, the keys the game polled then.
constexpr std::uint32_t FIRST_FORMATS_KINDS =
    kindBit(CallKind::Key) | kindBit(CallKind::Tick) | kindBit(CallKind::Sleep);
constexpr std::size_t FIRST_FORMATS_KEY_COUNT = 8;
static_assert(std::size(GAME_KEYS) >= FIRST_FORMATS_KEY_COUNT, "GAME_KEYS only grows");
// The most keys a journal may count: the game polls eight, and a replay looks
// each key poll up in the list, which a few bytes must not make long.
constexpr std::size_t MAX_COUNTED_KEYS = 64;

// The calls a journal counts: the polls of these keys, and calls of these
// kinds. A replay answers any other call as a run without it would have seen
// it (a key up), and neither counts it nor adds it to the digest: a later game
// that polls a new key still replays the journals kept before it.
struct CountedCalls {
    std::vector<int> keys = std::vector<int>(std::begin(GAME_KEYS), std::end(GAME_KEYS));
    std::uint32_t kinds = GAME_CALL_KINDS;

    // The key's place in `keys`, or -1 when its polls are not counted.
    int placeOf(int virtualKey) const;
    bool countsKind(CallKind kind) const { return (kinds & kindBit(kind)) != 0; }
    bool countsKey(int virtualKey) const {
        return countsKind(CallKind::Key) && placeOf(virtualKey) >= 0;
    }
};

struct Header {
    // Any fields left out keep their defaults: the game's counted calls, this format.
    Header(std::string programVersion = {},
           journal::TableOutcome tableOutcome = journal::TableOutcome::Missing,
           std::string table = {}, CountedCalls counted = {},
           std::uint8_t formatVersion = FORMAT_VERSION)
        : programVersion(std::move(programVersion)), tableOutcome(tableOutcome),
          table(std::move(table)), counted(std::move(counted)), formatVersion(formatVersion) {}

    std::string programVersion;
    journal::TableOutcome tableOutcome;
    std::string table; // the high-score file's bytes, if found
    CountedCalls counted;
    // A journal read keeps its own; encodeHeader writes that version's layout
    // (formats 1 and 2 have no list of counted calls: theirs is fixed).
    std::uint8_t formatVersion;
};

struct Trailer {
    std::vector<std::int32_t> scores; // each game's final score, in order
    std::uint64_t tableDigest = 0;    // tableDigest() of the final table
    std::uint32_t callDigest = 0;     // of every counted call; the writer fills it in
};

// One unpredicted event, after `skip` predicted calls.
struct Record {
    enum class Type { Key, Tick, TableRead, Checkpoint, File };
    Type type = Type::Tick;
    std::uint32_t skip = 0;
    int key = 0; // Key
    std::uint32_t value =
        0; // Key: the answer; Tick: ms past the predicted tick; Checkpoint: digest
    journal::TableOutcome tableOutcome = journal::TableOutcome::Missing; // TableRead
    FileOutcome fileOutcome = FileOutcome::Missing;                      // File
    std::string bytes;                                                   // TableRead, File
};

struct Journal {
    Header header;
    std::vector<Record> records;
    std::uint32_t trailingCalls = 0; // predicted calls after the last record
    Trailer trailer;
};

enum class ReadStatus { Ok, Empty, Foreign, NewerVersion, Truncated, Corrupt };

// Decodes a whole journal; on anything but Ok, `journal` holds no more than
// was decoded before the fault.
ReadStatus readJournal(const std::string& bytes, Journal& journal);
// What is wrong, for the console: "is empty", "is truncated", ...
const char* describe(ReadStatus status);

// FNV-1a, 64 bits: the trailer's digest of the final high-score table.
std::uint64_t tableDigest(const std::string& table);

std::string encodeHeader(const Header& header);

// The answers a replay predicts; the writer records only the others.
class Prediction {
  public:
    std::uint16_t key(int virtualKey) const;
    void setKey(int virtualKey, std::uint16_t answer);
    std::uint32_t tick() const { return lastTick + slept; }
    void setTick(std::uint32_t answer) {
        lastTick = answer;
        slept = 0;
    }
    void sleep(std::uint32_t milliseconds) { slept += milliseconds; }

  private:
    std::vector<std::pair<int, std::uint16_t>> keyAnswers; // up to a dozen keys
    std::uint32_t lastTick = 0;
    std::uint32_t slept = 0;
};

// The codes of the last three records, for COPY: a one-byte record's code, or
// NONE for a longer record.
class RecentCodes {
  public:
    static constexpr int NONE = -1;
    void push(int code) {
        codes[next] = code;
        next = (next + 1) % 3;
    }
    int threeBack() const { return codes[next]; }
    bool repeats(int code) const { return code != NONE && codes[next] == code; }
    // Back to where it stood `count` repeats ago (a repeat pushes its own code
    // again, so only the position moves).
    void rewind(std::uint32_t count) { next = static_cast<int>((next + 3 - count % 3) % 3); }

  private:
    int codes[3] = {NONE, NONE, NONE};
    int next = 0;
};

// Encodes the calls of a run as they come, those `counted` counts; it must be
// the journal's header's. The bytes are taken in pieces (takeRecords) so that a
// recorder can write them out as it goes.
class JournalWriter {
  public:
    explicit JournalWriter(CountedCalls counted = CountedCalls())
        : countedCalls(std::move(counted)) {}

    void key(int virtualKey, std::uint16_t answer);
    void tick(std::uint32_t answer);
    void sleep(std::uint32_t milliseconds);
    void tableRead(journal::TableOutcome outcome, const std::string& bytes);
    // A FILE_READ record; a Read of the same bytes as the last one is written as
    // ReadAsBefore.
    void file(FileOutcome outcome, const std::string& bytes);

    // The records encoded since the last call.
    std::string takeRecords();
    // What ends the journal at this point: the predicted calls still pending,
    // END_OF_RECORDS and the trailer. The writer can go on afterwards.
    std::string ending(const Trailer& trailer) const;

  private:
    // Every counted call ends here: into the digest, with a checkpoint when due.
    void countCall(CallKind kind, std::uint32_t argument);
    // A one-byte record: after any held frame ticks (emitShort) or as it is.
    void emitShort(std::uint8_t code);
    void putShort(std::uint8_t code);
    void holdFrame(std::uint8_t frameCode, std::uint32_t step);
    void beginLong(std::uint8_t code);
    void writeCopies(std::string& to) const;
    // Writes the frame ticks held for a FRAMES record, one record each.
    void writeHeldFrames();

    CountedCalls countedCalls;
    std::string out;
    std::uint32_t pending = 0; // predicted calls not yet written
    std::uint32_t calls = 0;
    std::uint32_t digest = CALL_DIGEST_START;
    Prediction prediction;
    std::uint32_t frameDelta = 0;
    RecentCodes recent;
    std::uint32_t copies = 0;          // one-byte records that repeated the one three before
    std::uint32_t callsSinceFrame = 0; // calls after the last frame tick
    std::uint32_t framePeriod = 0;     // calls from the frame tick before the last to it
    // Frame ticks that may become a FRAMES record: each one's record byte on
    // its own (FRAME_TICK_FIRST form) and its dN.
    std::uint8_t heldCodes[FRAMES_PER_RECORD] = {};
    std::uint32_t heldSteps[FRAMES_PER_RECORD] = {};
    int held = 0;
    // The bytes of the last Read written; shared, since ending() copies the writer.
    std::shared_ptr<const std::string> lastRead;
};

} // namespace journalFormat
