// Scratch folders for tests that read or write files.
#pragma once

#include <string>
#include <vector>

// A fresh, empty directory under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDirectory {
  public:
    // The directory's name starts with the prefix, e.g. "zorblax-fonts".
    explicit TempDirectory(const std::string& prefix);
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return directory; }
    std::string file(const std::string& name) const;
    // Writes the bytes as the named file; returns its path.
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const;

  private:
    std::string directory;
};

// The whole file's bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);

// Makes a directory the working directory for as long as the object lives;
// the game reads and writes its files in the working directory.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::string previous;
};
