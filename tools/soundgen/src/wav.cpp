/*
 * Converts between stereo buffers of doubles and 16-bit PCM WAV bytes. Writing streams a fixed
 * header and then interleaved left and right samples through the little-endian put helpers.
 * Reading loads the whole file into memory and walks its chunks with the matching get helpers
 * until the first data chunk, which must come after a format chunk. Both directions scale by the
 * same factor, so a round trip loses no more than rounding and clamping.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sg {

namespace {

constexpr int BITS_PER_SAMPLE = 16;
constexpr int BYTES_PER_SAMPLE = BITS_PER_SAMPLE / 8;
constexpr int STEREO = 2;
constexpr uint16_t FORMAT_PCM = 1;
// Used symmetrically, so 1.0 becomes 32767 and -1.0 becomes -32767; the writer never emits -32768.
constexpr double FULL_SCALE = 32767.0;
constexpr uint32_t FMT_CHUNK_SIZE = 16;
// "WAVE" plus the headers of the fmt and data chunks, counted in the RIFF size.
constexpr uint32_t RIFF_OVERHEAD = 4 + 8 + FMT_CHUNK_SIZE + 8;

// Splitting the value by shifts puts the low byte first whatever the byte order of the host, as
// RIFF requires.
void putU16(std::ofstream& out, uint16_t value) {
    char bytes[] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, sizeof bytes);
}

void putU32(std::ofstream& out, uint32_t value) {
    putU16(out, static_cast<uint16_t>(value & 0xFFFF));
    putU16(out, static_cast<uint16_t>(value >> 16));
}

// Clamping must come before the cast, since 1.5 would scale to 49150 and not fit in 16 bits. A
// sample of 0.5 scales to 16383.5 and lround takes it away from zero, to 16384.
int16_t toPcm(double sample) {
    return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * FULL_SCALE));
}

// Starts at the highest byte and shifts down to the lowest. The unsigned char cast stops bytes
// from 0x80 up being sign-extended over the rest of the value. The caller must ensure that four
// bytes exist at pos.
uint32_t getU32(const std::string& bytes, size_t pos) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    }
    return value;
}

uint16_t getU16(const std::string& bytes, size_t pos) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[pos]) |
                                 (static_cast<unsigned char>(bytes[pos + 1]) << 8));
}

} // namespace

void writeWav(const std::string& path, const StereoBuffer& audio, int sampleRate) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    // Four bytes a frame, so the data length is always even and needs no pad byte.
    uint32_t dataBytes = static_cast<uint32_t>(audio.frames() * STEREO * BYTES_PER_SAMPLE);
    out.write("RIFF", 4);
    putU32(out, RIFF_OVERHEAD + dataBytes);
    out.write("WAVEfmt ", 8);
    putU32(out, FMT_CHUNK_SIZE);
    putU16(out, FORMAT_PCM);
    putU16(out, STEREO);
    putU32(out, static_cast<uint32_t>(sampleRate));
    putU32(out, static_cast<uint32_t>(sampleRate * STEREO * BYTES_PER_SAMPLE));
    putU16(out, STEREO * BYTES_PER_SAMPLE);
    putU16(out, BITS_PER_SAMPLE);
    out.write("data", 4);
    putU32(out, dataBytes);
    for (size_t i = 0; i < audio.frames(); ++i) {
        putU16(out, static_cast<uint16_t>(toPcm(audio.left[i])));
        putU16(out, static_cast<uint16_t>(toPcm(audio.right[i])));
    }
    if (!out) {
        throw std::runtime_error("failed writing " + path);
    }
}

WavData readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t headerSize = 12;
    if (bytes.size() < headerSize || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(8, 4, "WAVE") != 0) {
        throw std::runtime_error(path + " is not a RIFF/WAVE file");
    }
    WavData result;
    bool haveFormat = false;
    size_t pos = headerSize;
    const size_t chunkHeader = 8;
    // The condition guarantees a whole chunk header, so body never exceeds the file size and the
    // subtraction below cannot wrap. Every pass moves on by at least eight bytes, which ends the
    // loop even on empty chunks.
    while (pos + chunkHeader <= bytes.size()) {
        std::string id = bytes.substr(pos, 4);
        size_t size = getU32(bytes, pos + 4);
        size_t body = pos + chunkHeader;
        // Streaming encoders may leave the data size unset; take what the file holds.
        size = std::min(size, bytes.size() - body);
        if (id == "fmt ") {
            if (size < FMT_CHUNK_SIZE) {
                throw std::runtime_error(path + " has a truncated format chunk");
            }
            // The bit depth sits 14 bytes into the chunk, which the size check above has shown to
            // be present.
            if (getU16(bytes, body) != FORMAT_PCM || getU16(bytes, body + 14) != BITS_PER_SAMPLE) {
                throw std::runtime_error(path + " is not 16-bit PCM");
            }
            result.channels = getU16(bytes, body + 2);
            result.sampleRate = static_cast<int>(getU32(bytes, body + 4));
            // Rejecting zero channels also keeps the frame size below from being zero when it is
            // used as a divisor.
            if (result.channels < 1 || result.channels > STEREO) {
                throw std::runtime_error(path + " has an unsupported channel count");
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                throw std::runtime_error(path + " has data before its format");
            }
            size_t frameBytes = static_cast<size_t>(result.channels) * BYTES_PER_SAMPLE;
            // Integer division drops a partial last frame: 10 bytes of stereo give 2 frames.
            size_t frames = size / frameBytes;
            result.audio.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                size_t at = body + i * frameBytes;
                double left = static_cast<int16_t>(getU16(bytes, at)) / FULL_SCALE;
                double right =
                    result.channels == STEREO
                        ? static_cast<int16_t>(getU16(bytes, at + BYTES_PER_SAMPLE)) / FULL_SCALE
                        : left;
                result.audio.left[i] = left;
                result.audio.right[i] = right;
            }
            return result;
        }
        // Chunks are padded to an even length.
        pos = body + size + (size & 1);
    }
    throw std::runtime_error(path + " has no data chunk");
}

} // namespace sg
