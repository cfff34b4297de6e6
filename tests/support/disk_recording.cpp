/*
 * Works out frame counts from the file's size and decodes left samples after seeking straight to
 * the first wanted frame.
 */
#include "tests/support/disk_recording.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

int recordedFrames(const std::string& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    // The division drops a frame that is only partly written: 10 bytes count as 2 frames.
    return error ? 0 : static_cast<int>(bytes / RECORDED_BYTES_PER_FRAME);
}

std::vector<int> recordedLeft(const std::string& path, int from, int to) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from) * RECORDED_BYTES_PER_FRAME);
    std::vector<int> values;
    char frame[RECORDED_BYTES_PER_FRAME];
    for (int i = from; i < to && in.read(frame, RECORDED_BYTES_PER_FRAME); ++i) {
        const auto low = static_cast<std::uint8_t>(frame[0]);
        const auto high = static_cast<std::uint8_t>(frame[1]);
        // The 16-bit casts restore the sign: bytes 0xFE 0xFF give 0xFFFE, which is -2.
        values.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8))));
    }
    return values;
}
