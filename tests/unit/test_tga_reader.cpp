/*
 * Checks the TGA reader on files put together byte by byte: a header from tgaHeader, then pixel
 * data or run-length packets joined on with concat and repeat. Two tables hold the files, one with
 * the exact picture each must give and one with files that must give none. Each file is written to
 * a temporary directory and read back through loadTga. Pixels lie in the file as B, G, R and come
 * out as R, G, B, in the file's row order. Refusals are checked by the null result and by the text
 * on standard output.
 */
#include "assets/tga_reader.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The picture type, the third byte of the header. The reader takes true colour and run length; the
// other two appear just in files it must refuse.
constexpr unsigned char TYPE_COLOUR_MAPPED = 1;
constexpr unsigned char TYPE_TRUE_COLOUR = 2;
constexpr unsigned char TYPE_GREY = 3;
constexpr unsigned char TYPE_RUN_LENGTH = 10;
constexpr unsigned char ORIGIN_UPPER_LEFT = 0x20;
// The largest side that the header's two bytes can hold.
constexpr int MAX_TGA_SIDE = 0xFFFF;
// A packet's first byte keeps the pixel count less one in its low seven bits, so 0x7F and 0xFF
// both mean 128. The top bit tells a repeated pixel from raw ones.
constexpr int PACKET_MAX_PIXELS = 128;

// Makes the 18 bytes of a header. Width and height go low byte first, so a width of 128 is 0x80,
// 0x00. The colour map fields stay 0 for every type, and idLength only announces an image id: the
// caller must add those bytes itself.
Bytes tgaHeader(unsigned char imageType, int width, int height, unsigned char depth,
                unsigned char idLength = 0, unsigned char descriptor = 0) {
    return {idLength,
            0,
            imageType,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<unsigned char>(width & 0xFF),
            static_cast<unsigned char>(width >> 8),
            static_cast<unsigned char>(height & 0xFF),
            static_cast<unsigned char>(height >> 8),
            depth,
            descriptor};
}

// The head is taken by value and extended, so calls can be nested to join header, packet byte and
// pixels.
Bytes concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The count must not exceed the number of bytes given.
Bytes firstBytes(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

Bytes repeat(const Bytes& pixel, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), pixel.begin(), pixel.end());
    }
    return out;
}

// 128 distinct B, G, R pixels and the R, G, B bytes the reader must make of them.
Bytes distinctFilePixels() {
    Bytes out;
    // With i from 0 to 127, neither i + 1 nor 255 - i leaves the range of a byte, so all the
    // pixels differ and a lost or shifted one shows.
    for (int i = 0; i < PACKET_MAX_PIXELS; ++i) {
        out.insert(out.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i + 1),
                               static_cast<unsigned char>(255 - i)});
    }
    return out;
}

// The same pixels with first and third byte exchanged: the file's 0, 1, 255 becomes 255, 1, 0. A
// change to distinctFilePixels must be made here too.
Bytes distinctPicturePixels() {
    Bytes out;
    for (int i = 0; i < PACKET_MAX_PIXELS; ++i) {
        out.insert(out.end(), {static_cast<unsigned char>(255 - i),
                               static_cast<unsigned char>(i + 1), static_cast<unsigned char>(i)});
    }
    return out;
}

// A file and the picture it must give; pixels holds bytesPerPixel bytes for each pixel, which may
// differ from the file's own depth, as 16-bit words come out as three bytes.
struct DecodeCase {
    const char* name;
    Bytes file;
    int bytesPerPixel;
    int width;
    int height;
    Bytes pixels;
};

// The 16-bit words are stored low byte first: 0xFF, 0x7F is 0x7FFF, three channels of 31, each
// moved up three bits to 248. 0x8000 has just its top bit set and gives black, so that bit is no
// colour. In the last case 0x01 brings two raw pixels and 0x83 four copies; on rows of three, the
// run fills the end of the first row and all of the second.
std::vector<DecodeCase> decodeCases() {
    return {
        {"uncompressed 24 bits swap blue and red",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 2, 1, 24), {10, 20, 30, 40, 50, 60}),
         3,
         2,
         1,
         {30, 20, 10, 60, 50, 40}},
        {"uncompressed 32 bits keep alpha in place",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 2, 1, 32), {1, 2, 3, 4, 5, 6, 7, 8}),
         4,
         2,
         1,
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"rows stay in file order",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 1, 2, 24), {1, 2, 3, 4, 5, 6}),
         3,
         1,
         2,
         {3, 2, 1, 6, 5, 4}},
        {"upper-left origin is not flipped either",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 1, 2, 24, 0, ORIGIN_UPPER_LEFT), {1, 2, 3, 4, 5, 6}),
         3,
         1,
         2,
         {3, 2, 1, 6, 5, 4}},
        {"image id is skipped",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 1, 1, 24, 5), {99, 98, 97, 96, 95, 7, 8, 9}),
         3,
         1,
         1,
         {9, 8, 7}},
        {"bytes after the picture are ignored",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 1, 1, 24), {7, 8, 9, 1, 1, 1, 1}),
         3,
         1,
         1,
         {9, 8, 7}},
        {"16-bit words widen to 5-bit channels",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 5, 1, 16),
                {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}),
         3,
         5,
         1,
         {248, 248, 248, 0, 0, 0, 248, 0, 0, 0, 248, 0, 0, 0, 248}},
        {"run packet 0x83 repeats four times",
         concat(tgaHeader(TYPE_RUN_LENGTH, 4, 1, 24), {0x83, 1, 2, 3}), 3, 4, 1,
         repeat({3, 2, 1}, 4)},
        {"run packet 0x80 writes once",
         concat(tgaHeader(TYPE_RUN_LENGTH, 1, 1, 24), {0x80, 1, 2, 3}),
         3,
         1,
         1,
         {3, 2, 1}},
        {"run packet 0xFF repeats 128 times",
         concat(tgaHeader(TYPE_RUN_LENGTH, PACKET_MAX_PIXELS, 1, 24), {0xFF, 1, 2, 3}), 3,
         PACKET_MAX_PIXELS, 1, repeat({3, 2, 1}, PACKET_MAX_PIXELS)},
        {"raw packet 0x00 carries one pixel",
         concat(tgaHeader(TYPE_RUN_LENGTH, 1, 1, 24), {0x00, 1, 2, 3}),
         3,
         1,
         1,
         {3, 2, 1}},
        {"raw packet 0x7F carries 128 pixels",
         concat(concat(tgaHeader(TYPE_RUN_LENGTH, PACKET_MAX_PIXELS, 1, 24), {0x7F}),
                distinctFilePixels()),
         3, PACKET_MAX_PIXELS, 1, distinctPicturePixels()},
        {"run length 32 bits mixes raw and run packets over rows",
         concat(tgaHeader(TYPE_RUN_LENGTH, 3, 1 + 1, 32),
                {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x83, 9, 10, 11, 12}),
         4, 3, 2, concat({3, 2, 1, 4, 7, 6, 5, 8}, repeat({11, 10, 9, 12}, 4))},
    };
}

TEST(TgaReader, DecodesEachLayout) {
    TempDirectory directory("zorblax-tga");
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        // Each case writes over the same file; write returns the path that loadTga is given.
        const std::unique_ptr<Image> image =
            loadTga(directory.write("picture.tga", c.file).c_str());
        // The checks below read through the pointer, so a null picture ends the test here.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        // Comparing the vectors checks their length as well, so missing or extra bytes fail too.
        EXPECT_EQ(image->pixels, c.pixels);
    }
}

struct RefusedCase {
    const char* name;
    Bytes file;
};

// Each file breaks one thing. The short 2 x 2 picture has 9 of its 12 bytes, and packet 0x82
// brings three pixels to a picture of two. The largest pictures would need 65535 x 65535 x 4
// bytes, about 17 thousand million and more than 32 bits can count, from files of 22 and 28 bytes.
std::vector<RefusedCase> refusedCases() {
    return {
        {"8-bit grey", concat(tgaHeader(TYPE_GREY, 1, 1, 8), {5})},
        {"8-bit colour-mapped", concat(tgaHeader(TYPE_COLOUR_MAPPED, 1, 1, 8), {5})},
        {"run length with 16-bit pixels",
         concat(tgaHeader(TYPE_RUN_LENGTH, 1, 1, 16), {0x80, 0xFF, 0x7F})},
        {"run length with 8-bit pixels", concat(tgaHeader(TYPE_RUN_LENGTH, 2, 1, 8), {0x81, 5})},
        {"empty file", {}},
        {"header cut short", firstBytes(tgaHeader(TYPE_TRUE_COLOUR, 1, 1, 24), 10)},
        {"image id longer than the file",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 1, 1, 24, 200), {1, 2, 3})},
        {"true-colour rows cut short",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 2, 2, 24), {1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"16-bit words cut short",
         concat(tgaHeader(TYPE_TRUE_COLOUR, 2, 1, 16), {0xFF, 0x7F, 0xFF})},
        {"run length ends before the picture is full",
         concat(tgaHeader(TYPE_RUN_LENGTH, 2, 1, 24), {0x80, 1, 2, 3})},
        {"raw packet cut short", concat(tgaHeader(TYPE_RUN_LENGTH, 2, 1, 24), {0x01, 1, 2, 3, 4})},
        {"run packet pixel cut short",
         concat(tgaHeader(TYPE_RUN_LENGTH, 2, 1, 32), {0x81, 1, 2, 3})},
        {"run packet overruns the picture",
         concat(tgaHeader(TYPE_RUN_LENGTH, 2, 1, 24), {0x82, 1, 2, 3})},
        {"raw packet overruns the picture",
         concat(tgaHeader(TYPE_RUN_LENGTH, 1, 1, 24), {0x01, 1, 2, 3, 4, 5, 6})},
        {"largest true-colour picture in a tiny file",
         concat(tgaHeader(TYPE_TRUE_COLOUR, MAX_TGA_SIDE, MAX_TGA_SIDE, 32), {1, 2, 3, 4})},
        {"largest run-length picture in a tiny file",
         concat(tgaHeader(TYPE_RUN_LENGTH, MAX_TGA_SIDE, MAX_TGA_SIDE, 32),
                {0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4})},
    };
}

// Every refused file prints a single line that starts with its path. An empty file has wording of
// its own; the other kinds of damage share one message.
TEST(TgaReader, UnsupportedOrDamagedFilesGiveNothingSilently) {
    TempDirectory directory("zorblax-tga");
    for (const RefusedCase& c : refusedCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.write("damaged.tga", c.file);
        testing::internal::CaptureStdout();
        const std::unique_ptr<Image> image = loadTga(path.c_str());
        // Fetching the text also ends the capture, so it is done once for each file, before the
        // next pass starts a new one.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  path + (c.file.empty() ? ": empty file\n"
                                         : ": not a TGA picture this game can read\n"));
        // Not an ASSERT, so one wrongly accepted file does not keep the rest of the table from
        // being tried.
        EXPECT_EQ(image, nullptr);
    }
}

TEST(TgaReader, MissingFilePrintsItsMessageWithoutLineBreak) {
    testing::internal::CaptureStdout();
    // The directory does not exist either, so opening must fail whatever the test's working
    // directory holds.
    const std::unique_ptr<Image> image = loadTga("/nonexistent/zorblax/missing.tga");
    // The whole output is compared: a fixed first line, then the path and the system's reason on a
    // second line that ends in a line break.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load TGA File!Error, MB_OK\n/nonexistent/zorblax/missing.tga: No such "
              "file or directory\n");
    EXPECT_EQ(image, nullptr);
}

} // namespace
