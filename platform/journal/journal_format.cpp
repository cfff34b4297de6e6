#include "platform/journal/journal_format.h"

#include <algorithm>
#include <cstring>

namespace journalFormat {

namespace {

// Five bytes of 7 bits each hold 35 bits, the fewest that cover a 32-bit value.
constexpr int VARINT_MAX_BYTES = 5;
constexpr std::uint8_t VARINT_MORE = 0x80;
constexpr std::uint8_t VARINT_BITS = 0x7F;
constexpr std::uint8_t TWO_BIT_FORM = 0xC0;
constexpr std::uint8_t SKIP_BITS = 0x38;
constexpr std::uint8_t LOW_BITS = 0x07;
constexpr int SKIP_SHIFT = 3;
constexpr std::uint8_t FRAME_SKIP_BITS = 0x3C;
constexpr std::uint8_t FRAME_DELTA_BITS = 0x03;
constexpr int FRAME_SKIP_SHIFT = 2;
constexpr int NIBBLE_BITS = 4;
constexpr std::uint32_t NIBBLE_MASK = 0x0F;
constexpr int DIGEST_BYTES = 4;
constexpr int TABLE_DIGEST_BYTES = 8;
constexpr std::uint64_t FNV64_START = 14695981039346656037ull;
constexpr std::uint64_t FNV64_PRIME = 1099511628211ull;
constexpr std::uint32_t FNV32_PRIME = 16777619u;

// Writes 7 bits per byte, lowest first, with the top bit set on each byte but the last. 300
// becomes AC 02: its low 7 bits are 44, or 2C, plus the 80 mark, and 2 is left. Zero takes one
// byte.
void putVarint(std::string& out, std::uint32_t value) {
    while (value >= VARINT_MORE) {
        out.push_back(static_cast<char>((value & VARINT_BITS) | VARINT_MORE));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Shifting fixes the order as lowest byte first, whatever the machine's own byte order.
void putLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// Puts the sign in the lowest bit so that small negative scores stay short: 0, -1, 1, -2 become 0,
// 1, 2, 3. The right shift spreads the sign bit over the whole word.
std::uint32_t zigzag(std::int32_t value) {
    return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}

// The low bit turns into a mask of all zeros or all ones: 3 is 1 xor FFFFFFFF, which is -2.
std::int32_t unzigzag(std::uint32_t value) {
    return static_cast<std::int32_t>((value >> 1) ^ (0u - (value & 1)));
}

// A tick more than SMALL_TICK_MAX ms after its prediction is a frame tick: the
// step the next ones are written against, and the end of a frame's calls for
// FRAMES records. The writer and the reader both decide by this.
bool isFrameTick(std::uint32_t delta) {
    return delta > SMALL_TICK_MAX;
}

// Skip and low get three bits each, so callers must keep both at 7 or less, or they spill into
// their neighbours. Skip 2 with low 5 adds 15 hex to `first`.
std::uint8_t shortCode(std::uint8_t first, std::uint32_t skip, std::uint32_t low) {
    return static_cast<std::uint8_t>(first | (skip << SKIP_SHIFT) | low);
}

// Reads the journal's bytes front to back; any read past the end marks it truncated.
class Cursor {
  public:
    explicit Cursor(const std::string& bytes) : bytes(bytes) {}

    bool truncated = false;
    bool corrupt = false;

    bool atEnd() const { return position == bytes.size(); }

    // Past the end it returns 0 and sets the flag instead of stopping, so a caller may read
    // several fields and test failed() once afterwards.
    std::uint8_t byte() {
        if (position >= bytes.size()) {
            truncated = true;
            return 0;
        }
        return static_cast<std::uint8_t>(bytes[position++]);
    }

    // Collected in 64 bits so that an excess in the fifth byte shows: FF FF FF FF 0F is the
    // largest value accepted, while a last byte of 10 sets bit 32 and is corrupt. Five bytes that
    // all ask for more are corrupt too.
    std::uint32_t varint() {
        std::uint64_t value = 0;
        for (int i = 0; i < VARINT_MAX_BYTES; ++i) {
            const std::uint8_t b = byte();
            value |= static_cast<std::uint64_t>(b & VARINT_BITS) << (7 * i);
            if ((b & VARINT_MORE) == 0 || truncated) {
                if (value > UINT32_MAX) {
                    corrupt = true;
                }
                return static_cast<std::uint32_t>(value);
            }
        }
        corrupt = true;
        return 0;
    }

    std::uint64_t littleEndian(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= static_cast<std::uint64_t>(byte()) << (8 * i);
        }
        return value;
    }

    // A length-prefixed string of at most `limit` bytes.
    std::string text(std::size_t limit) {
        const std::uint32_t length = varint();
        if (length > limit) {
            corrupt = true;
            return {};
        }
        // Compares with the bytes left instead of adding `length` to the position, which cannot
        // overflow as the position never passes the size.
        if (bytes.size() - position < length) {
            truncated = true;
            position = bytes.size();
            return {};
        }
        std::string value = bytes.substr(position, length);
        position += length;
        return value;
    }

    bool failed() const { return truncated || corrupt; }

  private:
    // Only a reference, so the string must outlive the cursor.
    const std::string& bytes;
    std::size_t position = 0;
};

// Truncation wins when both flags are set, because the zeros given past the end can themselves
// look like corruption.
ReadStatus failure(const Cursor& cursor) {
    return cursor.truncated ? ReadStatus::Truncated : ReadStatus::Corrupt;
}

// At the end of the input the code reads as 0, which is Missing, so true does not mean that a byte
// was there; the cursor's flags tell.
bool readTableOutcome(Cursor& in, journal::TableOutcome& outcome) {
    const std::uint8_t code = in.byte();
    if (code > static_cast<std::uint8_t>(journal::TableOutcome::Unreadable)) {
        return false;
    }
    outcome = static_cast<journal::TableOutcome>(code);
    return true;
}

// A FILE_READ record's outcome and bytes: a look holds none, a read at least one,
// a reason no more than MAX_FILE_PROBLEM_BYTES.
bool readFileRecord(Cursor& in, Record& record) {
    const std::uint8_t outcome = in.byte();
    if (outcome > LAST_FILE_OUTCOME) {
        return false;
    }
    record.type = Record::Type::File;
    record.fileOutcome = static_cast<FileOutcome>(outcome);
    std::size_t limit = 0;
    if (record.fileOutcome == FileOutcome::Read) {
        limit = MAX_JOURNAL_BYTES;
    } else if (record.fileOutcome == FileOutcome::Unreadable) {
        limit = MAX_FILE_PROBLEM_BYTES;
    }
    record.bytes = in.text(limit);
    return limit == 0 || !record.bytes.empty() || in.failed();
}

bool readRecord(Cursor& in, std::uint8_t code, const Header& header, Prediction& keys,
                std::uint32_t& frameDelta, Record& record) {
    const CountedCalls& counted = header.counted;
    const std::uint8_t form = code & TWO_BIT_FORM;
    if (form != 0) {
        record.skip = (code & SKIP_BITS) >> SKIP_SHIFT;
        const std::uint32_t low = code & LOW_BITS;
        if (form == TOGGLE_FIRST) {
            record.type = Record::Type::Key;
            if (low >= counted.keys.size()) {
                return false;
            }
            record.key = counted.keys[low];
            const std::uint16_t before = keys.key(record.key);
            if (before != 0 && before != KEY_DOWN_ANSWER) {
                return false;
            }
            record.value = before ^ KEY_DOWN_ANSWER;
        } else if (form == SMALL_TICK_FIRST) {
            record.value = low + 1;
        } else {
            record.skip = (code & FRAME_SKIP_BITS) >> FRAME_SKIP_SHIFT;
            record.value = frameDelta + (code & FRAME_DELTA_BITS) - FRAME_TICK_BIAS;
        }
    } else if (code == NEAR_TICK) {
        const std::uint8_t both = in.byte();
        record.skip = both >> NIBBLE_BITS;
        record.value = frameDelta + (both & NIBBLE_MASK) - NEAR_TICK_BIAS;
    } else {
        record.skip = in.varint();
        switch (code) {
        case TICK:
            record.value = in.varint();
            break;
        case KEY:
            record.type = Record::Type::Key;
            record.key = static_cast<int>(in.varint());
            record.value = in.varint();
            if (record.value > UINT16_MAX) {
                return false;
            }
            break;
        case TABLE_READ: {
            record.type = Record::Type::TableRead;
            if (!readTableOutcome(in, record.tableOutcome)) {
                return false;
            }
            record.bytes = in.text(MAX_TABLE_BYTES);
            break;
        }
        case CHECKPOINT:
            record.type = Record::Type::Checkpoint;
            record.value = static_cast<std::uint32_t>(in.littleEndian(DIGEST_BYTES));
            break;
        case FILE_READ:
            if (header.formatVersion < FILE_RECORDS_VERSION || !readFileRecord(in, record)) {
                return false;
            }
            break;
        default:
            return false;
        }
    }
    if (record.type == Record::Type::Key) {
        keys.setKey(record.key, static_cast<std::uint16_t>(record.value));
    } else if (record.type == Record::Type::Tick && isFrameTick(record.value)) {
        frameDelta = record.value;
    }
    return true;
}

// Whether the record answers a counted call itself (a table read and a
// checkpoint come between calls).
bool answersCall(const Record& record) {
    return record.type == Record::Type::Key || record.type == Record::Type::Tick;
}

// Counts the calls between frame ticks as the writer does, for FRAMES records:
// their frame ticks come as many calls apart as the last two frame ticks did.
class FrameCalls {
  public:
    void add(const Record& record) {
        sinceFrame += record.skip + (answersCall(record) ? 1 : 0);
        if (record.type == Record::Type::Tick && isFrameTick(record.value)) {
            period = sinceFrame;
            sinceFrame = 0;
        }
    }
    // The predicted calls before the next frame tick, if it comes a period
    // after the last one.
    bool nextFrameSkip(std::uint32_t& skip) const {
        if (period == 0 || sinceFrame >= period) {
            return false;
        }
        skip = static_cast<std::uint32_t>(period - 1 - sinceFrame);
        return skip <= FRAME_SKIP_MAX;
    }

  private:
    std::uint64_t sinceFrame = 0; // calls after the last frame tick
    std::uint64_t period = 0;     // calls from the frame tick before the last to it
};

} // namespace

// Toggle codes store this place, so the order of `keys` is part of the journal's meaning. -1 means
// the key is not counted.
int CountedCalls::placeOf(int virtualKey) const {
    const auto found = std::find(keys.begin(), keys.end(), virtualKey);
    return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

// A key with no answer yet is predicted as 0.
std::uint16_t Prediction::key(int virtualKey) const {
    for (const auto& answer : keyAnswers) {
        if (answer.first == virtualKey) {
            return answer.second;
        }
    }
    return 0;
}

void Prediction::setKey(int virtualKey, std::uint16_t answer) {
    for (auto& known : keyAnswers) {
        if (known.first == virtualKey) {
            known.second = answer;
            return;
        }
    }
    keyAnswers.emplace_back(virtualKey, answer);
}

// FNV-1a in 64 bits: xor first, then multiply, wrapping on overflow. An empty table gives the
// start value.
std::uint64_t tableDigest(const std::string& table) {
    std::uint64_t digest = FNV64_START;
    for (const char c : table) {
        digest = (digest ^ static_cast<std::uint8_t>(c)) * FNV64_PRIME;
    }
    return digest;
}

// Folds in the kind and the argument, lowest byte first, but not the answer. The digest thus
// depends on which calls were made and in what order.
std::uint32_t addCall(std::uint32_t digest, CallKind kind, std::uint32_t argument) {
    const std::uint8_t bytes[5] = {
        static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(argument),
        static_cast<std::uint8_t>(argument >> 8), static_cast<std::uint8_t>(argument >> 16),
        static_cast<std::uint8_t>(argument >> 24)};
    for (const std::uint8_t b : bytes) {
        digest = (digest ^ b) * FNV32_PRIME;
    }
    return digest;
}

// The fields must stay in the order in which readHeader takes them. The reader refuses a table
// longer than MAX_TABLE_BYTES, so the caller must pass one that fits.
std::string encodeHeader(const Header& header) {
    std::string out(MAGIC, MAGIC_BYTES);
    out.push_back(static_cast<char>(header.formatVersion));
    putVarint(out, static_cast<std::uint32_t>(header.programVersion.size()));
    out += header.programVersion;
    if (header.formatVersion >= COUNTED_CALLS_VERSION) {
        putVarint(out, static_cast<std::uint32_t>(header.counted.keys.size()));
        for (const int key : header.counted.keys) {
            putVarint(out, static_cast<std::uint32_t>(key));
        }
        putVarint(out, header.counted.kinds);
    }
    out.push_back(static_cast<char>(header.tableOutcome));
    putVarint(out, static_cast<std::uint32_t>(header.table.size()));
    out += header.table;
    return out;
}

void JournalWriter::key(int virtualKey, std::uint16_t answer) {
    const int place =
        countedCalls.countsKind(CallKind::Key) ? countedCalls.placeOf(virtualKey) : -1;
    if (place < 0) {
        return; // a replay answers it up, unasked
    }
    const std::uint16_t before = prediction.key(virtualKey);
    if (answer == before) {
        // Raised before countCall, because a checkpoint written there carries `pending` as its
        // skip and must include this call.
        ++pending;
        countCall(CallKind::Key, static_cast<std::uint32_t>(virtualKey));
        return;
    }
    // The one-byte form needs a place and a skip that fit their bits and a plain change between up
    // and down; everything else is spelled out in the long form.
    if (static_cast<std::size_t>(place) < TOGGLE_KEY_COUNT && pending <= SHORT_SKIP_MAX &&
        (before == 0 || before == KEY_DOWN_ANSWER) && answer == (before ^ KEY_DOWN_ANSWER)) {
        emitShort(shortCode(TOGGLE_FIRST, pending, static_cast<std::uint32_t>(place)));
    } else {
        beginLong(KEY);
        putVarint(out, pending);
        putVarint(out, static_cast<std::uint32_t>(virtualKey));
        putVarint(out, answer);
    }
    // Cleared before countCall, or a checkpoint written there would carry the same calls a second
    // time.
    pending = 0;
    prediction.setKey(virtualKey, answer);
    countCall(CallKind::Key, static_cast<std::uint32_t>(virtualKey));
}

void JournalWriter::tick(std::uint32_t answer) {
    if (!countedCalls.countsKind(CallKind::Tick)) {
        return;
    }
    // Unsigned subtraction gives the right distance even when the clock wraps past its largest
    // value.
    const std::uint32_t delta = answer - prediction.tick();
    prediction.setTick(answer);
    if (delta == 0) {
        ++pending;
        countCall(CallKind::Tick, 0);
        return;
    }
    const bool frame = isFrameTick(delta);
    // Counts this tick as well, to match the period the reader works out in FrameCalls.
    const std::uint32_t period = callsSinceFrame + 1;
    // A delta too far below the last frame's wraps to a huge number, so the single upper-bound
    // tests below refuse steps out of range on either side.
    const std::uint32_t fromFrame = delta - frameDelta + FRAME_TICK_BIAS;
    // Worked out before it is known to fit; only the branches that have tested `pending` and
    // `fromFrame` use it.
    const std::uint8_t frameCode =
        static_cast<std::uint8_t>(FRAME_TICK_FIRST | (pending << FRAME_SKIP_SHIFT) | fromFrame);
    // The forms are tried from the shortest up. A FRAMES record has no room for a skip, so a tick
    // may be held only if it comes exactly one period after the last frame tick, where the reader
    // can work the skip out.
    if (frame && period == framePeriod && pending <= FRAME_SKIP_MAX &&
        fromFrame < FRAME_DELTA_STEPS) {
        holdFrame(frameCode, fromFrame);
    } else if (pending <= SHORT_SKIP_MAX && !frame) {
        emitShort(shortCode(SMALL_TICK_FIRST, pending, delta - 1));
    } else if (pending <= FRAME_SKIP_MAX && fromFrame <= FRAME_DELTA_BITS) {
        emitShort(frameCode);
    } else if (pending <= NIBBLE_MASK && delta - frameDelta + NEAR_TICK_BIAS <= NIBBLE_MASK) {
        beginLong(NEAR_TICK);
        out.push_back(
            static_cast<char>((pending << NIBBLE_BITS) | (delta - frameDelta + NEAR_TICK_BIAS)));
    } else {
        beginLong(TICK);
        putVarint(out, pending);
        putVarint(out, delta);
    }
    if (frame) {
        frameDelta = delta;
    }
    pending = 0;
    // The frame tick's own record comes before a checkpoint that countCall may
    // write, and countCall's count of calls since the last frame tick is
    // restarted only after it, so that the next frame's count starts at zero.
    countCall(CallKind::Tick, 0);
    if (frame) {
        framePeriod = period;
        callsSinceFrame = 0;
    }
}

// Three frame ticks in a row become one FRAMES record; until then they are
// held, and anything else written first writes them one by one.
void JournalWriter::holdFrame(std::uint8_t frameCode, std::uint32_t step) {
    heldCodes[held] = frameCode;
    heldSteps[held] = step;
    if (++held < FRAMES_PER_RECORD) {
        return;
    }
    held = 0;
    // The three steps are digits in base FRAME_DELTA_STEPS, the first one lowest, which the reader
    // takes apart by remainder and division. This goes to putShort directly, since emitShort would
    // write the held ticks first.
    putShort(static_cast<std::uint8_t>(FRAMES_FIRST + heldSteps[0] +
                                       FRAME_DELTA_STEPS *
                                           (heldSteps[1] + FRAME_DELTA_STEPS * heldSteps[2])));
}

// Must run before any other record is written, or the held ticks would land after it. Going
// through putShort lets them still count as copies.
void JournalWriter::writeHeldFrames() {
    for (int i = 0; i < held; ++i) {
        putShort(heldCodes[i]);
    }
    held = 0;
}

void JournalWriter::sleep(std::uint32_t milliseconds) {
    if (!countedCalls.countsKind(CallKind::Sleep)) {
        return;
    }
    prediction.sleep(milliseconds);
    // A sleep has no answer to guess wrong, so it never makes a record; its length enters only the
    // prediction and the digest.
    ++pending;
    countCall(CallKind::Sleep, milliseconds);
}

void JournalWriter::tableRead(journal::TableOutcome outcome, const std::string& bytes) {
    beginLong(TABLE_READ);
    putVarint(out, pending);
    out.push_back(static_cast<char>(outcome));
    // Cut to what the reader accepts; a longer text would make the journal corrupt.
    const std::string kept = bytes.substr(0, MAX_TABLE_BYTES);
    putVarint(out, static_cast<std::uint32_t>(kept.size()));
    out += kept;
    pending = 0;
}

void JournalWriter::file(FileOutcome outcome, const std::string& bytes) {
    if (outcome == FileOutcome::Read) {
        if (lastRead && *lastRead == bytes) {
            outcome = FileOutcome::ReadAsBefore;
        } else {
            lastRead = std::make_shared<const std::string>(bytes);
        }
    }
    beginLong(FILE_READ);
    putVarint(out, pending);
    out.push_back(static_cast<char>(outcome));
    std::size_t kept = 0;
    if (outcome == FileOutcome::Read) {
        kept = bytes.size();
    } else if (outcome == FileOutcome::Unreadable) {
        kept = std::min(bytes.size(), MAX_FILE_PROBLEM_BYTES);
    }
    putVarint(out, static_cast<std::uint32_t>(kept));
    out.append(bytes, 0, kept);
    pending = 0;
}

// Each counted call must pass here once, after its own record is written. Every CHECKPOINT_CALLS
// calls it writes the running digest, which also ends any held frames and copies.
void JournalWriter::countCall(CallKind kind, std::uint32_t argument) {
    digest = addCall(digest, kind, argument);
    ++callsSinceFrame;
    if (++calls % CHECKPOINT_CALLS != 0) {
        return;
    }
    beginLong(CHECKPOINT);
    putVarint(out, pending);
    putLittleEndian(out, digest, DIGEST_BYTES);
    pending = 0;
}

void JournalWriter::emitShort(std::uint8_t code) {
    writeHeldFrames();
    putShort(code);
}

void JournalWriter::putShort(std::uint8_t code) {
    // A repeated code is only counted, but it still enters `recent`, so a cycle of three codes can
    // go on for as long as it lasts.
    if (recent.repeats(code)) {
        ++copies;
        recent.push(code);
        return;
    }
    // Earlier copies go out first to keep the order, and before `recent` takes the new code, since
    // writeCopies rewinds it by exactly `copies`.
    writeCopies(out);
    copies = 0;
    out.push_back(static_cast<char>(code));
    recent.push(code);
}

void JournalWriter::beginLong(std::uint8_t code) {
    writeHeldFrames();
    writeCopies(out);
    copies = 0;
    out.push_back(static_cast<char>(code));
    // The fields of a long record are not codes, so NONE marks a place that cannot be copied;
    // readRecords pushes the same.
    recent.push(RecentCodes::NONE);
}

// A few copies cost less as themselves than as a COPY record.
void JournalWriter::writeCopies(std::string& to) const {
    if (copies > COPIES_AS_BYTES_MAX) {
        to.push_back(static_cast<char>(COPY));
        putVarint(to, copies);
        return;
    }
    // The repeated codes were never stored, so they are worked out again on a rewound copy of
    // `recent`, which itself stays unchanged. With no copies nothing is written.
    RecentCodes replay = recent;
    replay.rewind(copies);
    for (std::uint32_t i = 0; i < copies; ++i) {
        const int code = replay.threeBack();
        to.push_back(static_cast<char>(code));
        replay.push(code);
    }
}

// Hands over the finished bytes only. Held frames, copies and pending calls stay in the writer and
// come with a later record or with ending.
std::string JournalWriter::takeRecords() {
    std::string taken;
    taken.swap(out);
    return taken;
}

std::string JournalWriter::ending(const Trailer& trailer) const {
    // On a copy, so that the writer can go on as if nothing had ended.
    JournalWriter rest = *this;
    // The result holds only what is still unwritten, so the records must be fetched with
    // takeRecords and placed before it.
    rest.out.clear();
    // Held frames may turn into further copies, so they are settled before the copies are written.
    rest.writeHeldFrames();
    std::string end = rest.out;
    rest.writeCopies(end);
    // These calls have no later record to carry them as a skip; the reader returns them as
    // `trailingCalls`.
    if (pending > 0) {
        end.push_back(static_cast<char>(RUN));
        putVarint(end, pending);
    }
    end.push_back(static_cast<char>(END_OF_RECORDS));
    putVarint(end, static_cast<std::uint32_t>(trailer.scores.size()));
    for (const std::int32_t score : trailer.scores) {
        putVarint(end, zigzag(score));
    }
    putLittleEndian(end, trailer.tableDigest, TABLE_DIGEST_BYTES);
    putLittleEndian(end, digest, DIGEST_BYTES);
    return end;
}

namespace {

// A journal of format 3 on lists the keys and kinds of calls it counts.
ReadStatus readCountedCalls(Cursor& in, CountedCalls& counted) {
    const std::uint32_t count = in.varint();
    if (in.failed()) {
        return failure(in);
    }
    if (count > MAX_COUNTED_KEYS) {
        return ReadStatus::Corrupt;
    }
    counted.keys.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        const int key = static_cast<int>(in.varint());
        if (in.failed()) {
            return failure(in);
        }
        if (counted.placeOf(key) >= 0) {
            return ReadStatus::Corrupt; // each key once
        }
        counted.keys.push_back(key);
    }
    counted.kinds = in.varint();
    if (in.failed()) {
        return failure(in);
    }
    // A kind of call this game does not make: a newer game wrote it.
    if ((counted.kinds & ~GAME_CALL_KINDS) != 0) {
        return ReadStatus::NewerVersion;
    }
    // Every release counts at least these (keys are only ever added); a journal
    // that counted fewer would leave its replay spinning on calls it never counts.
    const bool firstKeys =
        std::all_of(std::begin(GAME_KEYS), std::begin(GAME_KEYS) + FIRST_FORMATS_KEY_COUNT,
                    [&counted](int key) { return counted.placeOf(key) >= 0; });
    return firstKeys && (counted.kinds & GAME_CALL_KINDS) == GAME_CALL_KINDS ? ReadStatus::Ok
                                                                             : ReadStatus::Corrupt;
}

ReadStatus readHeader(const std::string& bytes, Cursor& in, Header& header) {
    if (bytes.empty()) {
        return ReadStatus::Empty;
    }
    // Compares only as many bytes as there are: a file cut off inside the magic still matches and
    // is reported as truncated below, not as foreign.
    const std::size_t compared = std::min(bytes.size(), MAGIC_BYTES);
    if (bytes.compare(0, compared, MAGIC, compared) != 0) {
        return ReadStatus::Foreign;
    }
    for (std::size_t i = 0; i < MAGIC_BYTES; ++i) {
        in.byte(); // past the magic, compared above
    }
    header.formatVersion = in.byte();
    if (in.failed()) {
        return failure(in);
    }
    // Tested before anything else is read, as the layout after this byte depends on the version.
    if (header.formatVersion > FORMAT_VERSION) {
        return ReadStatus::NewerVersion;
    }
    if (header.formatVersion == 0) {
        return ReadStatus::Corrupt;
    }
    header.programVersion = in.text(MAX_PROGRAM_VERSION_BYTES);
    if (in.failed()) {
        return failure(in);
    }
    if (header.formatVersion >= COUNTED_CALLS_VERSION) {
        const ReadStatus status = readCountedCalls(in, header.counted);
        if (status != ReadStatus::Ok) {
            return status;
        }
    } else {
        // Older formats carry no list, so their toggle places refer to the first entries of
        // GAME_KEYS; reordering those would change what such journals say.
        header.counted.keys.assign(std::begin(GAME_KEYS),
                                   std::begin(GAME_KEYS) + FIRST_FORMATS_KEY_COUNT);
        header.counted.kinds = FIRST_FORMATS_KINDS;
    }
    if (!readTableOutcome(in, header.tableOutcome)) {
        return in.truncated ? ReadStatus::Truncated : ReadStatus::Corrupt;
    }
    header.table = in.text(MAX_TABLE_BYTES);
    return in.failed() ? failure(in) : ReadStatus::Ok;
}

// Whether the journal counts the call a record answers: its writer writes no
// other.
bool countsRecord(const CountedCalls& counted, const Record& record) {
    switch (record.type) {
    case Record::Type::Key:
        return counted.countsKey(record.key);
    case Record::Type::Tick:
        return counted.countsKind(CallKind::Tick);
    case Record::Type::TableRead:
    case Record::Type::Checkpoint:
    case Record::Type::File:
        return true;
    }
    return false;
}

// The records up to END_OF_RECORDS, into `journal`, whose header is read.
ReadStatus readRecords(Cursor& in, Journal& journal) {
    const CountedCalls& counted = journal.header.counted;
    const bool framesRecords = journal.header.formatVersion >= FRAMES_VERSION;
    Prediction keys;
    std::uint32_t frameDelta = 0;
    FrameCalls frameCalls;
    std::uint32_t carried = 0;
    RecentCodes recent;
    std::uint32_t copiesLeft = 0;
    bool readSeen = false; // a FILE_READ record read a journal: later ones may read it again
    // The writer puts a checkpoint right after every interval-th counted call,
    // so fewer than `interval` calls follow the last one. Held to that, a
    // journal's bytes bound its replay: calls <= interval x (checkpoints + 1),
    // and every checkpoint costs at least 6 bytes.
    const std::uint64_t interval = checkpointCalls(journal.header.formatVersion);
    std::uint64_t sinceCheckpoint = 0; // counted calls since the last checkpoint, runs not yet in
    // Takes one decoded record; false when the journal holds too many, its
    // call is one the journal does not count, or it is out of place among
    // the checkpoints.
    auto add = [&](const Record& record) {
        if (journal.records.size() == MAX_RECORDS || !countsRecord(counted, record)) {
            return false;
        }
        sinceCheckpoint += std::uint64_t{record.skip} + (answersCall(record) ? 1 : 0);
        if (record.type == Record::Type::Checkpoint) {
            if (sinceCheckpoint != interval) {
                return false;
            }
            sinceCheckpoint = 0;
        } else if (sinceCheckpoint > interval) {
            return false;
        }
        frameCalls.add(record);
        journal.records.push_back(record);
        return true;
    };
    while (true) {
        std::uint8_t code = 0;
        if (copiesLeft > 0) {
            --copiesLeft;
            code = static_cast<std::uint8_t>(recent.threeBack());
        } else {
            code = in.byte();
        }
        if (in.failed()) {
            return failure(in);
        }
        if (code == END_OF_RECORDS) {
            if (sinceCheckpoint + carried >= interval) {
                return ReadStatus::Corrupt; // its checkpoint is missing
            }
            journal.trailingCalls = carried;
            return ReadStatus::Ok;
        }
        if (code == COPY) {
            copiesLeft = in.varint();
            if (in.failed() || copiesLeft <= COPIES_AS_BYTES_MAX) {
                return in.truncated ? ReadStatus::Truncated : ReadStatus::Corrupt;
            }
            // Every one-byte record answers at least one call, and none is a
            // checkpoint: copies past the interval are refused unexpanded.
            if (recent.threeBack() == RecentCodes::NONE ||
                copiesLeft > MAX_RECORDS - journal.records.size() ||
                copiesLeft > interval - sinceCheckpoint - carried) {
                return ReadStatus::Corrupt;
            }
            continue;
        }
        if (code == RUN) {
            recent.push(RecentCodes::NONE);
            const std::uint32_t run = in.varint();
            if (run == 0 || sinceCheckpoint + carried + run > interval) {
                return in.truncated ? ReadStatus::Truncated : ReadStatus::Corrupt;
            }
            carried += run;
            continue;
        }
        if (code >= FRAMES_FIRST && code <= FRAMES_LAST && framesRecords) {
            recent.push(code);
            // Written only right after other records, never after a run.
            if (carried > 0) {
                return ReadStatus::Corrupt;
            }
            std::uint32_t steps = code - FRAMES_FIRST;
            for (int i = 0; i < FRAMES_PER_RECORD; ++i) {
                Record frame;
                if (!frameCalls.nextFrameSkip(frame.skip)) {
                    return ReadStatus::Corrupt;
                }
                frame.value = frameDelta + steps % FRAME_DELTA_STEPS - FRAME_TICK_BIAS;
                steps /= FRAME_DELTA_STEPS;
                if (!isFrameTick(frame.value) || !add(frame)) {
                    return ReadStatus::Corrupt;
                }
                frameDelta = frame.value;
            }
            continue;
        }
        recent.push((code & TWO_BIT_FORM) != 0 ? code : RecentCodes::NONE);
        Record record;
        if (!readRecord(in, code, journal.header, keys, frameDelta, record) || in.failed()) {
            return in.truncated ? ReadStatus::Truncated : ReadStatus::Corrupt;
        }
        if (record.type == Record::Type::File) {
            if (record.fileOutcome == FileOutcome::ReadAsBefore && !readSeen) {
                return ReadStatus::Corrupt; // nothing before to read again
            }
            readSeen = readSeen || record.fileOutcome == FileOutcome::Read;
        }
        // A run counts into the skip of the record after it.
        if (record.skip + carried < carried) {
            return ReadStatus::Corrupt;
        }
        record.skip += carried;
        carried = 0;
        if (!add(record)) {
            return ReadStatus::Corrupt;
        }
    }
}

// The trailer, which ends the journal.
ReadStatus readTrailer(Cursor& in, Trailer& trailer) {
    const std::uint32_t games = in.varint();
    // Stops at the first failed read, so a false count runs out with the input.
    for (std::uint32_t i = 0; i < games && !in.failed(); ++i) {
        trailer.scores.push_back(unzigzag(in.varint()));
    }
    trailer.tableDigest = in.littleEndian(TABLE_DIGEST_BYTES);
    trailer.callDigest = static_cast<std::uint32_t>(in.littleEndian(DIGEST_BYTES));
    if (in.failed()) {
        return failure(in);
    }
    // Bytes left over after the digest make the journal corrupt.
    return in.atEnd() ? ReadStatus::Ok : ReadStatus::Corrupt;
}

} // namespace

// Starts from an empty journal and runs each stage only if the one before succeeded. After a
// failure `journal` may be partly filled, so the caller must go by the status.
ReadStatus readJournal(const std::string& bytes, Journal& journal) {
    journal = Journal{};
    Cursor in(bytes);
    ReadStatus status = readHeader(bytes, in, journal.header);
    if (status == ReadStatus::Ok) {
        status = readRecords(in, journal);
    }
    if (status == ReadStatus::Ok) {
        status = readTrailer(in, journal.trailer);
    }
    return status;
}

// The texts are made to follow a file name, as in "run.zbj: is truncated".
const char* describe(ReadStatus status) {
    switch (status) {
    case ReadStatus::Ok:
        return "is a journal";
    case ReadStatus::Empty:
        return "is empty";
    case ReadStatus::Foreign:
        return "is not a Zorblax journal";
    case ReadStatus::NewerVersion:
        return "is written by a newer version of the game";
    case ReadStatus::Truncated:
        return "is truncated";
    case ReadStatus::Corrupt:
        return "is corrupt";
    }
    return "is unreadable";
}

} // namespace journalFormat
