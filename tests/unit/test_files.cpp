// Whole-file reads and replacements (platform/files): what a hostile folder
// puts in a file's place (a FIFO, a folder, a link, a hard link, a huge file)
// never hangs a read or gets written through, and a full disk leaves the old
// file whole.
#include "platform/files.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Entries of the folder but "." and "..".
int filesIn(const std::string& folder) {
    int count = 0;
    for (const auto& unused : std::filesystem::directory_iterator(folder)) {
        (void)unused;
        ++count;
    }
    return count;
}

// Nothing opens the FIFO for writing, so a read that opened it in the ordinary blocking way would
// wait for ever, and the test would hang instead of failing.
TEST(FilesTest, ReadsGiveTheBytesOrSayWhyAndNeverHang) {
    TempDirectory folder("zorblax-files");
    writeFile(folder.file("ten"), "0123456789");
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("ten", folder.file("link").c_str()), 0);
    // The limit is inclusive: the ten bytes pass readWhole with 10 and fail with 9 as EFBIG, while
    // readStart with 4 cuts them to "0123" and calls that a success.
    const struct {
        const char* name;
        std::size_t maxBytes;
        bool whole; // readWhole, else readStart
        bool read;
        int error;
        const char* bytes;
    } cases[] = {
        {"ten", 10, true, true, 0, "0123456789"},  {"ten", 9, true, false, EFBIG, ""},
        {"ten", 4, false, true, 0, "0123"},        {"ten", 100, false, true, 0, "0123456789"},
        {"link", 10, true, true, 0, "0123456789"}, // a read may follow a link
        {"fifo", 10, true, false, EINVAL, ""},     {"fifo", 10, false, false, EINVAL, ""},
        {"folder", 10, true, false, EISDIR, ""},   {"missing", 10, true, false, ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.whole ? " whole" : " start") + " up to " +
                     std::to_string(c.maxBytes));
        // Old contents must not survive a failed read: the failing cases expect an empty string
        // here.
        std::string bytes = "left over";
        // Cleared so that an error from an earlier case cannot pass for this one's reason.
        errno = 0;
        const bool read = c.whole ? files::readWhole(folder.file(c.name), c.maxBytes, bytes)
                                  : files::readStart(folder.file(c.name), c.maxBytes, bytes);
        EXPECT_EQ(read, c.read);
        if (!c.read) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(bytes, c.bytes);
    }
}

// Each case puts something else at the path first. The replacement must end as a regular file of
// its own, and the other file, reachable through the two kinds of link, must keep its bytes.
TEST(FilesTest, ReplaceWholePutsAFreshFileInPlaceOfWhatever) {
    TempDirectory folder("zorblax-files");
    const std::string path = folder.file("table");
    const std::string other = folder.file("other");
    const struct {
        const char* what;
        void (*put)(const std::string& path, const std::string& other);
    } cases[] = {
        {"nothing", [](const std::string&, const std::string&) {}},
        {"an old file",
         [](const std::string& path, const std::string&) { writeFile(path, "old"); }},
        {"a hard link to another file",
         [](const std::string& path, const std::string& other) {
             ASSERT_EQ(::link(other.c_str(), path.c_str()), 0);
         }},
        {"a link to another file",
         [](const std::string& path, const std::string& other) {
             ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
         }},
        {"a FIFO", [](const std::string& path,
                      const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the name itself, not what a link points to. It has to come first, since link,
        // symlink and mkfifo fail when the path is taken.
        std::filesystem::remove(path);
        writeFile(other, "precious");
        c.put(path, other);
        ASSERT_TRUE(files::replaceWhole(path, "new bytes"));
        struct stat found {};
        // lstat looks at the path itself; stat would follow a remaining link and report a regular
        // file.
        ASSERT_EQ(::lstat(path.c_str(), &found), 0);
        EXPECT_TRUE(S_ISREG(found.st_mode));
        // A count of 1 shows that the path no longer shares its file with the other name.
        EXPECT_EQ(found.st_nlink, 1u);
        EXPECT_EQ(found.st_mode & 0777, files::newFileMode());
        EXPECT_EQ(readFileBytes(path), "new bytes");
        EXPECT_EQ(readFileBytes(other), "precious");
        EXPECT_EQ(filesIn(folder.path()), 2) << "no temporary is left";
    }
}

// The old file stays whole whatever stops a replacement: a full disk (the
// process may write no more than a few bytes), a kill before the rename.
TEST(FilesTest, AReplacementThatCannotFinishLeavesTheOldFileWhole) {
    TempDirectory folder("zorblax-files");
    const std::string path = folder.file("table");
    writeFile(path, "old");
    // The size limit holds for a whole process, so a child takes it on and the test itself can
    // still write.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        // Four bytes fit and the rest of the 24 do not, so the failure comes after the writing has
        // begun.
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool replaced = files::replaceWhole(path, "far more than four bytes");
        // Status 0 needs both the refusal and its reason. _exit skips the exit handlers and
        // buffered output inherited from the test process.
        _exit(!replaced && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the full disk was said";
    EXPECT_EQ(readFileBytes(path), "old");
    EXPECT_EQ(filesIn(folder.path()), 1) << "no temporary is left";

    // The callback runs before the rename, and status 3 proves that it was reached. Temporaries
    // are not counted here, as a killed process cannot tidy up.
    EXPECT_EXIT(files::replaceWhole(path, "new", [] { _exit(3); }), testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFileBytes(path), "old");
}

// A bare name belongs to the current folder ".", and a file in the root keeps "/" instead of an
// empty string.
TEST(FilesTest, TheFolderOfAPath) {
    EXPECT_EQ(files::folderOf("data.dat"), ".");
    EXPECT_EQ(files::folderOf("/data.dat"), "/");
    EXPECT_EQ(files::folderOf("games/data.dat"), "games");
    EXPECT_EQ(files::folderOf("/home/p/games/data.dat"), "/home/p/games");
}

} // namespace
