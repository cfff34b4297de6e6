/*
 * Turns a TGA file into an Image whose pixels run R, G, B (, A). readTga loads the whole file and
 * passes its bytes to decodeTga, which checks the header, steps over the ID field and picks a
 * decoder by image type first and depth second. The chosen decoder draws from a ByteCursor placed
 * at the first pixel byte and asks whether bytes are there before it takes them. A failed decode
 * is just a null image; readTga adds the console line for it, and loadTga prints what readTga
 * kept.
 */
#include "assets/tga_reader.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Cut short, overrunning, or of a kind this reader does not decode.
constexpr const char* UNREADABLE_REASON = "not a TGA picture this game can read";

// The offsets below count from the first byte of the file; the ID field, when there is one,
// follows these 18 bytes.
constexpr std::size_t HEADER_BYTES = 18;
constexpr std::size_t ID_LENGTH_OFFSET = 0;
constexpr std::size_t IMAGE_TYPE_OFFSET = 2;
constexpr std::size_t WIDTH_OFFSET = 12;
constexpr std::size_t HEIGHT_OFFSET = 14;
constexpr std::size_t DEPTH_OFFSET = 16;

constexpr int RUN_LENGTH_IMAGE_TYPE = 10;
constexpr int BITS_PER_BYTE = 8;
constexpr int DEPTH_16 = 16;
constexpr int DEPTH_24 = 24;
constexpr int DEPTH_32 = 32;

// A packet's header byte holds the run flag in its top bit and the pixel count less one in the
// rest: 0x82 is a run of 3 pixels, 0x02 is 3 separate pixels.
constexpr unsigned RUN_PACKET_FLAG = 0x80;
constexpr unsigned PACKET_COUNT_MASK = 0x7F;
constexpr std::size_t MAX_PACKET_PIXELS = 128;

// File pixels are B, G, R (, A); the picture wants R, G, B (, A).
constexpr int FILE_BLUE = 0;
constexpr int FILE_GREEN = 1;
constexpr int FILE_RED = 2;
constexpr int FILE_ALPHA = 3;

// A 16-bit pixel keeps blue in bits 0 to 4, green in 5 to 9 and red in 10 to 14; the top bit is
// dropped.
constexpr int WORD_RED_SHIFT = 10;
constexpr int WORD_GREEN_SHIFT = 5;
constexpr unsigned WORD_CHANNEL_MASK = 0x1F;
constexpr int CHANNEL_WIDEN_SHIFT = 3; // 5-bit channel to the top of a byte
constexpr std::size_t WORD_BYTES = 2;

constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;

// Grows the buffer a chunk at a time until a read comes back short, then trims it. A file of 70000
// bytes takes reads of 65536 and 4464; one of exactly 65536 needs a second read that gets 0.
std::vector<unsigned char> readWholeFile(std::FILE* file) {
    std::vector<unsigned char> bytes;
    std::size_t used = 0;
    for (;;) {
        bytes.resize(used + READ_CHUNK_BYTES);
        const std::size_t got = std::fread(bytes.data() + used, 1, READ_CHUNK_BYTES, file);
        used += got;
        if (got < READ_CHUNK_BYTES) {
            break;
        }
    }
    bytes.resize(used);
    return bytes;
}

// Reads forward through the file's bytes; every read says whether the bytes were there,
// so a short file can never be read past its end.
class ByteCursor {
  public:
    // `start` must lie within the `size` bytes.
    ByteCursor(const unsigned char* bytes, std::size_t size, std::size_t start)
        : data(bytes), size(size), position(start) {}

    std::size_t remaining() const { return size - position; }
    // Compares with what is left instead of adding to the position, so a huge count cannot wrap
    // round and pass.
    bool has(std::size_t count) const { return count <= remaining(); }
    // Checks nothing itself: call has() with the same count first. The pointer returned looks into
    // the caller's bytes and lives only as long as they do.
    const unsigned char* take(std::size_t count) {
        const unsigned char* bytes = data + position;
        position += count;
        return bytes;
    }

  private:
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
};

// The low byte comes first: 0x40, 0x01 gives 0x0140, which is 320.
unsigned readLittleEndian16(const unsigned char* bytes) {
    return static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8;
}

// The two pixels must not overlap: out[0] is written before the file's blue, also at index 0, is
// read.
void storeSwapped(const unsigned char* filePixel, int bytesPerPixel, unsigned char* out) {
    out[0] = filePixel[FILE_RED];
    out[1] = filePixel[FILE_GREEN];
    out[2] = filePixel[FILE_BLUE];
    if (bytesPerPixel == Image::RGBA_BYTES) {
        out[3] = filePixel[FILE_ALPHA];
    }
}

std::unique_ptr<Image> makeImage(int bytesPerPixel, int width, int height) {
    auto image = std::make_unique<Image>();
    image->bytesPerPixel = bytesPerPixel;
    image->width = width;
    image->height = height;
    // Each factor is widened before multiplying, since sides of up to 65535 would overflow an int.
    image->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                         static_cast<std::size_t>(bytesPerPixel));
    return image;
}

std::unique_ptr<Image> decodeRunLength(ByteCursor& cursor, int depth, int width, int height) {
    if (depth != DEPTH_24 && depth != DEPTH_32) {
        return nullptr;
    }
    const int bytesPerPixel = depth / BITS_PER_BYTE;
    const std::size_t pixelCount =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Each packet costs at least a header and one pixel and yields at most 128 pixels:
    // refuse before allocating if the file is too short to fill the picture.
    const std::size_t smallestPacket = 1 + static_cast<std::size_t>(bytesPerPixel);
    // A 64 x 64 picture at 24 bits has 4096 pixels, so it needs at least 32 packets of 4 bytes.
    // With 128 bytes left, 128 / 4 * 128 is 4096 and it passes; with 127 the division gives 31,
    // only 3968 pixels, and it is refused.
    if (pixelCount > cursor.remaining() / smallestPacket * MAX_PACKET_PIXELS) {
        return nullptr;
    }
    auto image = makeImage(bytesPerPixel, width, height);
    unsigned char* out = image->pixels.data();
    std::size_t produced = 0;
    // A picture with a zero side skips the loop and comes back as an empty image, not as a
    // failure.
    while (produced < pixelCount) {
        if (!cursor.has(1)) {
            return nullptr;
        }
        const unsigned header = *cursor.take(1);
        const std::size_t count = (header & PACKET_COUNT_MASK) + 1;
        // Tested before anything is written, so out stays inside the pixels. Only the picture's
        // end counts: a packet may run on from one row into the next.
        if (count > pixelCount - produced) {
            return nullptr; // a packet running past the picture's end
        }
        const bool isRun = (header & RUN_PACKET_FLAG) != 0;
        // A run stores its one pixel once, however long it is: at 24 bits, header 0x82 is followed
        // by 3 bytes and 0x02 by 9.
        const std::size_t packetBytes =
            (isRun ? 1 : count) * static_cast<std::size_t>(bytesPerPixel);
        if (!cursor.has(packetBytes)) {
            return nullptr;
        }
        const unsigned char* filePixel = cursor.take(packetBytes);
        for (std::size_t i = 0; i < count; ++i) {
            storeSwapped(filePixel, bytesPerPixel, out);
            out += bytesPerPixel;
            // In a run filePixel stays put, so the same pixel is stored count times.
            if (!isRun) {
                filePixel += bytesPerPixel;
            }
        }
        produced += count;
    }
    return image;
}

// The depth must be 24 or 32, as decodeTga makes sure. File and picture pixels are then the same
// size, so one index walks both.
std::unique_ptr<Image> decodeTrueColour(ByteCursor& cursor, int depth, int width, int height) {
    const int bytesPerPixel = depth / BITS_PER_BYTE;
    const std::size_t byteCount = static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height) *
                                  static_cast<std::size_t>(bytesPerPixel);
    // One check covers the whole block, so the loop needs none; bytes after the block are ignored.
    if (!cursor.has(byteCount)) {
        return nullptr;
    }
    auto image = makeImage(bytesPerPixel, width, height);
    const unsigned char* filePixel = cursor.take(byteCount);
    unsigned char* out = image->pixels.data();
    for (std::size_t i = 0; i < byteCount; i += static_cast<std::size_t>(bytesPerPixel)) {
        storeSwapped(filePixel + i, bytesPerPixel, out + i);
    }
    return image;
}

// Each 2-byte word becomes 3 bytes, so input and output advance by different steps.
std::unique_ptr<Image> decodeWords(ByteCursor& cursor, int width, int height) {
    const std::size_t pixelCount =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!cursor.has(pixelCount * WORD_BYTES)) {
        return nullptr;
    }
    auto image = makeImage(Image::RGB_BYTES, width, height);
    const unsigned char* word = cursor.take(pixelCount * WORD_BYTES);
    unsigned char* out = image->pixels.data();
    for (std::size_t i = 0; i < pixelCount; ++i, word += WORD_BYTES, out += Image::RGB_BYTES) {
        const unsigned w = readLittleEndian16(word);
        // The low three bits of each byte stay zero, so a full channel of 31 becomes 248, not 255.
        out[0] = static_cast<unsigned char>(((w >> WORD_RED_SHIFT) & WORD_CHANNEL_MASK)
                                            << CHANNEL_WIDEN_SHIFT);
        out[1] = static_cast<unsigned char>(((w >> WORD_GREEN_SHIFT) & WORD_CHANNEL_MASK)
                                            << CHANNEL_WIDEN_SHIFT);
        out[2] = static_cast<unsigned char>((w & WORD_CHANNEL_MASK) << CHANNEL_WIDEN_SHIFT);
    }
    return image;
}

} // namespace

PictureReading readTga(const char* fileName) {
    PictureReading reading;
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        // The reader's own line has no line end: the file and the reason go on the next.
        reading.lines.push_back({false, std::string(TGA_OPEN_FAILURE_LINE) + "\n" + fileName +
                                            ": " + std::strerror(errno) + "\n"});
        return reading;
    }
    const std::vector<unsigned char> bytes = readWholeFile(file);
    std::fclose(file);
    // An empty file is fine here: decodeTga turns down a size below the header's before it touches
    // the bytes.
    reading.image = decodeTga(bytes.data(), bytes.size());
    if (reading.image == nullptr) {
        reading.lines.push_back({false, std::string(fileName) + ": " +
                                            (bytes.empty() ? "empty file" : UNREADABLE_REASON) +
                                            "\n"});
    }
    return reading;
}

std::unique_ptr<Image> loadTga(const char* fileName) {
    PictureReading reading = readTga(fileName);
    printReaderLines(reading);
    // The move is needed because image is a member of a local, which a return does not move by
    // itself, and a unique_ptr cannot be copied.
    return std::move(reading.image);
}

std::unique_ptr<Image> decodeTga(const unsigned char* bytes, std::size_t size) {
    if (size < HEADER_BYTES) {
        return nullptr;
    }
    const std::size_t idLength = bytes[ID_LENGTH_OFFSET];
    const int imageType = bytes[IMAGE_TYPE_OFFSET];
    const int width = static_cast<int>(readLittleEndian16(bytes + WIDTH_OFFSET));
    const int height = static_cast<int>(readLittleEndian16(bytes + HEIGHT_OFFSET));
    const int depth = bytes[DEPTH_OFFSET];
    // The subtraction cannot wrap, because the size was checked against the header above. This
    // also meets ByteCursor's demand that its start lie within the bytes.
    if (idLength > size - HEADER_BYTES) {
        return nullptr;
    }
    // The colour-map fields and the descriptor's origin bits are not used.
    ByteCursor cursor(bytes, size, HEADER_BYTES + idLength);

    // The type is tested before the depth, so a run-length picture of 16 bits is refused in
    // decodeRunLength and never reaches decodeWords.
    if (imageType == RUN_LENGTH_IMAGE_TYPE) {
        return decodeRunLength(cursor, depth, width, height);
    }
    if (depth == DEPTH_24 || depth == DEPTH_32) {
        return decodeTrueColour(cursor, depth, width, height);
    }
    if (depth == DEPTH_16) {
        return decodeWords(cursor, width, height);
    }
    return nullptr;
}
