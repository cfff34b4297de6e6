// Reading and replacing whole files: the one way the game reads and writes
// the files a player keeps (the high-score table, the journals, the controls
// file) and checks its data files at start-up. Any layer may include this.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace files {

// Every file the game makes gets these permissions, less the umask.
constexpr mode_t NEW_FILE_MODE = 0666;

// Reads the regular file at `path` whole into `bytes`. Opened without blocking
// (a FIFO or a device put in a file's place never hangs the game) and closed on
// exec; interrupted reads go on. Returns false with errno set: EFBIG when the
// file holds more than `maxBytes`, EISDIR for a folder, EINVAL for anything
// else that is not a regular file. `bytes` is then empty.
bool readWhole(const std::string& path, std::size_t maxBytes, std::string& bytes);

// Like readWhole, but a longer file is not an error: only its first `maxBytes`
// are read (the high-score table ignores what follows its entries).
bool readStart(const std::string& path, std::size_t maxBytes, std::string& bytes);

// Why readWhole or readStart failed with `error`, for the console: "not a
// regular file" for their EINVAL, the system's text for anything else.
std::string readFailureText(int error);

// Replaces the file at `path` with `bytes` in one rename: they go to a fresh
// file made in the same folder ("<path>.XXXXXX", never an existing name, so
// nothing left there is followed or reused), are flushed to disk, and only then
// take the name; the folder is synced. A link at `path` is replaced, never
// written through. Returns false with errno set, leaving the old file whole and
// no temporary behind. `beforeRename`, when given, runs just before the rename
// (tests kill the process there).
bool replaceWhole(const std::string& path, const std::string& bytes,
                  void (*beforeRename)() = nullptr);

// Makes a fresh file beside `path`, named "<path>.XXXXXX" (never an existing
// name), with the mode any new file gets, and opens it for writing, closed on
// exec. Returns its descriptor and sets `temporary` to its name, or returns -1
// with errno set.
int makeTemporary(const std::string& path, std::string& temporary);

// Writes all `count` bytes, going on after an interrupted or short write.
// Returns false with errno set; a write that makes no progress is a full disk.
bool writeAll(int fd, const char* bytes, std::size_t count);

// The folder `path` lies in: "." for a bare name, "/" for a file at the root.
std::string folderOf(const std::string& path);

// Makes a rename in `folder` survive a power cut; the data is already on disk.
void syncFolder(const std::string& folder);

// Where the player's own file `name` of this game lives (the controls, the
// settings): $XDG_CONFIG_HOME/zorblax/<name>, else ~/.config/zorblax/<name>;
// "" when neither variable holds an absolute path.
std::string configFilePath(const char* name);

// The mode NEW_FILE_MODE gives a new file under the process's umask.
mode_t newFileMode();

} // namespace files
