// The journal's bytes: what the writer encodes, the reader decodes and a
// replayer gives back answer for answer, compactly; and every kind of broken
// journal is told apart, without a crash.
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_replayer.h"
#include "platform/watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace journalFormat {

// A status in a failure's message as the console says it.
void PrintTo(ReadStatus status, std::ostream* out) {
    *out << describe(status);
}

} // namespace journalFormat

namespace {

using namespace journalFormat;
using journal::TableOutcome;

struct Call {
    CallKind kind;
    int key = 0;             // Key
    std::uint32_t value = 0; // Key: answer; Tick: answer; Sleep: ms
};

// The game's keys and two more, past the eight a one-byte record can name.
const int VARIETY_KEYS[] = {0x0D, 0x12, 0x1B, 0x20, 0x25, 0x26, 0x27, 0x28, 0x41, 0x300};

CountedCalls countingVarietyKeys() {
    CountedCalls counted;
    counted.keys.assign(std::begin(VARIETY_KEYS), std::end(VARIETY_KEYS));
    return counted;
}

// A run of the game's kinds of calls: frames of key polls and a tick, sleeps,
// presses of the game's keys and of others, small and large clock steps and
// the clock's wrap.
std::vector<Call> varietyOfCalls(unsigned seed, int count) {
    std::mt19937 random(seed);
    const int(&keys)[10] = VARIETY_KEYS;
    const std::uint16_t answers[] = {0, KEY_DOWN_ANSWER, 1, 0xFFFF};
    const std::uint32_t steps[] = {0, 0, 0, 1, 2, 8, 9, 12, 16, 17, 21, 33, 1000, 70000};
    std::vector<Call> calls;
    std::uint32_t now = 0xFFFFF000u; // wraps within the run
    while (static_cast<int>(calls.size()) < count) {
        const unsigned pick = random() % 10;
        if (pick < 6) {
            const int key = keys[random() % 10];
            const std::uint16_t answer = random() % 8 == 0 ? answers[random() % 4] : 0;
            calls.push_back({CallKind::Key, key, answer});
        } else if (pick < 9) {
            now += steps[random() % 14];
            calls.push_back({CallKind::Tick, 0, now});
        } else {
            const std::uint32_t ms = random() % 20;
            now += ms;
            calls.push_back({CallKind::Sleep, 0, ms});
        }
    }
    return calls;
}

void write(JournalWriter& writer, const Call& call) {
    switch (call.kind) {
    case CallKind::Key:
        writer.key(call.key, static_cast<std::uint16_t>(call.value));
        break;
    case CallKind::Tick:
        writer.tick(call.value);
        break;
    case CallKind::Sleep:
        writer.sleep(call.value);
        break;
    }
}

const Trailer TRAILER{{1200, 0, -5}, tableDigest(std::string(200, 'x'))};

const Header VARIETY_HEADER{"9.9.9", TableOutcome::Found, "t", countingVarietyKeys()};

// The calls written as `header` counts them.
std::string journalOf(const std::vector<Call>& calls, const Header& header = VARIETY_HEADER) {
    JournalWriter writer(header.counted);
    for (const Call& call : calls) {
        write(writer, call);
    }
    return encodeHeader(header) + writer.takeRecords() + writer.ending(TRAILER);
}

// Makes `call` of the replayed run; whether a key's or a tick's answer is the
// one recorded.
bool replayedAsRecorded(JournalReplayer& replayer, const Call& call) {
    if (call.kind == CallKind::Key) {
        return replayer.key(call.key) == call.value;
    }
    if (call.kind == CallKind::Tick) {
        return replayer.tick() == call.value;
    }
    replayer.sleep(call.value);
    return true;
}

// The run ends with TRAILER's games and a table: the status the replay ends with.
int endedAsRecorded(JournalReplayer& replayer) {
    for (const std::int32_t score : TRAILER.scores) {
        replayer.gameEnded(score);
    }
    replayer.tableWritten(std::string(200, 'x'));
    return replayer.endOfRun(0);
}

TEST(JournalFormatTest, EveryAnswerComesBackInOrderAndTheHeaderAndTrailerWhole) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // More calls than a checkpoint's interval, so checkpoints are passed.
        const std::vector<Call> calls = varietyOfCalls(seed, 3 * CHECKPOINT_CALLS);
        const Header header{"1.2.3", TableOutcome::Found, std::string("\0\x01table", 7),
                            countingVarietyKeys()};
        Journal journal;
        ASSERT_EQ(readJournal(journalOf(calls, header), journal), ReadStatus::Ok);
        EXPECT_EQ(journal.header.programVersion, header.programVersion);
        EXPECT_EQ(journal.header.tableOutcome, TableOutcome::Found);
        EXPECT_EQ(journal.header.table, header.table);
        EXPECT_EQ(journal.header.formatVersion, FORMAT_VERSION);
        EXPECT_EQ(journal.header.counted.keys, header.counted.keys);
        EXPECT_EQ(journal.header.counted.kinds, GAME_CALL_KINDS);
        EXPECT_EQ(journal.trailer.scores, TRAILER.scores);
        EXPECT_EQ(journal.trailer.tableDigest, TRAILER.tableDigest);

        JournalReplayer replayer("run.zbj", journal, true);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            ASSERT_TRUE(replayedAsRecorded(replayer, calls[i])) << "call " << i;
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(endedAsRecorded(replayer), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "run.zbj: as recorded, 3 games: 1200 0 -5\n");
    }
}

TEST(JournalFormatTest, LaterReadsOfTheTableAreReplayedInTheirPlace) {
    JournalWriter writer;
    writer.tick(100);
    writer.tableRead(TableOutcome::Found, "merged");
    writer.key(0x25, KEY_DOWN_ANSWER);
    writer.tableRead(TableOutcome::Missing, "");
    writer.tableRead(TableOutcome::Unreadable, "");
    const std::string bytes = encodeHeader({"1", TableOutcome::Missing, ""}) +
                              writer.takeRecords() + writer.ending({{}, 0});
    Journal journal;
    ASSERT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
    JournalReplayer replayer("r", journal, true);
    std::string table = "the player's own";
    EXPECT_EQ(replayer.tableRead(table), TableOutcome::Missing) << "the first read is the header's";
    EXPECT_EQ(table, "");
    EXPECT_EQ(replayer.tick(), 100u);
    EXPECT_EQ(replayer.tableRead(table), TableOutcome::Found);
    EXPECT_EQ(table, "merged");
    EXPECT_EQ(replayer.key(0x25), KEY_DOWN_ANSWER);
    EXPECT_EQ(replayer.tableRead(table), TableOutcome::Missing);
    EXPECT_EQ(table, "");
    EXPECT_EQ(replayer.tableRead(table), TableOutcome::Unreadable)
        << "a table the run could not read stays unreadable in its replay";
}

// The journal in `bytes` reads and gives back each key's and tick's answer of
// `calls`, in order.
void expectReplayed(const std::string& bytes, const std::vector<Call>& calls) {
    Journal journal;
    ASSERT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
    JournalReplayer replayer("r", journal, true);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (call.kind == CallKind::Key) {
            ASSERT_EQ(replayer.key(call.key), call.value) << "call " << i;
        } else {
            ASSERT_EQ(replayer.tick(), call.value) << "call " << i;
        }
    }
}

// Frames of a game at a steady rate: each a tick a refresh later (the
// millisecond clock steps 16 or 17, in no particular order), after the same
// key polls, and now and then a press or release.
std::vector<Call> steadyFrames(int frames, int pressEvery) {
    std::mt19937 random(7);
    std::vector<Call> calls;
    std::uint32_t now = 5000;
    bool down = false;
    for (int frame = 0; frame < frames; ++frame) {
        calls.push_back({CallKind::Key, 0x1B, 0});
        now += 16 + random() % 2;
        calls.push_back({CallKind::Tick, 0, now});
        for (const int key : {0x20, 0x25, 0x27, 0x28, 0x12}) {
            if (key == 0x25 && frame % pressEvery == pressEvery - 1) {
                down = !down;
            }
            const std::uint32_t answer = key == 0x25 && down ? KEY_DOWN_ANSWER : 0;
            calls.push_back({CallKind::Key, key, answer});
        }
    }
    return calls;
}

// A steady frame costs a third of a byte, however the refresh's milliseconds
// fall; a press or release a byte, and the frame after it one more.
TEST(JournalFormatTest, SteadyFramesCostAThirdOfAByteEach) {
    constexpr int FRAMES = 3600;
    const struct {
        int pressEvery;
        std::size_t presses;
    } cases[] = {{FRAMES + 1, 0}, {8, FRAMES / 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressEvery);
        const std::vector<Call> calls = steadyFrames(FRAMES, c.pressEvery);
        JournalWriter writer;
        for (const Call& call : calls) {
            write(writer, call);
        }
        // Each checkpoint costs six bytes and the frames held before it up to
        // two; the first frames, before the refresh is known, a few more.
        const std::size_t checkpoints = calls.size() / CHECKPOINT_CALLS;
        const std::size_t size = writer.takeRecords().size();
        EXPECT_LE(size, FRAMES / 3 + 3 * c.presses + 8 * checkpoints + 8);

        const std::string bytes = journalOf(calls);
        expectReplayed(bytes, calls);
    }
}

// At 60 Hz the millisecond clock steps 17, 17, 16: a game left alone repeats
// every three frames, and a long run of them costs a few bytes in all.
std::vector<Call> framesAt60Hz(int frames) {
    std::vector<Call> calls;
    std::uint32_t now = 1000;
    for (int frame = 0; frame < frames; ++frame) {
        now += frame % 3 == 2 ? 16 : 17;
        calls.push_back({CallKind::Key, 0x1B, 0});
        calls.push_back({CallKind::Tick, 0, now});
        if (frame == frames / 2) {
            calls.push_back({CallKind::Key, 0x25, KEY_DOWN_ANSWER}); // breaks the pattern once
        }
    }
    return calls;
}

TEST(JournalFormatTest, FramesThatRepeatEveryThreeCostAlmostNothingAndReplayExactly) {
    const std::vector<Call> calls = framesAt60Hz(3600);
    const std::string bytes = journalOf(calls);
    const std::size_t checkpoints = calls.size() / CHECKPOINT_CALLS;
    EXPECT_LT(bytes.size(), 100 + 12 * checkpoints)
        << "header, trailer and each checkpoint's break";
    expectReplayed(bytes, calls);
}

TEST(JournalFormatTest, EveryCutShortJournalIsTruncatedAndBrokenOnesAreToldApart) {
    Journal journal;
    for (const std::string& whole :
         {journalOf(framesAt60Hz(200)), journalOf(varietyOfCalls(4, 500))}) {
        ASSERT_EQ(readJournal(whole, journal), ReadStatus::Ok);
        for (std::size_t size = 1; size < whole.size(); ++size) {
            ASSERT_EQ(readJournal(whole.substr(0, size), journal), ReadStatus::Truncated) << size;
        }
    }
    const std::string good = journalOf(varietyOfCalls(4, 500));

    const std::size_t records = encodeHeader(VARIETY_HEADER).size();
    // The header ends with the table: outcome, length and the one byte "t".
    const std::size_t outcome = records - 3;
    auto with = [&](std::size_t at, const std::string& bytes) {
        std::string edited = good;
        edited.replace(at, bytes.size(), bytes);
        return edited;
    };
    const struct {
        const char* what;
        std::string bytes;
        ReadStatus status;
    } cases[] = {
        {"nothing", "", ReadStatus::Empty},
        {"another file", "\xff\xd8\xff\xe0 JFIF and more", ReadStatus::Foreign},
        {"a text copy", with(6, "\r\n"), ReadStatus::Foreign},
        {"a newer format", with(MAGIC_BYTES, std::string(1, FORMAT_VERSION + 1)),
         ReadStatus::NewerVersion},
        {"format 0", with(MAGIC_BYTES, std::string(1, '\0')), ReadStatus::Corrupt},
        {"bytes after the trailer", good + "x", ReadStatus::Corrupt},
        {"an unknown record", with(records, "\x3f"), ReadStatus::Corrupt},
        {"a varint past 32 bits", with(records, "\x02\x00\xff\xff\xff\xff\x7f"),
         ReadStatus::Corrupt},
        {"a table outcome of 3", with(outcome, "\x03"), ReadStatus::Corrupt},
        {"an empty run", with(records, std::string("\x01\x00", 2)), ReadStatus::Corrupt},
        {"a copy with nothing before it", with(records, "\x06\x05"), ReadStatus::Corrupt},
        {"a copy of two, which is written as bytes", with(records, "\x06\x02"),
         ReadStatus::Corrupt},
        {"three frames before any frame", with(records, "\x08"), ReadStatus::Corrupt},
        {"three frames in a journal of the first format",
         journalOf(framesAt60Hz(200), {"9.9.9", TableOutcome::Found, "t", {}, 1}),
         ReadStatus::Corrupt},
        {"the same in a journal of the second format",
         journalOf(framesAt60Hz(200), {"9.9.9", TableOutcome::Found, "t", {}, 2}), ReadStatus::Ok},
        {"a copy of more records than any journal holds",
         with(records, "\x80\x80\x80\x06\xff\xff\xff\xff\x0f"), ReadStatus::Corrupt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readJournal(c.bytes, journal), c.status) << c.what;
    }
}

// A header that counts `counted`, over the records of `calls` written as
// `writtenAs` counts them.
std::string countingOtherCalls(const CountedCalls& counted, const CountedCalls& writtenAs,
                               const std::vector<Call>& calls) {
    JournalWriter writer(writtenAs);
    for (const Call& call : calls) {
        write(writer, call);
    }
    return encodeHeader({"1", TableOutcome::Missing, "", counted}) + writer.takeRecords() +
           writer.ending({});
}

CountedCalls countingKeys(std::vector<int> keys, std::uint32_t kinds = GAME_CALL_KINDS) {
    CountedCalls counted;
    counted.keys = std::move(keys);
    counted.kinds = kinds;
    return counted;
}

// The game's keys, then `more`.
std::vector<int> gameKeysAnd(std::vector<int> more) {
    std::vector<int> keys(std::begin(GAME_KEYS), std::end(GAME_KEYS));
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

TEST(JournalFormatTest, TheCountedCallsAreBoundedAndEveryRecordIsOfACountedCall) {
    std::vector<int> manyKeys;
    for (int key = 1; key <= static_cast<int>(MAX_COUNTED_KEYS); ++key) {
        manyKeys.push_back(key);
    }
    std::vector<int> tooManyKeys = manyKeys;
    tooManyKeys.push_back(0x100);
    const std::vector<Call> press{{CallKind::Tick, 0, 100},
                                  {CallKind::Key, 0x41, KEY_DOWN_ANSWER},
                                  {CallKind::Key, 0x28, KEY_DOWN_ANSWER},
                                  {CallKind::Sleep, 0, 10}};
    const CountedCalls gameKeys;
    const struct {
        const char* what;
        CountedCalls counted;
        CountedCalls writtenAs;
        ReadStatus status;
    } cases[] = {
        {"as written", countingVarietyKeys(), countingVarietyKeys(), ReadStatus::Ok},
        {"as many keys as a journal may count", countingKeys(manyKeys), gameKeys, ReadStatus::Ok},
        {"one key more", countingKeys(tooManyKeys), gameKeys, ReadStatus::Corrupt},
        {"a key counted twice", countingKeys(gameKeysAnd({0x25})), gameKeys, ReadStatus::Corrupt},
        {"a kind of call this game does not make",
         countingKeys(manyKeys, GAME_CALL_KINDS | 1u << 3), gameKeys, ReadStatus::NewerVersion},
        {"a long key record of a key it does not count", gameKeys, countingVarietyKeys(),
         ReadStatus::Corrupt},
        {"a one-byte key record past its keys", countingKeys({0x41}), countingVarietyKeys(),
         ReadStatus::Corrupt},
        {"a tick where ticks are not counted",
         countingKeys(manyKeys, kindBit(CallKind::Key) | kindBit(CallKind::Sleep)), gameKeys,
         ReadStatus::Corrupt},
        {"keys where keys are not counted",
         countingKeys({0x28}, kindBit(CallKind::Tick) | kindBit(CallKind::Sleep)),
         countingKeys({0x28}), ReadStatus::Corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = countingOtherCalls(c.counted, c.writtenAs, press);
        Journal journal;
        ASSERT_EQ(readJournal(bytes, journal), c.status);
        if (c.status == ReadStatus::Ok) {
            EXPECT_EQ(journal.header.counted.keys, c.counted.keys);
            EXPECT_EQ(journal.header.counted.kinds, c.counted.kinds);
        }
    }
}

TEST(JournalFormatTest, HeaderFieldsLongerThanTheirLimitAreCorrupt) {
    Journal journal;
    const std::string longVersion = encodeHeader({std::string(65, 'v'), TableOutcome::Missing, ""});
    EXPECT_EQ(readJournal(longVersion + std::string(9, '\0'), journal), ReadStatus::Corrupt);
    const std::string longTable = encodeHeader({"1", TableOutcome::Found, std::string(201, 't')});
    EXPECT_EQ(readJournal(longTable + std::string(9, '\0'), journal), ReadStatus::Corrupt);
}

// `calls` replayed from `bytes` with a poll of `extraKey` after every third
// call: each extra poll's answer, then the status the run ends with.
int replayedWithExtraPolls(const std::string& bytes, const std::vector<Call>& calls, int extraKey,
                           std::uint16_t& extraAnswers) {
    Journal journal;
    EXPECT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
    JournalReplayer replayer("r", journal, false);
    extraAnswers = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (i % 3 == 0) {
            extraAnswers |= replayer.key(extraKey);
        }
        EXPECT_TRUE(replayedAsRecorded(replayer, calls[i])) << "call " << i;
    }
    return endedAsRecorded(replayer);
}

// A later game polls keys this one never did. A journal counts only the keys
// its game polled, so the new polls find their key up and change nothing in
// the replay, in every format; a poll of a key it counts is a call of the run.
TEST(JournalFormatTest, PollsOfKeysTheJournalDoesNotCountAreUpAndLeaveTheReplayAsRecorded) {
    const std::vector<Call> calls = varietyOfCalls(5, 2 * CHECKPOINT_CALLS);
    for (const std::uint8_t version : {std::uint8_t{2}, FORMAT_VERSION}) {
        SCOPED_TRACE(static_cast<int>(version));
        Header header = VARIETY_HEADER;
        header.formatVersion = version;
        if (version < COUNTED_CALLS_VERSION) {
            header.counted = CountedCalls(); // the game's eight keys, all a journal of format 2 has
        }
        std::vector<Call> recorded;
        for (const Call& call : calls) {
            if (call.kind != CallKind::Key || header.counted.countsKey(call.key)) {
                recorded.push_back(call);
            }
        }
        const std::string bytes = journalOf(recorded, header);
        std::uint16_t extraAnswers = 0;
        EXPECT_EQ(replayedWithExtraPolls(bytes, recorded, 0x87, extraAnswers), 0);
        EXPECT_EQ(extraAnswers, 0) << "a key the journal does not count is up";
        EXPECT_EXIT(
            {
                std::uint16_t answers = 0;
                std::exit(replayedWithExtraPolls(bytes, recorded, VK_ESCAPE, answers));
            },
            testing::ExitedWithCode(1), "")
            << "a counted key's extra polls differ";
    }
}

// Calls the journal does not count are not written: a run that made them
// records the same journal as one that did not.
TEST(JournalFormatTest, CallsTheJournalDoesNotCountAreNotWritten) {
    const std::vector<Call> calls = varietyOfCalls(6, 3000);
    // A journal that leaves out a kind is written the same way, but no game
    // reads it: every release counts the three kinds.
    const struct {
        const char* what;
        CountedCalls counted;
        ReadStatus status;
    } cases[] = {
        {"the game's keys", CountedCalls(), ReadStatus::Ok},
        {"no sleeps",
         countingKeys(gameKeysAnd({}), kindBit(CallKind::Key) | kindBit(CallKind::Tick)),
         ReadStatus::Corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Header header{"1", TableOutcome::Missing, "", c.counted};
        std::vector<Call> counted;
        for (const Call& call : calls) {
            const bool countedCall = call.kind == CallKind::Key ? c.counted.countsKey(call.key)
                                                                : c.counted.countsKind(call.kind);
            if (countedCall) {
                counted.push_back(call);
            }
        }
        ASSERT_LT(counted.size(), calls.size()) << "some calls are not counted";
        const std::string bytes = journalOf(calls, header);
        EXPECT_EQ(bytes, journalOf(counted, header));
        Journal journal;
        ASSERT_EQ(readJournal(bytes, journal), c.status);
        if (c.status != ReadStatus::Ok) {
            continue;
        }
        // Every call replayed: the uncounted ones answered as if never made.
        JournalReplayer replayer("r", journal, false);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const Call& call = calls[i];
            if (call.kind == CallKind::Key) {
                const bool countedKey = c.counted.countsKey(call.key);
                ASSERT_EQ(replayer.key(call.key), countedKey ? call.value : 0u) << "call " << i;
            } else if (call.kind == CallKind::Tick) {
                if (c.counted.countsKind(CallKind::Tick)) {
                    ASSERT_EQ(replayer.tick(), call.value) << "call " << i;
                }
            } else {
                replayer.sleep(call.value);
            }
        }
        EXPECT_EQ(endedAsRecorded(replayer), 0);
    }
}

// The committed journals count the keys the game polled when each was made,
// in the order their one-byte records name them, and all three kinds of calls:
// those of the first formats by their version, the third's by its list. Their
// headers are what they would be written as again.
TEST(JournalFormatTest, TheCommittedJournalsCountTheirGamesKeysAndTheThreeKinds) {
    const std::vector<int> firstKeys = {0x0D, 0x12, 0x1B, 0x20, 0x25, 0x26, 0x27, 0x28};
    // Then the pause key, M, F11 and the window left.
    std::vector<int> pauseKeys = firstKeys;
    pauseKeys.insert(pauseKeys.end(), {0x13, 0x4D, 0x7A, 0x0E});
    // Then the table's three keys, any input and the demo's setting.
    std::vector<int> watchKeys = pauseKeys;
    watchKeys.insert(watchKeys.end(), {0x3A, 0x3B, 0x3C, 0x3D, 0x3E});
    const struct {
        const char* journal;
        int version;
        const std::vector<int>& keys;
    } cases[] = {
        {"first-format-game-to-the-top.zbj", 1, firstKeys},
        {"game-to-the-top.zbj", 2, firstKeys},
        {"row-clears.zbj", 2, firstKeys},
        {"third-format-game-to-the-top.zbj", 3, firstKeys},
        {"paused-game.zbj", 3, pauseKeys},
        {"watched-game.zbj", 4, watchKeys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal);
        std::ifstream in(std::string(ZORBLAX_JOURNALS_DIR) + "/" + c.journal, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        Journal journal;
        ASSERT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
        EXPECT_EQ(journal.header.formatVersion, c.version);
        EXPECT_EQ(journal.header.counted.keys, c.keys);
        EXPECT_EQ(journal.header.counted.kinds, 7u);
        const std::string header = encodeHeader(journal.header);
        EXPECT_EQ(bytes.compare(0, header.size(), header), 0);
    }
}

// Checkpoints: the writer puts one right after every interval-th counted call,
// and a reader refuses a journal that does otherwise, so that a few edited
// bytes cannot claim a replay of millions of calls.

// The counted calls before each checkpoint, and after the last: whether each
// comes at its multiple of the interval, and fewer than an interval follow it.
void expectCheckpointsInPlace(const Journal& journal) {
    const std::uint64_t interval = checkpointCalls(journal.header.formatVersion);
    std::uint64_t calls = 0;
    std::uint64_t checkpoints = 0;
    for (const Record& record : journal.records) {
        calls += record.skip;
        if (record.type == Record::Type::Checkpoint) {
            ++checkpoints;
            ASSERT_EQ(calls, checkpoints * interval) << "checkpoint " << checkpoints;
        } else if (record.type != Record::Type::TableRead && record.type != Record::Type::File) {
            ++calls; // a read of a file comes between calls and is none
        }
    }
    calls += journal.trailingCalls;
    EXPECT_LT(calls - checkpoints * interval, interval) << "calls after the last checkpoint";
}

std::string readCommitted(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every journal committed, of each format, keeps to it (the first format with
// its own interval), and so reads.
TEST(JournalCheckpointTest, EveryCommittedJournalHasItsCheckpointsInPlaceAndReads) {
    std::vector<int> versions;
    for (const auto& entry : std::filesystem::directory_iterator(ZORBLAX_JOURNALS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        Journal journal;
        ASSERT_EQ(readJournal(readCommitted(entry.path().string()), journal), ReadStatus::Ok);
        expectCheckpointsInPlace(journal);
        versions.push_back(journal.header.formatVersion);
    }
    EXPECT_GE(versions.size(), 7u);
    for (const int version : {1, 2, 3}) {
        EXPECT_NE(std::find(versions.begin(), versions.end(), version), versions.end()) << version;
    }
}

// A still screen: for each refresh the keys polled unchanged, a sleep and the
// tick it predicts, long stretches of predicted calls.
std::vector<Call> stillScreen(int refreshes, std::uint32_t& now) {
    std::vector<Call> calls;
    for (int refresh = 0; refresh < refreshes; ++refresh) {
        // The keys VARIETY_HEADER counts among the game's.
        for (std::size_t key = 0; key < FIRST_FORMATS_KEY_COUNT; ++key) {
            calls.push_back({CallKind::Key, GAME_KEYS[key], 0});
        }
        calls.push_back({CallKind::Sleep, 0, 16});
        now += 16;
        calls.push_back({CallKind::Tick, 0, now});
    }
    return calls;
}

// Several intervals of a run: frames with presses, a still screen, frames that
// repeat every three, then a variety of everything.
std::vector<Call> severalIntervals() {
    std::vector<Call> calls = steadyFrames(700, 8);
    std::uint32_t now = calls.back().value + 1000;
    for (const Call& call : stillScreen(2000, now)) {
        calls.push_back(call);
    }
    for (Call call : framesAt60Hz(2000)) {
        if (call.kind == CallKind::Tick) {
            call.value += now;
        }
        calls.push_back(call);
    }
    for (const Call& call : varietyOfCalls(8, 2 * CHECKPOINT_CALLS + 5)) {
        calls.push_back(call);
    }
    return calls;
}

// A recorder takes the records as it goes and may end its journal at any
// call, on a checkpoint's own call too: each journal so far reads, keeps its
// checkpoints in place and replays its calls to the end.
TEST(JournalCheckpointTest, TheWritersJournalsHaveTheirCheckpointsInPlaceWhereverTheyEnd) {
    const std::vector<Call> calls = severalIntervals();
    ASSERT_GT(calls.size(), 8 * CHECKPOINT_CALLS);
    std::vector<std::size_t> ends = {0,
                                     1,
                                     CHECKPOINT_CALLS - 1,
                                     CHECKPOINT_CALLS,
                                     CHECKPOINT_CALLS + 1,
                                     3 * CHECKPOINT_CALLS,
                                     5 * CHECKPOINT_CALLS - 1,
                                     5 * CHECKPOINT_CALLS,
                                     8 * CHECKPOINT_CALLS,
                                     calls.size()};
    std::mt19937 random(9);
    for (int i = 0; i < 6; ++i) {
        ends.push_back(random() % calls.size());
    }
    std::sort(ends.begin(), ends.end());

    JournalWriter writer(VARIETY_HEADER.counted);
    std::string records;
    std::size_t made = 0;
    for (const std::size_t end : ends) {
        SCOPED_TRACE(end);
        for (; made < end; ++made) {
            write(writer, calls[made]);
        }
        records += writer.takeRecords();
        Journal journal;
        ASSERT_EQ(
            readJournal(encodeHeader(VARIETY_HEADER) + records + writer.ending(TRAILER), journal),
            ReadStatus::Ok);
        expectCheckpointsInPlace(journal);
        if (end == calls.size()) {
            const auto reachedByAStillScreen = [](const Record& record) {
                return record.type == Record::Type::Checkpoint &&
                       record.skip > CHECKPOINT_CALLS / 2;
            };
            EXPECT_TRUE(
                std::any_of(journal.records.begin(), journal.records.end(), reachedByAStillScreen))
                << "a checkpoint after a long stretch of predicted calls";
        }
        if (end > 0 && end % CHECKPOINT_CALLS == 0) {
            ASSERT_FALSE(journal.records.empty());
            EXPECT_EQ(journal.records.back().type, Record::Type::Checkpoint);
            EXPECT_EQ(journal.trailingCalls, 0u);
        }
        JournalReplayer replayer("r", journal, false);
        for (std::size_t i = 0; i < end; ++i) {
            ASSERT_TRUE(replayedAsRecorded(replayer, calls[i])) << "call " << i;
        }
        EXPECT_EQ(endedAsRecorded(replayer), 0);
    }
}

// Hand-written records: the pieces.
std::string varint(std::uint32_t value) {
    std::string bytes;
    for (; value >= 0x80; value >>= 7) {
        bytes.push_back(static_cast<char>((value & 0x7F) | 0x80));
    }
    bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::string code(Code code) {
    return std::string(1, static_cast<char>(code));
}

std::string run(std::uint32_t calls) {
    return code(RUN) + varint(calls);
}

std::string checkpoint(std::uint32_t skip) {
    return code(CHECKPOINT) + varint(skip) + std::string(4, '\0');
}

std::string frameTick(std::uint32_t skip) {
    return code(TICK) + varint(skip) + varint(20);
}

std::string copies(std::uint32_t count) {
    return code(COPY) + varint(count);
}

// Left (the counted key at place 4) down or up after no predicted calls.
const std::string TOGGLE_LEFT(1, static_cast<char>(TOGGLE_FIRST | 4));
// Three frame ticks, each as far after the one before as it was after its own.
const std::string SAME_THREE_FRAMES(1, static_cast<char>(FRAMES_FIRST + 1 + 3 + 9));

std::string times(int count, const std::string& bytes) {
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += bytes;
    }
    return all;
}

// `records` in a journal of `version` that counts the game's calls.
std::string withRecords(const std::string& records, std::uint8_t version = FORMAT_VERSION) {
    return encodeHeader({"1", TableOutcome::Missing, "", CountedCalls(), version}) + records +
           JournalWriter().ending(TRAILER);
}

TEST(JournalCheckpointTest, CallsOutOfPlaceAmongTheCheckpointsAreCorrupt) {
    constexpr std::uint32_t N = CHECKPOINT_CALLS;
    constexpr std::uint32_t FIRST_N = FIRST_FORMAT_CHECKPOINT_CALLS;
    const struct {
        const char* what;
        std::uint8_t version;
        std::string records;
        ReadStatus status;
    } cases[] = {
        {"calls up to one short of a checkpoint", 3, run(N - 1), ReadStatus::Ok},
        {"a whole interval of calls and no checkpoint", 3, run(N), ReadStatus::Corrupt},
        {"a run of a million calls", 3, run(1000000), ReadStatus::Corrupt},
        {"a run of 4,294,901,760 calls", 3, run(4294901760u), ReadStatus::Corrupt},
        {"the same run before a key", 3, run(4294901760u) + TOGGLE_LEFT, ReadStatus::Corrupt},
        {"runs adding up past 32 bits", 3, run(4294901760u) + run(65536), ReadStatus::Corrupt},
        {"a checkpoint in place after a run", 3, run(N) + checkpoint(0), ReadStatus::Ok},
        {"a checkpoint in place by its skip", 3, checkpoint(N) + checkpoint(N) + run(N - 1),
         ReadStatus::Ok},
        {"a checkpoint a call early", 3, checkpoint(N - 1), ReadStatus::Corrupt},
        {"a checkpoint a call late", 3, run(N) + TOGGLE_LEFT + checkpoint(0), ReadStatus::Corrupt},
        {"a second checkpoint a call early", 3, checkpoint(N) + checkpoint(N - 1),
         ReadStatus::Corrupt},
        {"a whole interval after the last checkpoint", 3, checkpoint(N) + run(N),
         ReadStatus::Corrupt},
        {"a tick's skip up to its checkpoint", 3, frameTick(N - 1) + checkpoint(0), ReadStatus::Ok},
        {"a tick's skip past it", 3, frameTick(N) + checkpoint(0), ReadStatus::Corrupt},
        {"a key's skip past it", 3, code(KEY) + varint(5000) + varint(0x25) + varint(1),
         ReadStatus::Corrupt},
        {"a table read's skip past it", 3, code(TABLE_READ) + varint(N + 1) + '\0' + '\0',
         ReadStatus::Corrupt},
        // Two frame ticks 16 calls apart, then three more as far apart.
        {"three frames up to a checkpoint", 3,
         frameTick(N - 65) + frameTick(15) + SAME_THREE_FRAMES + checkpoint(0), ReadStatus::Ok},
        {"three frames past it", 3,
         frameTick(N - 49) + frameTick(15) + SAME_THREE_FRAMES + checkpoint(0),
         ReadStatus::Corrupt},
        {"copies up to a checkpoint", 3, times(3, TOGGLE_LEFT) + copies(N - 3) + checkpoint(0),
         ReadStatus::Ok},
        {"copies a call past it", 3, times(3, TOGGLE_LEFT) + copies(N - 2) + checkpoint(0),
         ReadStatus::Corrupt},
        {"a copy of a million", 3, times(3, TOGGLE_LEFT) + copies(1000000), ReadStatus::Corrupt},
        {"the first format's interval", 1, checkpoint(FIRST_N) + run(FIRST_N - 1), ReadStatus::Ok},
        {"the first format: a whole interval after its checkpoint", 1,
         checkpoint(FIRST_N) + run(FIRST_N), ReadStatus::Corrupt},
        {"the first format: a later format's checkpoint", 1, checkpoint(N), ReadStatus::Corrupt},
        {"the second format's interval", 2, checkpoint(N) + run(N - 1), ReadStatus::Ok},
        {"the second format: the first's checkpoint", 2, checkpoint(FIRST_N), ReadStatus::Corrupt},
    };
    for (const auto& c : cases) {
        Journal journal;
        EXPECT_EQ(readJournal(withRecords(c.records, c.version), journal), c.status) << c.what;
    }
}

// However many calls a journal's records claim, it is refused within one
// interval of calls, after a few records decoded.
TEST(JournalCheckpointTest, AHostileJournalIsRefusedAfterFewRecords) {
    const std::string committed =
        readCommitted(std::string(ZORBLAX_JOURNALS_DIR) + "/game-to-the-top.zbj");
    Journal decoded;
    ASSERT_EQ(readJournal(committed, decoded), ReadStatus::Ok);
    std::string hugeRun = committed;
    hugeRun.insert(encodeHeader(decoded.header).size(), run(4294901760u));
    const struct {
        const char* what;
        std::string bytes;
        std::size_t records; // at most
    } cases[] = {
        {"a committed journal with a huge run first", hugeRun, 0},
        {"a copy of a million keys", withRecords(times(3, TOGGLE_LEFT) + copies(1000000)), 3},
        // Each copy is three frames of 16 calls: more than the interval in calls
        // long before the copies run out.
        {"a copy of frames",
         withRecords(frameTick(15) + frameTick(15) + times(3, SAME_THREE_FRAMES) + copies(3000)),
         CHECKPOINT_CALLS / 16},
        {"a megabyte of keys and no checkpoint", withRecords(times(1 << 20, TOGGLE_LEFT)),
         CHECKPOINT_CALLS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        EXPECT_EQ(readJournal(c.bytes, journal), ReadStatus::Corrupt);
        EXPECT_LE(journal.records.size(), c.records);
    }
}

// Every release counts at least the first eight game keys and the three kinds,
// so a journal's calls end its replay; one that counts fewer is corrupt.
TEST(JournalCountedCallsTest, AJournalLeavingOutAGameKeyOrAKindIsCorrupt) {
    const auto status = [](const CountedCalls& counted) {
        Journal journal;
        return readJournal(encodeHeader({"1", TableOutcome::Missing, "", counted}) +
                               JournalWriter(counted).ending({}),
                           journal);
    };
    for (std::size_t left = 0; left < FIRST_FORMATS_KEY_COUNT; ++left) {
        std::vector<int> keys = gameKeysAnd({0x41});
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(left));
        EXPECT_EQ(status(countingKeys(keys)), ReadStatus::Corrupt) << "without key " << left;
    }
    for (const CallKind kind : {CallKind::Key, CallKind::Tick, CallKind::Sleep}) {
        EXPECT_EQ(status(countingKeys(gameKeysAnd({}), GAME_CALL_KINDS & ~kindBit(kind))),
                  ReadStatus::Corrupt)
            << "without kind " << static_cast<int>(kind);
    }
    std::vector<int> reordered = gameKeysAnd({0x41, 0x300});
    std::reverse(reordered.begin(), reordered.end());
    EXPECT_EQ(status(countingKeys(reordered)), ReadStatus::Ok) << "all of them, in any order";
}

// FILE_READ records: what a run looked for and the journals it watched, as it found
// them, come back in their place; a read of the same bytes again is written
// as such and given back whole.
TEST(JournalFileRecordTest, LooksAndReadsComeBackInTheirPlace) {
    const std::string watched = std::string("a watched journal\0with any bytes", 32);
    JournalWriter writer;
    writer.tick(100);
    writer.file(FileOutcome::Found, "");
    writer.key(0x25, KEY_DOWN_ANSWER);
    writer.file(FileOutcome::Read, watched);
    writer.file(FileOutcome::Missing, "");
    writer.file(FileOutcome::Unreadable, "is truncated");
    writer.file(FileOutcome::Read, watched);
    writer.file(FileOutcome::Unreadable, std::string(MAX_FILE_PROBLEM_BYTES + 50, 'x'));
    writer.tick(116);
    const std::string records = writer.takeRecords();
    const std::string bytes = encodeHeader({"1"}) + records + writer.ending({{}, tableDigest("")});
    const std::size_t first = records.find(watched);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(records.find(watched, first + 1), std::string::npos) << "the watched bytes once";
    Journal journal;
    ASSERT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
    JournalReplayer replayer("r", journal, false);
    std::string got;
    EXPECT_EQ(replayer.tick(), 100u);
    EXPECT_TRUE(replayer.fileFound());
    EXPECT_EQ(replayer.key(0x25), KEY_DOWN_ANSWER);
    EXPECT_EQ(replayer.fileRead(got), FileOutcome::Read);
    EXPECT_EQ(got, watched);
    EXPECT_FALSE(replayer.fileFound());
    EXPECT_EQ(replayer.fileRead(got), FileOutcome::Unreadable);
    EXPECT_EQ(got, "is truncated");
    EXPECT_EQ(replayer.fileRead(got), FileOutcome::Read) << "read as before";
    EXPECT_EQ(got, watched);
    EXPECT_EQ(replayer.fileRead(got), FileOutcome::Unreadable);
    EXPECT_EQ(got, std::string(MAX_FILE_PROBLEM_BYTES, 'x')) << "a reason kept to its limit";
    EXPECT_EQ(replayer.tick(), 116u);
    testing::internal::CaptureStdout();
    const int status = replayer.endOfRun(0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << said << "FILE_READ records are no calls of the digest";

    // Every journal with them cut short is truncated.
    for (std::size_t size = 1; size < bytes.size(); ++size) {
        ASSERT_EQ(readJournal(bytes.substr(0, size), journal), ReadStatus::Truncated) << size;
    }
}

TEST(JournalFileRecordTest, BrokenFileRecordsAreCorruptAndNeverReadPastTheirEnd) {
    const auto file = [](std::uint8_t outcome, const std::string& bytes, std::uint32_t length) {
        return code(FILE_READ) + varint(0) + std::string(1, static_cast<char>(outcome)) +
               varint(length) + bytes;
    };
    const auto of = [&](FileOutcome outcome, const std::string& bytes) {
        return file(static_cast<std::uint8_t>(outcome), bytes,
                    static_cast<std::uint32_t>(bytes.size()));
    };
    const std::uint32_t tooLong = static_cast<std::uint32_t>(MAX_JOURNAL_BYTES) + 1;
    const struct {
        const char* what;
        std::string records;
        std::uint8_t version;
        ReadStatus status;
    } cases[] = {
        {"a look and a read", of(FileOutcome::Found, "") + of(FileOutcome::Read, "j"), 4,
         ReadStatus::Ok},
        {"a FILE_READ record in format 3", of(FileOutcome::Found, ""), 3, ReadStatus::Corrupt},
        {"a FILE_READ record in format 1", of(FileOutcome::Missing, ""), 1, ReadStatus::Corrupt},
        {"an unknown outcome", file(LAST_FILE_OUTCOME + 1, "", 0), 4, ReadStatus::Corrupt},
        {"a look with bytes", of(FileOutcome::Missing, "x"), 4, ReadStatus::Corrupt},
        {"a read as before with bytes",
         of(FileOutcome::Read, "j") + of(FileOutcome::ReadAsBefore, "j"), 4, ReadStatus::Corrupt},
        {"a read of nothing", of(FileOutcome::Read, ""), 4, ReadStatus::Corrupt},
        {"a reason of nothing", of(FileOutcome::Unreadable, ""), 4, ReadStatus::Corrupt},
        {"a reason past its limit",
         of(FileOutcome::Unreadable, std::string(MAX_FILE_PROBLEM_BYTES + 1, 'x')), 4,
         ReadStatus::Corrupt},
        {"a read longer than any journal",
         file(static_cast<std::uint8_t>(FileOutcome::Read), "j", tooLong), 4, ReadStatus::Corrupt},
        {"a read longer than the bytes left",
         file(static_cast<std::uint8_t>(FileOutcome::Read), "j", 1000), 4, ReadStatus::Truncated},
        {"a read as before with nothing before", of(FileOutcome::ReadAsBefore, ""), 4,
         ReadStatus::Corrupt},
        {"a read as before after only a reason",
         of(FileOutcome::Unreadable, "is empty") + of(FileOutcome::ReadAsBefore, ""), 4,
         ReadStatus::Corrupt},
        {"a read as before after a read",
         of(FileOutcome::Read, "j") + of(FileOutcome::Missing, "") +
             of(FileOutcome::ReadAsBefore, ""),
         4, ReadStatus::Ok},
        {"a FILE_READ record's skip past a checkpoint",
         code(FILE_READ) + varint(CHECKPOINT_CALLS + 1) + std::string(2, '\0'), 4,
         ReadStatus::Corrupt},
    };
    for (const auto& c : cases) {
        Journal journal;
        EXPECT_EQ(readJournal(withRecords(c.records, c.version), journal), c.status) << c.what;
    }
}

// A FILE_READ record where the run made a call, or the other way round, is a
// difference like any other: the run's replay ends with status 1, a watched
// one throws its end, naming both.
TEST(JournalFileRecordTest, AFileRecordOutOfItsPlaceIsADifference) {
    JournalWriter writer;
    writer.tick(100);
    writer.file(FileOutcome::Found, "");
    writer.file(FileOutcome::Read, "j");
    writer.tick(200);
    Journal journal;
    ASSERT_EQ(readJournal(encodeHeader({"1"}) + writer.takeRecords() +
                              writer.ending({{}, tableDigest("")}),
                          journal),
              ReadStatus::Ok);
    const struct {
        const char* what;
        void (*run)(JournalReplayer&);
        const char* said;
    } cases[] = {
        {"a look where the tick came", [](JournalReplayer& r) { r.fileFound(); },
         "record 0 (call 0): the journal has a tick, the run made a look for a file"},
        {"a tick where the look came",
         [](JournalReplayer& r) {
             r.tick();
             r.tick();
         },
         "record 1 (call 1): the journal has a look for a file, the run made a tick"},
        {"a read where the look came",
         [](JournalReplayer& r) {
             std::string bytes;
             r.tick();
             r.fileRead(bytes);
         },
         "the journal has a look for a file, the run made a read of a journal to watch"},
        {"a look where the read came",
         [](JournalReplayer& r) {
             r.tick();
             r.fileFound();
             r.fileFound();
         },
         "the journal has a read of a journal to watch, the run made a look for a file"},
        {"a read after the journal's end",
         [](JournalReplayer& r) {
             std::string bytes;
             r.tick();
             r.fileFound();
             r.fileRead(bytes);
             r.tick();
             r.fileRead(bytes);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JournalReplayer watched("w", journal, false, JournalReplayer::Ending::ThrowsEnded);
        try {
            c.run(watched);
            ADD_FAILURE() << "no end";
        } catch (const watch::Ended& ended) {
            EXPECT_EQ(ended.differs, *c.said != '\0');
            EXPECT_NE(ended.why.find(c.said), std::string::npos) << ended.why;
        }
        if (*c.said != '\0') {
            EXPECT_EXIT(
                {
                    JournalReplayer replayer("j.zbj", journal, true);
                    c.run(replayer);
                    std::exit(0);
                },
                testing::ExitedWithCode(1), "");
        }
    }
}
} // namespace
