// The recorder's files on a hostile machine: it writes only into a part file it
// made itself, whatever was left at that name; two copies never write one file;
// a run is on disk from its start and at least every second; and every journal
// that cannot be written has its line.
#include "platform/journal.h"
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_recorder.h"
#include "tests/support/child_console.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace journalFormat;

bool exists(const std::string& path) {
    struct stat found {};
    return ::lstat(path.c_str(), &found) == 0;
}

// A short run: the table read, then ticks that are not all predicted.
void record(JournalRecorder& recorder, int ticks) {
    recorder.tableRead(journal::TableOutcome::Found, "the table");
    for (int i = 0; i < ticks; ++i) {
        recorder.tick(static_cast<std::uint32_t>(i * 17 + (i % 5) * 3));
    }
    recorder.gameEnded(40);
}

TEST(JournalRecorderFilesTest, NothingFoundAtThePartFilesNameIsWrittenThrough) {
    // A FIFO opened for writing would wait for a reader for ever.
    alarm(60);
    const struct {
        const char* what;
        void (*put)(const std::string& part, const std::string& precious);
        const char* said; // "" when the run is recorded
    } cases[] = {
        {"a killed run's part file",
         [](const std::string& part, const std::string&) {
             std::ofstream(part, std::ios::binary) << "ZBJRNL cut short";
         },
         ""},
        {"a hard link to another file",
         [](const std::string& part, const std::string& precious) {
             ASSERT_EQ(::link(precious.c_str(), part.c_str()), 0);
         },
         ""},
        {"a FIFO",
         [](const std::string& part, const std::string&) {
             ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
         },
         "run.zbj.part: cannot write the journal (not a regular file); the game goes on\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory folder("zorblax-recorder");
        const std::string path = folder.file("run.zbj");
        const std::string precious = folder.file("data.dat");
        std::ofstream(precious, std::ios::binary) << "the player's table";
        c.put(path + journal::PART_SUFFIX, precious);
        testing::internal::CaptureStdout();
        {
            JournalRecorder recorder(path, "1");
            record(recorder, 2000);
        }
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(readFileBytes(precious), "the player's table");
        if (c.said[0] == '\0') {
            EXPECT_EQ(said, "");
            Journal whole;
            EXPECT_EQ(readJournal(readFileBytes(path), whole), ReadStatus::Ok);
            EXPECT_FALSE(exists(path + journal::PART_SUFFIX));
        } else {
            EXPECT_EQ(said, folder.file(c.said));
            EXPECT_FALSE(exists(path));
            EXPECT_TRUE(exists(path + journal::PART_SUFFIX)) << "left as it was found";
        }
    }
    alarm(0);
}

// Two copies of the game in one folder: the one that came first records, the
// other says so and records nothing, also once the first's file is a leftover.
TEST(JournalRecorderFilesTest, TwoCopiesNeverWriteOneFile) {
    TempDirectory folder("zorblax-recorder");
    const std::string path = folder.file("run.zbj");
    auto first = std::make_unique<JournalRecorder>(path, "1");
    record(*first, 500);
    testing::internal::CaptureStdout();
    {
        JournalRecorder second(path, "2");
        record(second, 3000);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              path + journal::PART_SUFFIX +
                  ": another copy of the game is recording there; this run is not recorded\n");
    first->close();
    Journal whole;
    ASSERT_EQ(readJournal(readFileBytes(path), whole), ReadStatus::Ok);
    EXPECT_EQ(whole.header.programVersion, "1");
}

TEST(JournalRecorderFilesTest, TheRunIsOnDiskFromItsStartAndAtLeastEverySecond) {
    TempDirectory folder("zorblax-recorder");
    const std::string part = folder.file("run.zbj") + journal::PART_SUFFIX;
    JournalRecorder recorder(folder.file("run.zbj"), "1");
    recorder.tableRead(journal::TableOutcome::Found, "the table");
    Journal journal;
    ASSERT_EQ(readJournal(readFileBytes(part), journal), ReadStatus::Truncated)
        << "the header is written at the first read of the table";
    EXPECT_EQ(journal.header.table, "the table");

    const std::size_t headerOnly = readFileBytes(part).size();
    // A few records, far fewer bytes than a piece: on disk once a second has
    // passed by the live clock (the journaled one may stand still).
    for (std::uint32_t i = 0; i < 5; ++i) {
        recorder.tick(i * 100 + (i % 2) * 7);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    recorder.tick(1000);
    EXPECT_GT(readFileBytes(part).size(), headerOnly);
}

// A full disk: every copy for an entry that fails is said, each time.
TEST(JournalRecorderFilesTest, EveryKeptCopyThatCannotBeWrittenHasItsLine) {
    TempDirectory folder("zorblax-recorder");
    const ChildEnd end = runInChild([&folder] {
        JournalRecorder recorder(folder.file("run.zbj"), "1");
        record(recorder, 100);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool keptFirst = recorder.keepCopy(folder.file("journal-1-a.zbj"));
        const bool keptSecond = recorder.keepCopy(folder.file("journal-2-b.zbj"));
        return keptFirst || keptSecond ? 1 : 0;
    });
    const std::string& said = end.said;
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0);
    for (const char* name : {"journal-1-a.zbj", "journal-2-b.zbj"}) {
        EXPECT_NE(said.find(folder.file(name) + ": cannot write the journal (File too large); "
                                                "the game goes on\n"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(exists(folder.file(name)));
    }
}

} // namespace
