// Recording a run into its file, and a replay that goes another way than its
// journal: each difference ends the replay with status 1 and says where.
#include "platform/journal.h"
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_recorder.h"
#include "platform/journal/journal_replayer.h"
#include "tests/support/child_console.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace journalFormat;

bool exists(const std::string& path) {
    struct stat about {};
    return ::stat(path.c_str(), &about) == 0;
}

// A menu's calls: Up, Down and Return polled, a tick, a sleep.
void menuFrame(JournalWriter& writer, std::uint32_t now, std::uint16_t returnKey = 0) {
    // menuCalls repeats these five calls in this order, numbered 0 to 4 within a frame, so the two
    // must change together.
    writer.key(0x26, 0);
    writer.key(0x28, 0);
    writer.key(0x0D, returnKey);
    writer.tick(now);
    writer.sleep(10);
}

// Puts a journal together in memory in the order it has in a file: header, records, ending.
// GoogleTest's ASSERT macros need a void function, so a failed read is only noted here and the
// caller still gets the journal.
Journal decoded(JournalWriter& writer, const Trailer& trailer = {}) {
    const std::string bytes = encodeHeader({"1", journal::TableOutcome::Found, "table"}) +
                              writer.takeRecords() + writer.ending(trailer);
    Journal journal;
    EXPECT_EQ(readJournal(bytes, journal), ReadStatus::Ok);
    return journal;
}

// A menu frame's calls as recorded, up to the n-th.
void menuCalls(JournalReplayer& r, int n) {
    const int keys[] = {0x26, 0x28, 0x0D};
    for (int i = 0; i < n; ++i) {
        // n counts calls, not frames: 7 makes one whole frame and then Up and Down of the next, so
        // the call that follows stands where Return was polled.
        const int step = i % 5;
        if (step < 3) {
            r.key(keys[step]);
        } else if (step == 3) {
            r.tick();
        } else {
            r.sleep(10);
        }
    }
}

// Each case goes along with the journal up to some call and then departs from it. The replayer
// ends the process itself on a difference, so each case needs a child of its own; only the exit
// status is checked here.
TEST(JournalReplayTest, ACallOfAnotherKindOrKeyEndsTheReplayWithStatusOne) {
    JournalWriter writer;
    menuFrame(writer, 100);
    // Return is down in this frame only, so call 7, counted from 0, is the one poll not answered
    // as up.
    menuFrame(writer, 116, KEY_DOWN_ANSWER);
    const Journal journal = decoded(writer);
    const struct {
        const char* what;
        void (*run)(JournalReplayer&);
    } cases[] = {
        {"a key poll where the tick came",
         [](JournalReplayer& r) {
             menuCalls(r, 3);
             r.key(0x26);
         }},
        {"a sleep where the tick came",
         [](JournalReplayer& r) {
             menuCalls(r, 3);
             r.sleep(10);
         }},
        {"another key where Return went down",
         [](JournalReplayer& r) {
             menuCalls(r, 7);
             r.key(0x25);
         }},
        {"a table read between calls",
         [](JournalReplayer& r) {
             // The first read, before the run's calls, is accepted. The second comes after the
             // poll of Up, where the journal goes on with Down.
             std::string table;
             r.tableRead(table);
             menuCalls(r, 1);
             r.tableRead(table);
         }},
        {"a call after the journal's last",
         [](JournalReplayer& r) {
             menuCalls(r, 10);
             r.tick();
         }},
    };
    // Reaching std::exit(0) means the replayer let the difference pass, and that status then fails
    // the case. The empty pattern matches whatever the child writes to stderr.
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                JournalReplayer replayer("j.zbj", journal, true);
                c.run(replayer);
                std::exit(0);
            },
            testing::ExitedWithCode(1), "")
            << c.what;
    }
    // The recorded calls themselves run through.
    EXPECT_EXIT(
        {
            JournalReplayer replayer("j.zbj", journal, true);
            menuCalls(replayer, 10);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Both numbers in the message count from 0, but not the same things: the three polls answered as
// up moved the call number to 3 and left the record number at 0.
TEST(JournalReplayTest, TheDifferenceIsNamedWithItsRecordAndCall) {
    JournalWriter writer;
    menuFrame(writer, 100);
    const Journal journal = decoded(writer);
    JournalReplayer replayer("j.zbj", journal, true);
    menuCalls(replayer, 3);
    // The line is read back from a child that ends on it.
    const ChildEnd end = runInChild([&replayer] {
        replayer.key(0x27);
        return 0;
    });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.said,
              "j.zbj: the run differs at record 0 (call 3): the journal has a tick, the run "
              "made a poll of key 0x27\n");
}

// A key the journal does not count (0x87: no game key) was down while
// recording; its polls are answered up in the replay and are not calls of the
// run: the difference after them is named at the same call as without them.
TEST(JournalReplayTest, AKeyTheJournalDoesNotCountIsUpAndNoCallOfTheRun) {
    constexpr int UNCOUNTED_KEY = 0x87;
    JournalWriter writer;
    writer.key(UNCOUNTED_KEY, KEY_DOWN_ANSWER);
    menuFrame(writer, 100);
    writer.key(UNCOUNTED_KEY, KEY_DOWN_ANSWER);
    const Journal journal = decoded(writer);
    JournalReplayer replayer("j.zbj", journal, true);
    for (const int key : {0x26, 0x28, 0x0D}) {
        EXPECT_EQ(replayer.key(UNCOUNTED_KEY), 0);
        EXPECT_EQ(replayer.key(key), 0);
    }
    const ChildEnd end = runInChild([&replayer] {
        replayer.key(UNCOUNTED_KEY);
        replayer.key(0x27);
        return 0;
    });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.said,
              "j.zbj: the run differs at record 0 (call 3): the journal has a tick, the run "
              "made a poll of key 0x27\n");
}

// Calls the journal predicts are checked together at each checkpoint.
TEST(JournalReplayTest, PredictedCallsInAnotherOrderAreCaughtAtTheCheckpoint) {
    JournalWriter writer;
    // Ten calls more than CHECKPOINT_CALLS, so the polls go past a checkpoint whatever its value.
    // Every answer is 0, so no single answer can show which key was polled.
    for (std::uint32_t i = 0; i < CHECKPOINT_CALLS + 10; ++i) {
        writer.key(i % 2 == 0 ? 0x25 : 0x27, 0);
    }
    const Journal journal = decoded(writer, {{}, tableDigest("table")});
    EXPECT_EXIT(
        {
            JournalReplayer replayer("j.zbj", journal, true);
            for (std::uint32_t i = 0; i < CHECKPOINT_CALLS + 10; ++i) {
                // The same two keys, swapped: the journal has 0x25 at the even calls, this run
                // 0x27. The child never gets to endOfRun, so status 1 has to come from the polls
                // themselves.
                replayer.key(i % 2 == 0 ? 0x27 : 0x25);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    // In the recorded order the same replay runs through to its end.
    JournalReplayer replayer("j.zbj", journal, true);
    for (std::uint32_t i = 0; i < CHECKPOINT_CALLS + 10; ++i) {
        replayer.key(i % 2 == 0 ? 0x25 : 0x27);
    }
    std::string table;
    replayer.tableRead(table);
    testing::internal::CaptureStdout();
    const int status = replayer.endOfRun(0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "j.zbj: as recorded, 0 games\n");
}

// The trailer holds one score, 300, and the digest of the table, and each case but the first
// departs from the journal in one thing. A difference found at the end comes back from endOfRun as
// status 1.
TEST(JournalReplayTest, OtherScoresATableOrAnEarlyEndDiffer) {
    JournalWriter writer;
    menuFrame(writer, 100);
    const Journal journal = decoded(writer, {{300}, tableDigest("table")});
    const struct {
        const char* what;
        int frames;
        int firstKey; // Up, as recorded, or Down first
        std::int32_t score;
        const char* finalTable;
        int status;
    } cases[] = {
        {"as recorded", 1, 0x26, 300, "table", 0},
        {"another score", 1, 0x26, 200, "table", 1},
        {"another table", 1, 0x26, 300, "tables", 1},
        {"the run ends early", 0, 0x26, 300, "table", 1},
        {"its calls in another order", 1, 0x28, 300, "table", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JournalReplayer replayer("j.zbj", journal, true);
        std::string table;
        replayer.tableRead(table);
        EXPECT_EQ(table, "table");
        for (int i = 0; i < c.frames; ++i) {
            replayer.key(c.firstKey);
            // With Down first, this polls Up. Both are answered as up, so the swap goes unnoticed
            // here and the tick still gives the recorded 100; it shows only at endOfRun.
            replayer.key(c.firstKey == 0x26 ? 0x28 : 0x26);
            replayer.key(0x0D);
            EXPECT_EQ(replayer.tick(), 100u);
            replayer.sleep(10);
        }
        replayer.gameEnded(c.score);
        replayer.tableWritten(c.finalTable);
        testing::internal::CaptureStdout();
        // With no frames, all five recorded calls are still to come. endOfRun then exits instead
        // of returning, so it has to run in a child.
        if (c.frames == 0) {
            EXPECT_EXIT(replayer.endOfRun(0), testing::ExitedWithCode(1), "");
        } else {
            EXPECT_EQ(replayer.endOfRun(0), c.status);
        }
        // The text is not looked at, but the capture must end: GoogleTest allows one at a time,
        // and the next case starts its own.
        testing::internal::GetCapturedStdout();
    }
}

// Three saves, as JournalRecorder writes them: the first one's write failed
// (noted after it with the bytes not written), the second's worked, and the
// third had no lock (a read that found nothing, with no call since that write).
TEST(JournalReplayTest, AWriteOfTheTableFailsInTheReplayWhereTheRunNotedItsFailure) {
    JournalWriter writer;
    writer.tableRead(journal::TableOutcome::Found, "table");
    writer.tableRead(journal::TableOutcome::Unreadable, "first");
    writer.sleep(500);
    writer.tableRead(journal::TableOutcome::Found, "table");
    writer.tableRead(journal::TableOutcome::Unreadable, "");
    const Journal journal = decoded(writer, {{}, tableDigest("")});
    const auto firstSave = [](JournalReplayer& r, const std::string& written) {
        std::string table;
        r.tableRead(table);
        EXPECT_EQ(r.tableRead(table), journal::TableOutcome::Found);
        r.tableWritten(written);
        return r.tableWriteFailed(written);
    };

    JournalReplayer replayer("j.zbj", journal, true);
    EXPECT_TRUE(firstSave(replayer, "first"));
    replayer.sleep(500);
    std::string table;
    EXPECT_EQ(replayer.tableRead(table), journal::TableOutcome::Found);
    replayer.tableWritten("second");
    EXPECT_FALSE(replayer.tableWriteFailed("second")) << "a read that failed is no failed write";
    EXPECT_EQ(replayer.tableRead(table), journal::TableOutcome::Unreadable);
    testing::internal::CaptureStdout();
    EXPECT_EQ(replayer.endOfRun(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "j.zbj: as recorded, 0 games\n");

    // A replay that tries to write another table there differs.
    JournalReplayer other("j.zbj", journal, true);
    const ChildEnd end = runInChild([&other, &firstSave] { return firstSave(other, "firsts"); });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.said, "j.zbj: the run differs at record 1 (call 0): the journal has a failed "
                        "write of another high-score table, the run made a write of this one\n");
}

// Follows one recording through its states on disk: an unfinished part file, a whole copy taken on
// the way, and the finished file under its own name.
TEST(JournalRecorderTest, TheRunIsInItsPartFileUntilClosedThenWholeUnderItsName) {
    TempDirectory folder("zorblax-journal");
    const std::string path = folder.file("run.zbj");
    {
        JournalRecorder recorder(path, "1.0.0");
        recorder.tableRead(journal::TableOutcome::Found, "before");
        for (std::uint32_t i = 0; i < 2000; ++i) {
            recorder.key(0x20, i % 50 < 25 ? KEY_DOWN_ANSWER : 0);
            recorder.tick(i * 17);
        }
        recorder.gameEnded(700);
        EXPECT_FALSE(exists(path));
        EXPECT_GT(readFileBytes(path + ".part").size(), 0u) << "written out as it goes";
        Journal partial;
        EXPECT_EQ(readJournal(readFileBytes(path + ".part"), partial), ReadStatus::Truncated);

        // The copy gets an ending of its own, so it reads as whole, with the score so far, while
        // the part file beside it is still truncated.
        ASSERT_TRUE(recorder.keepCopy(folder.file("kept.zbj")));
        Journal kept;
        ASSERT_EQ(readJournal(readFileBytes(folder.file("kept.zbj")), kept), ReadStatus::Ok);
        EXPECT_EQ(kept.trailer.scores, std::vector<std::int32_t>{700});
        EXPECT_EQ(kept.header.table, "before");
        // This comes after the copy, so only the finished journal carries the digest of "after".
        recorder.tableWritten("after");
        recorder.close();
    }
    EXPECT_FALSE(exists(path + ".part"));
    Journal whole;
    ASSERT_EQ(readJournal(readFileBytes(path), whole), ReadStatus::Ok);
    EXPECT_EQ(whole.header.programVersion, "1.0.0");
    EXPECT_EQ(whole.trailer.tableDigest, tableDigest("after"));
}

TEST(JournalRecorderTest, AJournalThatCannotBeWrittenIsSaidAndNoFileIsHarmed) {
    const struct {
        const char* what;
        void (*block)(const std::string& part, const std::string& precious);
    } cases[] = {
        {"a directory holds the name",
         [](const std::string& part, const std::string&) {
             ASSERT_EQ(::mkdir(part.c_str(), 0755), 0);
         }},
        {"a link to another file holds the name",
         [](const std::string& part, const std::string& precious) {
             // Writing through this link would change data.dat, which is why its bytes are
             // compared at the end.
             ASSERT_EQ(::symlink(precious.c_str(), part.c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory folder("zorblax-journal");
        const std::string old = folder.file("old.zbj");
        const std::string precious = folder.file("data.dat");
        std::ofstream(old, std::ios::binary) << "the last run";
        std::ofstream(precious, std::ios::binary) << "the table";
        c.block(old + ".part", precious);
        testing::internal::CaptureStdout();
        {
            JournalRecorder recorder(old, "1");
            recorder.tableRead(journal::TableOutcome::Found, "t");
            for (int i = 0; i < 1000; ++i) {
                recorder.tick(static_cast<std::uint32_t>(i * 20));
            }
            // The folder "missing" is never made, so this copy fails for a reason of its own,
            // apart from the blocked part file.
            EXPECT_FALSE(recorder.keepCopy(folder.file("missing/kept.zbj")));
            recorder.close();
        }
        // The run's journal is said once, however long it goes on; the copy that
        // failed too has a line of its own.
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
        EXPECT_NE(said.find("old.zbj.part: cannot write the journal ("), std::string::npos) << said;
        EXPECT_NE(said.find("missing/kept.zbj: cannot write the journal ("), std::string::npos)
            << said;
        // old.zbj holds an earlier run. A recorder that could not write its part file must not
        // replace or empty it on close.
        EXPECT_EQ(readFileBytes(old), "the last run");
        EXPECT_EQ(readFileBytes(precious), "the table");
    }
}

} // namespace

namespace {

// A replay its viewer stopped half-way is neither checked nor called a
// difference, and the calls of the process's end that follow find no journal.
TEST(JournalReplayTest, AReplayItsViewerStopsEndsWithItsOwnLineAndStatusZero) {
    JournalWriter writer;
    for (std::uint32_t frame = 0; frame < 4; ++frame) {
        menuFrame(writer, 100 + 17 * frame);
    }
    const Journal journal = decoded(writer, {{300}, tableDigest("table")});
    JournalReplayer replayer("j.zbj", journal, true);
    std::string table;
    replayer.tableRead(table);
    menuCalls(replayer, 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(replayer.stoppedByViewer(), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "j.zbj: stopped by its viewer before its end\n");
    EXPECT_EQ(journal::verdict().status, 0);
    // Destructors at exit may still poll: answered, with no word and no exit.
    menuCalls(replayer, 40);
    testing::internal::CaptureStdout();
    EXPECT_EQ(replayer.endOfRun(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
