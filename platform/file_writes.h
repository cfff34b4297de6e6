// Writing files whole: the high-score table and the input journal both write
// through these. Any layer may include this.
#pragma once

#include <cstddef>
#include <string>

namespace fileWrites {

// Writes all `count` bytes, going on after an interrupted or short write.
// Returns false with errno set; a write that makes no progress is a full disk.
bool writeAll(int fd, const char* bytes, std::size_t count);

// Makes a rename in `directory` survive a power cut; the data is already on disk.
void syncDirectory(const std::string& directory);

} // namespace fileWrites
