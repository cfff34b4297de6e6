/*
 * Ties a scratch directory and a change of working directory to object lifetimes, with helpers to
 * read and write whole files. When both are used together, declare the `WorkingDirectory` second,
 * so that it is undone before the folder is removed.
 */
#include "tests/support/temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempDirectory::TempDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // `mkdtemp` replaces the six X's in place, so on success `pattern` holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    }
    directory = pattern;
}

TempDirectory::~TempDirectory() {
    // With an error code given, a failed removal is ignored instead of throwing from the
    // destructor.
    std::error_code ignored;
    fs::remove_all(directory, ignored);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempDirectory::file(const std::string& name) const {
    return directory + "/" + name;
}

std::string TempDirectory::write(const std::string& name,
                                 const std::vector<unsigned char>& bytes) const {
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // `out` closes as the function returns, so the caller can read the file at once.
    return path;
}

WorkingDirectory::WorkingDirectory(const std::string& path)
    : previous(fs::current_path().string()) {
    fs::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
}
