// Watching a journal inside a run: the watched journal answers the services as
// a replay of it would, ends with watch::Ended, nests; the run's own journal
// keeps what was watched, so that the run replays without the watched file;
// and the pace of the replay being watched.
#include "platform/journal.h"
#include "platform/journal/journal_backend.h"
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_pace.h"
#include "platform/platform.h"
#include "platform/watch.h"
#include "tests/support/child_console.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using journalFormat::ReadStatus;

// The live machine of this test: keys down by the time, a clock that sleeps move on.
struct Machine {
    std::uint32_t now = 1000;
    int keysPolled = 0;
};
Machine machine;

std::uint16_t liveKey(int virtualKey) {
    ++machine.keysPolled;
    // Some keys down some of the time, the same ones in a run made again.
    const std::uint32_t phase = (machine.now / 16 + static_cast<std::uint32_t>(virtualKey)) % 7;
    return phase == 0 ? KEY_DOWN_BIT : 0;
}

std::uint32_t liveTick() {
    return machine.now;
}

void liveSleep(std::uint32_t milliseconds) {
    machine.now += milliseconds;
}

const journal::LiveServices LIVE{liveKey, liveTick, liveSleep};

journal::TableOutcome noTable(std::string& bytes) {
    bytes.clear();
    return journal::TableOutcome::Missing;
}

bool tableWritten(const std::string&) {
    return true;
}

std::string levelPath(const std::string& folder, int level) {
    return folder + "/level-" + std::to_string(level) + ".zbj";
}

// What the runs of this test saw, call by call, and apart from it what their
// viewers did (the watched run's own calls stay together).
std::string trace;
std::string viewerTrace;
// How many watches the runs of this test are inside now, and at most.
int depth = 0;
int deepest = 0;

void note(const std::string& line) {
    trace += line + "\n";
}

// Frames of this test's little game: two key polls, a tick, a sleep; Return
// down ends a game scored by the tick. While a watch runs, the viewer's Space
// is polled at every frame, as the game's frame hook does.
void frames(int count) {
    for (int i = 0; i < count; ++i) {
        if (watch::active()) {
            viewerTrace += std::to_string(journal::serveViewerKey(VK_SPACE, liveKey)) +
                           " at depth " + std::to_string(depth) + "\n";
        }
        const std::uint16_t left = journal::serveKey(VK_LEFT, LIVE);
        const std::uint16_t confirm = journal::serveKey(VK_RETURN, LIVE);
        const std::uint32_t now = journal::serveTick(LIVE);
        note("frame " + std::to_string(left) + " " + std::to_string(confirm) + " " +
             std::to_string(now));
        if ((confirm & KEY_DOWN_BIT) != 0) {
            journal::noteGameEnd(static_cast<std::int32_t>(now % 1000));
            journal::passTableWrite("table at " + std::to_string(now), tableWritten);
        }
        machine.now += 13;
        journal::serveSleep(now % 5 + 1, LIVE);
    }
}

void playLevel(const std::string& folder, int level);

// Watches the journal of the level below until it ends.
void watchLevelBelow(const std::string& folder, int level) {
    const std::string below = levelPath(folder, level - 1);
    note(std::string("found ") + (watch::fileFound(below) ? "yes" : "no"));
    const watch::Opening opening = watch::start(below);
    note("opening " + std::to_string(opening.ok) + " " + opening.problem + " " +
         std::to_string(opening.scores.size()));
    if (!opening.ok) {
        return;
    }
    deepest = std::max(deepest, ++depth);
    try {
        playLevel(folder, level - 1);
        frames(1); // the recorded run had ended: this is past its journal
        note("not ended");
    } catch (const watch::Ended& ended) {
        note("ended " + std::to_string(ended.differs) + " " + ended.why);
        watch::stop();
    }
    --depth;
}

// A run of the game of level `level`: it reads the table, plays, and from
// level 1 on watches the journal of the level below in between.
void playLevel(const std::string& folder, int level) {
    std::string table;
    journal::passTableRead(table, noTable);
    note("table " + table);
    frames(3);
    if (level > 0) {
        watchLevelBelow(folder, level);
    }
    frames(2);
}

// Records level `level`'s run into its journal, in a child: 0 when it went
// well; its trace goes to `tracePath`.
int recordLevel(const std::string& folder, int level, const std::string& tracePath) {
    return runInChild([&] {
               journal::startRecording(levelPath(folder, level), "test");
               playLevel(folder, level);
               const int status = journal::endOfRun(0);
               std::ofstream(tracePath, std::ios::binary) << trace;
               std::ofstream(tracePath + "-viewer", std::ios::binary) << viewerTrace;
               return status;
           })
        .status;
}

bool exists(const std::string& path) {
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0;
}

TEST(JournalWatchTest, ARunThatWatchedReplaysAsRecordedWithTheWatchedFileGone) {
    TempDirectory folder("zorblax-watch");
    const std::string dir = folder.path();
    ASSERT_EQ(recordLevel(dir, 0, dir + "/trace-0"), 0);
    ASSERT_EQ(recordLevel(dir, 1, dir + "/trace-1"), 0);
    const std::string watched = readFileBytes(dir + "/trace-0");
    const std::string watching = readFileBytes(dir + "/trace-1");
    ASSERT_FALSE(watched.empty());
    // The watched run's every answer, in the run that watched it.
    EXPECT_NE(watching.find(watched), std::string::npos) << watching;
    EXPECT_NE(watching.find("opening 1"), std::string::npos);
    EXPECT_NE(watching.find("ended 0 \n"), std::string::npos) << "used up, as recorded";
    const std::string viewer = readFileBytes(dir + "/trace-1-viewer");
    EXPECT_NE(viewer.find("at depth 1"), std::string::npos) << "the viewer's keys were polled";

    ASSERT_EQ(::unlink(levelPath(dir, 0).c_str()), 0);
    const ChildEnd replay = runInChild([&] {
        machine.now = 777777; // other live answers: only the journal's may be given
        if (journal::startReplay(levelPath(dir, 1), true) != 0) {
            return 10;
        }
        playLevel(dir, 1);
        std::ofstream(dir + "/trace-replayed", std::ios::binary) << trace;
        std::ofstream(dir + "/trace-replayed-viewer", std::ios::binary) << viewerTrace;
        return journal::endOfRun(0);
    });
    EXPECT_EQ(replay.status, 0) << replay.said;
    EXPECT_EQ(replay.said.rfind(levelPath(dir, 1) + ": as recorded, ", 0), 0u) << replay.said;
    EXPECT_EQ(readFileBytes(dir + "/trace-replayed"), watching);
    EXPECT_EQ(readFileBytes(dir + "/trace-replayed-viewer"), viewer)
        << "the viewer's keys as the run's journal has them";
}

std::string committed(const std::string& name) {
    return std::string(ZORBLAX_JOURNALS_DIR) + "/" + name;
}

const char* const COMMITTED[] = {"escape-at-once.zbj",  "first-format-game-to-the-top.zbj",
                                 "game-to-the-top.zbj", "third-format-game-to-the-top.zbj",
                                 "name-entry.zbj",      "row-clears.zbj",
                                 "four-row-clear.zbj",  "paused-game.zbj"};

// Calls that follow a journal's records, for a journal made by the game whose
// calls this test cannot make: each record's own call in its place, and a poll
// of Return for each predicted call (right in number, not always in kind, so
// the replay may differ at a checkpoint). Prints every answer.
void followRecords(const journalFormat::Journal& journal, std::size_t atMost) {
    using Type = journalFormat::Record::Type;
    std::size_t made = 0;
    const auto predicted = [&](std::uint32_t count) {
        for (std::uint32_t i = 0; i < count && made < atMost; ++i, ++made) {
            std::printf("k %u\n", journal::serveKey(VK_RETURN, LIVE));
        }
    };
    std::string header;
    std::printf("header %d %s\n", static_cast<int>(journal::passTableRead(header, noTable)),
                header.c_str());
    for (const journalFormat::Record& record : journal.records) {
        predicted(record.skip);
        if (made >= atMost) {
            return;
        }
        std::string table;
        switch (record.type) {
        case Type::Key:
            std::printf("key %u\n", journal::serveKey(record.key, LIVE));
            break;
        case Type::Tick:
            std::printf("tick %u\n", journal::serveTick(LIVE));
            break;
        case Type::TableRead:
            std::printf("table %d %s\n", static_cast<int>(journal::passTableRead(table, noTable)),
                        table.c_str());
            break;
        case Type::Checkpoint:
        case Type::File:
            break;
        }
        ++made;
    }
    predicted(journal.trailingCalls);
    std::printf("tick %u\n", journal::serveTick(LIVE)); // one past its end
}

journalFormat::Journal decodedFile(const std::string& path) {
    journalFormat::Journal journal;
    EXPECT_EQ(journalFormat::readJournal(readFileBytes(path), journal), ReadStatus::Ok) << path;
    return journal;
}

// A committed journal, watched, gives the answers --replay gives and ends where
// and as it does, its line as the watch's words; its games are the opening's.
TEST(JournalWatchTest, AWatchedJournalAnswersAsItsReplayAndEndsWhereItDoes) {
    for (const char* name : COMMITTED) {
        SCOPED_TRACE(name);
        const std::string path = committed(name);
        const journalFormat::Journal journal = decodedFile(path);
        const std::size_t atMost = 6000; // past the first checkpoint of those that have one
        const ChildEnd replayed = runInChild([&] {
            journal::startReplay(path, false);
            watch::setSpeed(watch::FASTEST_DOUBLINGS);
            followRecords(journal, atMost);
            std::printf("%s: ", path.c_str());
            return journal::endOfRun(0);
        });
        const ChildEnd watched = runInChild([&] {
            watch::setUnseen(true); // unseen: no waits
            const watch::Opening opening = watch::start(path);
            if (!opening.ok || opening.scores != journal.trailer.scores || !journal::replaying()) {
                return 10;
            }
            watch::setUnseen(true);
            try {
                followRecords(journal, atMost);
                std::printf("%s: ", path.c_str());
                journal::endOfRun(0);
            } catch (const watch::Ended& ended) {
                std::printf("%s: %s\n", path.c_str(), ended.why.c_str());
                watch::stop();
                return ended.differs ? 1 : 0;
            }
            return 20;
        });
        EXPECT_TRUE(replayed.exited);
        EXPECT_EQ(watched.status, replayed.status);
        EXPECT_EQ(watched.said, replayed.said);
        EXPECT_GT(std::count(watched.said.begin(), watched.said.end(), '\n'), 10) << watched.said;
    }
}
} // namespace
