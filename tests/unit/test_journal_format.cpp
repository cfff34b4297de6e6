// The journal's bytes: what the writer encodes, the reader decodes and a
// replayer gives back answer for answer, compactly; and every kind of broken
// journal is told apart, without a crash.
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_replayer.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// A run of the game's kinds of calls: frames of key polls and a tick, sleeps,
// presses of the game's keys and of others, small and large clock steps and
// the clock's wrap.
std::vector<Call> varietyOfCalls(unsigned seed, int count) {
    std::mt19937 random(seed);
    const int keys[] = {0x0D, 0x12, 0x1B, 0x20, 0x25, 0x26, 0x27, 0x28, 0x41, 0x300};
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

std::string journalOf(const std::vector<Call>& calls,
                      const Header& header = {"9.9.9", TableOutcome::Found, "t"}) {
    JournalWriter writer;
    for (const Call& call : calls) {
        write(writer, call);
    }
    return encodeHeader(header) + writer.takeRecords() + writer.ending(TRAILER);
}

TEST(JournalFormatTest, EveryAnswerComesBackInOrderAndTheHeaderAndTrailerWhole) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // More calls than a checkpoint's interval, so checkpoints are passed.
        const std::vector<Call> calls = varietyOfCalls(seed, 3 * CHECKPOINT_CALLS);
        const Header header{"1.2.3", TableOutcome::Found, std::string("\0\x01table", 7)};
        Journal journal;
        ASSERT_EQ(readJournal(journalOf(calls, header), journal), ReadStatus::Ok);
        EXPECT_EQ(journal.header.programVersion, header.programVersion);
        EXPECT_EQ(journal.header.tableOutcome, TableOutcome::Found);
        EXPECT_EQ(journal.header.table, header.table);
        EXPECT_EQ(journal.trailer.scores, TRAILER.scores);
        EXPECT_EQ(journal.trailer.tableDigest, TRAILER.tableDigest);

        JournalReplayer replayer("run.zbj", journal, true);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const Call& call = calls[i];
            if (call.kind == CallKind::Key) {
                ASSERT_EQ(replayer.key(call.key), call.value) << "call " << i;
            } else if (call.kind == CallKind::Tick) {
                ASSERT_EQ(replayer.tick(), call.value) << "call " << i;
            } else {
                replayer.sleep(call.value);
            }
        }
        for (const std::int32_t score : TRAILER.scores) {
            replayer.gameEnded(score);
        }
        replayer.tableWritten(std::string(200, 'x'));
        testing::internal::CaptureStdout();
        EXPECT_EQ(replayer.endOfRun(0), 0);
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

    const std::size_t records = encodeHeader({"9.9.9", TableOutcome::Found, "t"}).size();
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
        {"a table outcome of 3", with(MAGIC_BYTES + 7, "\x03"), ReadStatus::Corrupt},
        {"an empty run", with(records, std::string("\x01\x00", 2)), ReadStatus::Corrupt},
        {"a copy with nothing before it", with(records, "\x06\x05"), ReadStatus::Corrupt},
        {"a copy of two, which is written as bytes", with(records, "\x06\x02"),
         ReadStatus::Corrupt},
        {"three frames before any frame", with(records, "\x08"), ReadStatus::Corrupt},
        {"three frames in a journal of the first format",
         [] {
             std::string first = journalOf(framesAt60Hz(200));
             first[MAGIC_BYTES] = 1;
             return first;
         }(),
         ReadStatus::Corrupt},
        {"a copy of more records than any journal holds",
         with(records, "\x80\x80\x80\x06\xff\xff\xff\xff\x0f"), ReadStatus::Corrupt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readJournal(c.bytes, journal), c.status) << c.what;
    }
}

TEST(JournalFormatTest, HeaderFieldsLongerThanTheirLimitAreCorrupt) {
    Journal journal;
    const std::string longVersion = encodeHeader({std::string(65, 'v'), TableOutcome::Missing, ""});
    EXPECT_EQ(readJournal(longVersion + std::string(9, '\0'), journal), ReadStatus::Corrupt);
    const std::string longTable = encodeHeader({"1", TableOutcome::Found, std::string(201, 't')});
    EXPECT_EQ(readJournal(longTable + std::string(9, '\0'), journal), ReadStatus::Corrupt);
}

} // namespace
