// The journal's bytes: what the writer encodes, the reader decodes and a
// replayer gives back answer for answer, compactly; and every kind of broken
// journal is told apart, without a crash.
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_replayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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
        {"a key counted twice", countingKeys({0x25, 0x28, 0x25}), gameKeys, ReadStatus::Corrupt},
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
        EXPECT_EQ(replayedWithExtraPolls(bytes, recorded, 0x13, extraAnswers), 0);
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
    const struct {
        const char* what;
        CountedCalls counted;
    } cases[] = {
        {"the game's keys", CountedCalls()},
        {"no sleeps", countingKeys(std::vector<int>(std::begin(GAME_KEYS), std::end(GAME_KEYS)),
                                   kindBit(CallKind::Key) | kindBit(CallKind::Tick))},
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
        ASSERT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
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

// The committed journals count the eight keys the game polls, in the order
// their one-byte records name them, and all three kinds of calls: those of the
// first formats by their version, the third's by its list. Their headers are
// what they would be written as again.
TEST(JournalFormatTest, TheCommittedJournalsCountTheEightGameKeysAndTheThreeKinds) {
    const struct {
        const char* journal;
        int version;
    } cases[] = {
        {"first-format-game-to-the-top.zbj", 1},
        {"game-to-the-top.zbj", 2},
        {"row-clears.zbj", 2},
        {"third-format-game-to-the-top.zbj", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal);
        std::ifstream in(std::string(ZORBLAX_JOURNALS_DIR) + "/" + c.journal, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        Journal journal;
        ASSERT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
        EXPECT_EQ(journal.header.formatVersion, c.version);
        EXPECT_EQ(journal.header.counted.keys,
                  (std::vector<int>{0x0D, 0x12, 0x1B, 0x20, 0x25, 0x26, 0x27, 0x28}));
        EXPECT_EQ(journal.header.counted.kinds, 7u);
        const std::string header = encodeHeader(journal.header);
        EXPECT_EQ(bytes.compare(0, header.size(), header), 0);
    }
}

} // namespace
