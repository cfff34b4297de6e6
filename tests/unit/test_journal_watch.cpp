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
#include <functional>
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

// Runs `body` in a child (runInChild); an exception out of it ends the child
// with status 99 rather than running the rest of the tests there.
ChildEnd inChild(const std::function<int()>& body) {
    return runInChild([&] {
        try {
            return body();
        } catch (const watch::Ended& ended) {
            std::printf("a watch's end escaped: %s\n", ended.why.c_str());
        } catch (...) {
            std::printf("an exception escaped\n");
        }
        return 99;
    });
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
    return inChild([&] {
               journal::startRecording(levelPath(folder, level), "test");
               playLevel(folder, level);
               const int status = journal::endOfRun(0);
               std::ofstream(tracePath, std::ios::binary) << trace;
               std::ofstream(tracePath + "-viewer", std::ios::binary) << viewerTrace;
               return status;
           })
        .status;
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
    const ChildEnd replay = inChild([&] {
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
                                 "four-row-clear.zbj",  "paused-game.zbj",
                                 "watched-game.zbj"};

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
        const ChildEnd replayed = inChild([&] {
            journal::startReplay(path, false);
            watch::setSpeed(watch::FASTEST_DOUBLINGS);
            followRecords(journal, atMost);
            std::printf("%s: ", path.c_str());
            return journal::endOfRun(0);
        });
        const ChildEnd watched = inChild([&] {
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

// Files that cannot be watched, each as the opening says it.
struct Unwatchable {
    const char* name;
    void (*make)(const std::string& path);
    const char* problem;
};

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const Unwatchable UNWATCHABLE[] = {
    {"missing", [](const std::string&) {}, "is missing"},
    {"folder", [](const std::string& path) { ::mkdir(path.c_str(), 0700); }, "is not a file"},
    // A FIFO opened to be read would wait for a writer for ever.
    {"fifo", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }, "is not a file"},
    {"empty", [](const std::string& path) { writeBytes(path, ""); }, "is empty"},
    {"picture", [](const std::string& path) { writeBytes(path, "\xff\xd8\xff\xe0 JFIF"); },
     "is not a Zorblax journal"},
    {"cut short",
     [](const std::string& path) {
         const std::string whole = readFileBytes(committed("escape-at-once.zbj"));
         writeBytes(path, whole.substr(0, whole.size() - 3));
     },
     "is truncated"},
    {"newer",
     [](const std::string& path) {
         std::string bytes = readFileBytes(committed("escape-at-once.zbj"));
         bytes[journalFormat::MAGIC_BYTES] = 0x7f;
         writeBytes(path, bytes);
     },
     "is written by a newer version of the game"},
    {"huge",
     [](const std::string& path) {
         // Sparse: a byte more than any journal may be, costing no disk.
         writeBytes(path, "");
         EXPECT_EQ(::truncate(path.c_str(), journalFormat::MAX_JOURNAL_BYTES + 1), 0);
     },
     "is too big"},
};

// Tries to watch each unwatchable file; prints what each opening said.
int tryUnwatchable(const std::string& dir) {
    std::string table;
    journal::passTableRead(table, noTable);
    for (const Unwatchable& file : UNWATCHABLE) {
        const std::string path = dir + "/" + file.name;
        const bool found = watch::fileFound(path);
        const watch::Opening opening = watch::start(path);
        std::printf("%s: %s %d %d %s\n", file.name, found ? "found" : "none", opening.ok,
                    watch::active(), opening.problem.c_str());
    }
    return 0;
}

TEST(JournalWatchTest, AFileThatCannotBeWatchedSaysWhyAndChangesNothingAndReplaysSo) {
    alarm(60);
    TempDirectory folder("zorblax-unwatchable");
    const std::string dir = folder.path();
    for (const Unwatchable& file : UNWATCHABLE) {
        file.make(dir + "/" + file.name);
    }
    std::string expected;
    for (const Unwatchable& file : UNWATCHABLE) {
        expected += std::string(file.name) + ": " +
                    (std::string(file.name) == "missing" ? "none" : "found") + " 0 0 " +
                    file.problem + "\n";
    }
    const ChildEnd live = inChild([&] { return tryUnwatchable(dir); });
    EXPECT_EQ(live.said, expected);
    const std::string run = dir + "/run.zbj";
    const ChildEnd recorded = inChild([&] {
        journal::startRecording(run, "test");
        tryUnwatchable(dir);
        return journal::endOfRun(0);
    });
    EXPECT_EQ(recorded.said, expected);
    for (const Unwatchable& file : UNWATCHABLE) {
        const std::string path = dir + "/" + file.name;
        ::unlink(path.c_str());
        ::rmdir(path.c_str());
    }
    const ChildEnd replayed = inChild([&] {
        journal::sendVerdictsTo(nullptr);
        journal::startReplay(run, true);
        tryUnwatchable(dir);
        return journal::endOfRun(0);
    });
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.said, expected) << "as the recorded run found them, with none of them there";
    alarm(0);
}

// What the journal says of the run, as one line.
std::string runFlags() {
    return std::string(journal::recording() ? "recording" : "-") + " " +
           (journal::replaying() ? "replaying" : "-") + " " +
           (journal::verifying() ? "verifying" : "-") + " " + (watch::active() ? "watching" : "-") +
           (journal::recordsTheRun() ? " (its own recorded)" : "");
}

bool touchedAFile = false;

journal::TableOutcome readTouching(std::string& bytes) {
    touchedAFile = true;
    bytes = "the player's table";
    return journal::TableOutcome::Found;
}

bool writeTouching(const std::string&) {
    touchedAFile = true;
    return true;
}

// A run that watches level 0 part of the way and ends there, the window's
// close button say: what the journal said of the run and its files at each step.
int watchAndEndInTheMiddle(const std::string& dir) {
    std::printf("before: %s\n", runFlags().c_str());
    std::string table;
    journal::passTableRead(table, noTable);
    frames(2);
    if (!watch::start(levelPath(dir, 0)).ok) {
        return 10;
    }
    std::printf("watching: %s\n", runFlags().c_str());
    journal::passTableRead(table, readTouching);
    frames(2);
    journal::passTableWrite("a watched table", writeTouching);
    const std::string copy = dir + "/copy.zbj";
    std::printf("kept a copy: %d %d, touched a file: %d\n", journal::keepCopy(copy),
                ::access(copy.c_str(), F_OK) == 0, touchedAFile);
    const int status = journal::endOfRun(0);
    std::printf("after: %s\n", runFlags().c_str());
    return status;
}

TEST(JournalWatchTest, AWatchedRunIsAReplayThatTouchesNoFileAndTheRunsEndEndsIt) {
    TempDirectory folder("zorblax-watch-flags");
    const std::string dir = folder.path();
    ASSERT_EQ(recordLevel(dir, 0, dir + "/trace-0"), 0);
    const std::string run = dir + "/run.zbj";
    const ChildEnd recorded = inChild([&] {
        journal::startRecording(run, "test");
        return watchAndEndInTheMiddle(dir);
    });
    EXPECT_EQ(recorded.status, 0);
    EXPECT_EQ(recorded.said, "before: recording - - - (its own recorded)\n"
                             "watching: - replaying - watching (its own recorded)\n"
                             "kept a copy: 0 0, touched a file: 0\n"
                             "after: recording - - - (its own recorded)\n");
    journalFormat::Journal journal;
    ASSERT_EQ(journalFormat::readJournal(readFileBytes(run), journal), ReadStatus::Ok)
        << "closed whole though a watch ran";
    EXPECT_EQ(journal.trailer.scores.size(), 0u) << "the watched games are not the run's";

    ASSERT_EQ(::unlink(levelPath(dir, 0).c_str()), 0);
    const ChildEnd replayed = inChild([&] {
        journal::startReplay(run, true);
        return watchAndEndInTheMiddle(dir);
    });
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.said, "before: - replaying verifying -\n"
                             "watching: - replaying verifying watching\n"
                             "kept a copy: 0 0, touched a file: 0\n" +
                                 run +
                                 ": as recorded, 0 games\n"
                                 "after: - replaying verifying -\n");
}

// Level 0's run watched, but another way after two frames: a read of the
// table where its third frame came.
int watchAnotherWay(const std::string& dir) {
    std::string table;
    journal::passTableRead(table, noTable);
    frames(1);
    if (!watch::start(levelPath(dir, 0)).ok) {
        return 10;
    }
    journal::passTableRead(table, noTable);
    frames(2);
    try {
        journal::passTableRead(table, noTable);
        std::printf("no difference\n");
    } catch (const watch::Ended& ended) {
        std::printf("%d %s\n", ended.differs, ended.why.c_str());
        // Calls made before stop() find the watch ended too.
        try {
            journal::serveTick(LIVE);
            std::printf("no end again\n");
        } catch (const watch::Ended& again) {
            std::printf("again: %d\n", again.differs);
        }
        watch::stop();
    }
    std::printf("%s\n", runFlags().c_str());
    frames(3); // the run's own again
    std::printf("%s", trace.c_str());
    return journal::endOfRun(0);
}

TEST(JournalWatchTest, ADifferenceEndsTheWatchAndTheRunGoesOnAsItsOwn) {
    TempDirectory folder("zorblax-watch-differs");
    const std::string dir = folder.path();
    ASSERT_EQ(recordLevel(dir, 0, dir + "/trace-0"), 0);
    const std::string run = dir + "/run.zbj";
    const ChildEnd recorded = inChild([&] {
        journal::startRecording(run, "test");
        return watchAnotherWay(dir);
    });
    EXPECT_EQ(recorded.status, 0);
    EXPECT_EQ(recorded.said.rfind("1 the run differs at record ", 0), 0u) << recorded.said;
    EXPECT_NE(recorded.said.find(", the run made a read of the high-score table\nagain: "
                                 "1\nrecording - - - (its own recorded)\n"),
              std::string::npos)
        << recorded.said;
    // The run's frames after the watch are live, and in its journal.
    ASSERT_EQ(::unlink(levelPath(dir, 0).c_str()), 0);
    const ChildEnd replayed = inChild([&] {
        machine.now = 5000000;
        journal::sendVerdictsTo(nullptr);
        journal::startReplay(run, true);
        return watchAnotherWay(dir);
    });
    EXPECT_EQ(replayed.status, 0) << replayed.said;
    const std::string flagsRecorded = "recording - - - (its own recorded)";
    std::string expected = recorded.said;
    expected.replace(expected.find(flagsRecorded), flagsRecorded.size(), "- replaying verifying -");
    EXPECT_EQ(replayed.said, expected);
}

// A watched run that watched in turn: the inner watch is answered from the
// outer journal, the watched file long gone; the viewer of the inner one is
// the outer run's. Five levels deep, the innermost is refused.
TEST(JournalWatchTest, WatchesNestToTheirDepth) {
    TempDirectory folder("zorblax-watch-nested");
    const std::string dir = folder.path();
    ASSERT_EQ(recordLevel(dir, 0, dir + "/trace-0"), 0);
    ASSERT_EQ(recordLevel(dir, 1, dir + "/trace-1"), 0);
    ASSERT_EQ(::unlink(levelPath(dir, 0).c_str()), 0);
    ASSERT_EQ(recordLevel(dir, 2, dir + "/trace-2"), 0);
    const std::string twoDeep = readFileBytes(dir + "/trace-2");
    EXPECT_NE(twoDeep.find(readFileBytes(dir + "/trace-1")), std::string::npos) << twoDeep;
    EXPECT_NE(twoDeep.find(readFileBytes(dir + "/trace-0")), std::string::npos)
        << "level 0 watched inside level 1, from its journal";
    const std::string viewers = readFileBytes(dir + "/trace-2-viewer");
    const std::string level1Viewer = readFileBytes(dir + "/trace-1-viewer");
    std::string asSeenInside;
    for (std::size_t line = 0; line < level1Viewer.size();) {
        const std::size_t end = level1Viewer.find('\n', line);
        asSeenInside += level1Viewer.substr(line, end - line - 1) + "2\n";
        line = end + 1;
    }
    EXPECT_NE(viewers.find(asSeenInside), std::string::npos)
        << "level 1's viewer, as its journal has it, for level 0 inside level 2";
    EXPECT_NE(viewers.find("at depth 1"), std::string::npos);

    // Recorded deeper and deeper, each level watching the one below; then
    // one more level watches them all.
    ASSERT_EQ(recordLevel(dir, 3, dir + "/trace-3"), 0);
    ASSERT_EQ(recordLevel(dir, 4, dir + "/trace-4"), 0);
    const ChildEnd tooDeep = inChild([&] {
        watch::setUnseen(true);
        watchLevelBelow(dir, 5);
        std::printf("%s%d %d\n", trace.c_str(), deepest, watch::active());
        return 0;
    });
    EXPECT_NE(tooDeep.said.find("opening 0 is watched inside too many others 0\n"),
              std::string::npos)
        << tooDeep.said;
    EXPECT_EQ(tooDeep.said.substr(tooDeep.said.size() - 4),
              std::to_string(watch::MAX_DEPTH) + " 0\n");
    EXPECT_NE(tooDeep.said.find("ended 1 the run differs"), std::string::npos)
        << "level 1 went another way without its watch";
}

// A menu's demo: the same journal watched again and again, kept once in the
// run's journal, and watched again from it when the run is replayed.
int watchTwice(const std::string& dir) {
    std::string table;
    journal::passTableRead(table, noTable);
    for (int time = 0; time < 3; ++time) {
        watch::setUnseen(true);
        frames(1);
        watchLevelBelow(dir, 1);
    }
    std::printf("%s", trace.c_str());
    return journal::endOfRun(0);
}

TEST(JournalWatchTest, AJournalWatchedAgainIsKeptOnce) {
    TempDirectory folder("zorblax-watch-again");
    const std::string dir = folder.path();
    ASSERT_EQ(recordLevel(dir, 0, dir + "/trace-0"), 0);
    const std::string watchedBytes = readFileBytes(levelPath(dir, 0));
    const std::string run = dir + "/run.zbj";
    const ChildEnd recorded = inChild([&] {
        journal::startRecording(run, "test");
        return watchTwice(dir);
    });
    EXPECT_EQ(recorded.status, 0);
    const std::string watched = readFileBytes(dir + "/trace-0");
    std::size_t seen = 0;
    for (std::size_t at = recorded.said.find(watched); at != std::string::npos;
         at = recorded.said.find(watched, at + 1)) {
        ++seen;
    }
    EXPECT_EQ(seen, 3u) << recorded.said;
    const std::string runBytes = readFileBytes(run);
    const std::size_t first = runBytes.find(watchedBytes);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(runBytes.find(watchedBytes, first + 1), std::string::npos) << "kept once";

    ASSERT_EQ(::unlink(levelPath(dir, 0).c_str()), 0);
    const ChildEnd replayed = inChild([&] {
        journal::sendVerdictsTo(nullptr);
        journal::startReplay(run, true);
        return watchTwice(dir);
    });
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.said, recorded.said);
}

// The pace, by a fake live clock that only sleeps move on.
struct PaceClock {
    std::uint32_t now = 50000;
    std::uint32_t longestSleep = 0;
};
PaceClock paceClock;

const journal::LiveServices PACE_CLOCK{liveKey, [] { return paceClock.now; },
                                       [](std::uint32_t ms) {
                                           paceClock.longestSleep =
                                               std::max(paceClock.longestSleep, ms);
                                           paceClock.now += ms;
                                       }};

// When, by the live clock counted from the first, each recorded tick is given.
std::vector<std::uint32_t> givenAt(const std::vector<std::uint32_t>& ticks) {
    std::vector<std::uint32_t> times;
    const std::uint32_t start = paceClock.now;
    for (const std::uint32_t tick : ticks) {
        journal::keepPace(tick, PACE_CLOCK);
        times.push_back(paceClock.now - start);
    }
    return times;
}

class JournalPaceTest : public testing::Test {
  protected:
    void TearDown() override {
        journal::replayPace().setDoublings(0);
        journal::replayPace().setUnseen(false);
    }
};

TEST_F(JournalPaceTest, EachTickIsGivenWhenDueAtTheSpeedInShortWaits) {
    const std::vector<std::uint32_t> ticks = {7000, 7016, 7033, 7400, 8600};
    const struct {
        int doublings;
        std::vector<std::uint32_t> times;
    } cases[] = {
        {-1, {0, 32, 66, 800, 3200}},
        {0, {0, 16, 33, 400, 1600}},
        {2, {0, 4, 8, 100, 400}},
        {watch::FASTEST_DOUBLINGS, {0, 1, 2, 25, 100}},
        {watch::FASTEST_DOUBLINGS + 3, {0, 1, 2, 25, 100}}, // held to the fastest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doublings);
        paceClock.longestSleep = 0;
        journal::replayPace().setDoublings(c.doublings);
        EXPECT_EQ(givenAt(ticks), c.times);
        EXPECT_LE(paceClock.longestSleep, journal::ReplayPace::LONGEST_WAIT_MS);
    }
}

TEST_F(JournalPaceTest, ANewSpeedAPauseOrAnotherClockIsCountedFromNotWaitedFor) {
    journal::ReplayPace& pace = journal::replayPace();
    pace.setDoublings(0);
    EXPECT_EQ(givenAt({1000, 1100}), (std::vector<std::uint32_t>{0, 100}));
    // Paused for five seconds, the viewer goes on: the next frame is due a
    // frame after the pause, not at once, with or without the time caught up.
    paceClock.now += 5000;
    pace.reanchor(); // watch::resumePace
    EXPECT_EQ(givenAt({1200, 1216}), (std::vector<std::uint32_t>{0, 16}));
    // Without resumePace, a pause is caught up at once; beyond a second of it, given up.
    paceClock.now += 300;
    EXPECT_EQ(givenAt({1232, 1248}), (std::vector<std::uint32_t>{0, 0}));
    paceClock.now += 5000;
    EXPECT_EQ(givenAt({1264, 1280}), (std::vector<std::uint32_t>{0, 16}));
    // Twice as fast from the next tick on.
    pace.setDoublings(1);
    EXPECT_EQ(givenAt({1300, 1400, 1500}), (std::vector<std::uint32_t>{0, 50, 100}));
    // A clock that goes back, or jumps an hour ahead, is counted from.
    pace.setDoublings(0);
    EXPECT_EQ(givenAt({1500, 1600, 900, 916, 3600916, 3600932}),
              (std::vector<std::uint32_t>{0, 100, 100, 116, 116, 132}));
}

TEST_F(JournalPaceTest, UnseenTicksComeAtOnceAndOnlyTheFramesOnTimeAreShown) {
    journal::ReplayPace pace;
    // While a watch runs and it is unseen: no wait, no frame.
    pace.setUnseen(true);
    pace.reading(0, 0, true);
    pace.reading(10000, 0, true);
    EXPECT_EQ(pace.restAt(0), 0u);
    EXPECT_FALSE(pace.showsFrame(true));
    EXPECT_TRUE(pace.showsFrame(false)) << "unseen means nothing without a watch";
    pace.setUnseen(false);
    pace.reading(20000, 0, false);
    pace.reading(20100, 0, false);
    EXPECT_EQ(pace.restAt(0), 100u) << "counted from the first tick seen";
    EXPECT_TRUE(pace.showsFrame(true));

    const struct {
        int doublings;
        std::uint32_t late; // ms after the tick was due
        bool shown;
    } cases[] = {
        {0, 500, true}, // at the recorded pace every frame is drawn, as --replay always did
        {-1, 900, true},
        {1, 16, true},
        {1, 17, false},
        {watch::FASTEST_DOUBLINGS, 200, false},
        // Too far behind to catch up: counted from, and shown.
        {watch::FASTEST_DOUBLINGS, journal::ReplayPace::LONGEST_LATE_MS + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.doublings) + " " + std::to_string(c.late));
        journal::ReplayPace timed;
        timed.setDoublings(c.doublings);
        timed.reading(1000, 0, false);
        const std::uint32_t due = c.doublings >= 0 ? 1600u >> c.doublings : 1600u << -c.doublings;
        timed.reading(2600, due + c.late, false);
        EXPECT_EQ(timed.restAt(due + c.late), 0u);
        EXPECT_EQ(timed.showsFrame(true), c.shown);
        EXPECT_EQ(timed.showsFrame(false), c.shown) << "the run's own replay is paced alike";
    }
}
} // namespace
