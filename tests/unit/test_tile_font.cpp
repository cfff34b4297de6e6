/*
 * Builds small font files byte by byte in a temporary directory and checks what TileFont makes of
 * them. The helpers assemble a header plus tile records, the fixture writes them under the fixed
 * font name, and TileFont, which is given no path, reads them from the working directory. Reads
 * that succeed are checked in this process with standard output captured. Reads that fail end the
 * process, so a table of broken files runs in child processes whose standard output goes to a file
 * and is compared whole.
 */
#include "assets/tile_file_format.h"
#include "render/tile_font.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = tileFile::Bytes;

constexpr std::int32_t HEADER_VALUE = 7;
constexpr unsigned char RESERVED_FILL = 0xEE; // the reader must not care what is there
constexpr int RGBA_BYTES = 4;
constexpr int RGB_BYTES = 3;
// The largest 32-bit signed value. Used for rows, columns and bytes per pixel at once, the product
// is near 2^93, which does not fit in 64 bits either.
constexpr std::int32_t HUGE_SIDE = 0x7FFFFFFF;
// Spells out what fontHeader() gives by default, HEADER_VALUE and PIXEL_FORMAT_RGBA (6408), so it
// must change together with them.
constexpr const char* HEADER_LINE = "TileFile 7 6408\n";

// The magic is built with an explicit length because a zero byte inside it would end a plain C
// string conversion early.
Bytes fontHeader(std::int32_t value = HEADER_VALUE, std::int32_t format = PIXEL_FORMAT_RGBA,
                 const std::string& magic = std::string(tileFile::MAGIC, tileFile::MAGIC_BYTES)) {
    return tileFile::header(value, format, magic);
}

// The record's stored tag is `tag` with its zero byte unless `tagLength` says otherwise.
void appendRecord(Bytes& bytes, const std::string& tag, std::int32_t rows, std::int32_t columns,
                  std::int32_t bytesPerPixel, const Bytes& pixels,
                  std::optional<std::int32_t> tagLength = std::nullopt) {
    tileFile::appendRecord(bytes, tag, rows, columns, bytesPerPixel, pixels, RESERVED_FILL,
                           tagLength);
}

// The product is taken in int before the cast, which is enough for the few pixels used here: 2
// pixels of 4 bytes give 8 equal bytes.
Bytes solidPixels(int count, int bytesPerPixel, unsigned char value) {
    return Bytes(static_cast<std::size_t>(count * bytesPerPixel), value);
}

// Works on its own copy and returns it, so calls can be nested to append several 1 x 1 RGBA
// records in file order.
Bytes withRecord(Bytes bytes, const std::string& tag, unsigned char value) {
    appendRecord(bytes, tag, 1, 1, RGBA_BYTES, solidPixels(1, RGBA_BYTES, value));
    return bytes;
}

// The count must not exceed the size: the subtraction is unsigned and would wrap round to a huge
// length.
Bytes withoutLast(Bytes bytes, std::size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

// A file that cannot be opened reads as an empty string, which matches no expected output in the
// failure table.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test runs in its own directory, because the font file's name is fixed.
class TileFontTest : public testing::Test {
  protected:
    void writeFont(const Bytes& bytes) const { directory.write(FONT_FILE_NAME, bytes); }

    // Standard output of the death-test child, which writes it to a file.
    std::string outputPath() const { return directory.file("stdout.txt"); }

    // Must stay declared before the member below, which is built from its path and, being
    // destroyed in reverse order, goes first.
    TempDirectory directory{"zorblax-font"};
    WorkingDirectory inside{directory.path()};
};

// Two fonts are built from one file, so the expected capture is the line twice. The second header
// covers a negative value and the other pixel format.
TEST_F(TileFontTest, PrintsTheHeaderLineOncePerFont) {
    const std::vector<std::pair<Bytes, std::string>> headers = {
        {fontHeader(HEADER_VALUE, PIXEL_FORMAT_RGBA), "TileFile 7 6408\n"},
        {fontHeader(-3, PIXEL_FORMAT_RGB), "TileFile -3 6407\n"},
    };
    for (const auto& [header, line] : headers) {
        writeFont(withRecord(header, "a", 1));
        testing::internal::CaptureStdout();
        TileFont first(14, 14);
        TileFont second(30, 30);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);
        EXPECT_EQ(first.headerValue, second.headerValue);
    }
}

TEST_F(TileFontTest, ReadsTheFirstRecordWithTheExactTag) {
    Bytes bytes = fontHeader();
    appendRecord(bytes, "A", 1, 1, RGBA_BYTES, solidPixels(1, RGBA_BYTES, 1));
    appendRecord(bytes, "ab", 1, 1, RGBA_BYTES, solidPixels(1, RGBA_BYTES, 2));
    const Bytes firstA = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                          22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
    // 2 x 3 pixels of 4 bytes make 24 bytes, all different, so a read that starts at the wrong
    // offset or mixes up the order shows. Two records with near-miss tags have to be skipped
    // first.
    appendRecord(bytes, "a", 2, 3, RGBA_BYTES, firstA);
    appendRecord(bytes, "b", 1, 2, RGBA_BYTES, solidPixels(2, RGBA_BYTES, 4));
    // A duplicate tag that must not be returned. When "a" is requested right after "b", a search
    // that carried on from "b" would land on this 1 x 1 record instead of the 2 x 3 one.
    appendRecord(bytes, "a", 1, 1, RGBA_BYTES, solidPixels(1, RGBA_BYTES, 5));
    writeFont(bytes);
    testing::internal::CaptureStdout();
    TileFont font(14, 14);
    testing::internal::GetCapturedStdout();

    // Every search starts again from the top, so the order of requests does not matter.
    for (const char* tag : {"a", "b", "a", "A", "ab", "a"}) {
        SCOPED_TRACE(tag);
        const TileImage tile = font.readTile(tag);
        const std::string name(tag);
        if (name == "a") {
            EXPECT_EQ(tile.rows, 2);
            EXPECT_EQ(tile.columns, 3);
            EXPECT_EQ(tile.bytesPerPixel, RGBA_BYTES);
            EXPECT_EQ(tile.pixels, firstA);
        } else if (name == "b") {
            EXPECT_EQ(tile.pixels, solidPixels(2, RGBA_BYTES, 4));
        } else if (name == "A") {
            EXPECT_EQ(tile.pixels, solidPixels(1, RGBA_BYTES, 1));
        } else {
            EXPECT_EQ(tile.pixels, solidPixels(1, RGBA_BYTES, 2));
        }
    }
}

// The buffer is sized by the header's format but filled by the record's: 1 x 2 pixels take 8 bytes
// as RGBA, the record supplies 6, and the last 2 are zero. The pixels stay packed at 3 bytes each,
// with the padding at the end and not after each pixel.
TEST_F(TileFontTest, PadsATileSmallerThanTheFilesPixelFormat) {
    Bytes bytes = fontHeader(HEADER_VALUE, PIXEL_FORMAT_RGBA);
    appendRecord(bytes, "a", 1, 2, RGB_BYTES, {1, 2, 3, 4, 5, 6});
    writeFont(bytes);
    testing::internal::CaptureStdout();
    TileFont font(14, 14);
    testing::internal::GetCapturedStdout();
    const TileImage tile = font.readTile("a");
    EXPECT_EQ(tile.bytesPerPixel, RGB_BYTES);
    EXPECT_EQ(tile.pixels, (Bytes{1, 2, 3, 4, 5, 6, 0, 0}));
}

struct FailureCase {
    const char* name;
    Bytes file;         // empty: no font file at all
    const char* search; // null: the failure comes at construction
    std::string output; // all of standard output, header line included
};

// Stores the sizes without any pixels behind them, so the expected message depends on the sizes
// alone.
Bytes recordWithSizes(std::int32_t rows, std::int32_t columns, std::int32_t bytesPerPixel) {
    Bytes bytes = fontHeader();
    appendRecord(bytes, "a", rows, columns, bytesPerPixel, {});
    return bytes;
}

// Only the stored length is false; the tag bytes are still those of "a", whose true length is 2
// with the zero byte.
Bytes recordWithTagLength(std::int32_t tagLength) {
    Bytes bytes = fontHeader();
    appendRecord(bytes, "a", 1, 1, RGBA_BYTES, solidPixels(1, RGBA_BYTES, 1), tagLength);
    return bytes;
}

// No header line comes first here, since the header is rejected before it is printed.
const std::string NOT_A_TILE_FILE =
    "not a TileFile, exiting....\ntransFont.tle: not a tile font file\n";
const std::string CUT_SHORT = std::string(HEADER_LINE) +
                              "TileFile record is cut short, exiting....\n"
                              "transFont.tle: a tile record is cut short\n";
// Names the tag "a", so it fits only cases that search for "a". The header line is not included
// and each case puts it in front.
const std::string NO_TAG =
    "\n!!didn't find your tag,a exiting program!!\ntransFont.tle: a glyph is missing\n";
const std::string DAMAGED = "transFont.tle: a damaged tile record\n";

// The cuts count back from the end of the file: 1 byte damages the trailer, and the trailer plus 1
// byte reaches the last pixel byte. A file that ends inside a tag counts as having no more records
// and reports a missing tag; one that ends later in a record is reported as cut short. Zero bytes
// per pixel is out of range even though the total size would then be 0.
std::vector<FailureCase> failureCases() {
    const Bytes twoTiles = withRecord(withRecord(fontHeader(), "b", 2), "a", 1);
    return {
        {"no font file",
         {},
         nullptr,
         "not a TileFile, exiting....\ntransFont.tle: No such file or directory\n"},
        {"other magic", fontHeader(HEADER_VALUE, PIXEL_FORMAT_RGBA, std::string("TileFilf", 9)),
         nullptr, NOT_A_TILE_FILE},
        {"magic without its zero byte", fontHeader(HEADER_VALUE, PIXEL_FORMAT_RGBA, "TileFileX"),
         nullptr, NOT_A_TILE_FILE},
        {"header cut short", withoutLast(fontHeader(), 1), nullptr, NOT_A_TILE_FILE},
        {"header only", fontHeader(), "a", std::string(HEADER_LINE) + NO_TAG},
        {"upper case does not answer lower case", withRecord(fontHeader(), "A", 1), "a",
         std::string(HEADER_LINE) + NO_TAG},
        {"longer tag does not answer", withRecord(fontHeader(), "ab", 1), "a",
         std::string(HEADER_LINE) + NO_TAG},
        {"file ends inside a tag", withoutLast(withRecord(fontHeader(), "b", 1), 30), "a",
         std::string(HEADER_LINE) + NO_TAG},
        {"tag length above 256", recordWithTagLength(257), "a",
         std::string(HEADER_LINE) + "TileFile tag length 257 is out of range, exiting....\n" +
             DAMAGED},
        {"tag length 0", recordWithTagLength(0), "a",
         std::string(HEADER_LINE) + "TileFile tag length 0 is out of range, exiting....\n" +
             DAMAGED},
        {"negative tag length", recordWithTagLength(-1), "a",
         std::string(HEADER_LINE) + "TileFile tag length -1 is out of range, exiting....\n" +
             DAMAGED},
        {"negative rows", recordWithSizes(-1, 1, RGBA_BYTES), "a",
         std::string(HEADER_LINE) + "TileFile tile size -1 x 1 x 4 is out of range, exiting....\n" +
             DAMAGED},
        {"negative columns", recordWithSizes(1, -2, RGBA_BYTES), "a",
         std::string(HEADER_LINE) + "TileFile tile size 1 x -2 x 4 is out of range, exiting....\n" +
             DAMAGED},
        {"no bytes per pixel", recordWithSizes(HUGE_SIDE, HUGE_SIDE, 0), "a",
         std::string(HEADER_LINE) +
             "TileFile tile size 2147483647 x 2147483647 x 0 is out of range, exiting....\n" +
             DAMAGED},
        {"sizes larger than the file", recordWithSizes(HUGE_SIDE, HUGE_SIDE, HUGE_SIDE), "a",
         CUT_SHORT},
        {"sizes cut short",
         withoutLast(recordWithSizes(1, 1, RGBA_BYTES), tileFile::TRAILING_RESERVED_BYTES + 2), "a",
         CUT_SHORT},
        {"pixels of the wanted tile cut short",
         withoutLast(withRecord(fontHeader(), "a", 1), tileFile::TRAILING_RESERVED_BYTES + 1), "a",
         CUT_SHORT},
        {"trailer of the wanted tile cut short", withoutLast(withRecord(fontHeader(), "a", 1), 1),
         "a", CUT_SHORT},
        {"skipped tile cut short",
         withoutLast(withRecord(fontHeader(), "b", 1), tileFile::TRAILING_RESERVED_BYTES + 1), "a",
         CUT_SHORT},
        {"tile after a good one cut short", withoutLast(twoTiles, 1), "a", CUT_SHORT},
    };
}

using TileFontDeathTest = TileFontTest;

TEST_F(TileFontDeathTest, FailuresPrintTheirLineAndTheFileAndExitWithStatusOne) {
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's font, so that a case with an empty file really runs without
        // one.
        std::remove(FONT_FILE_NAME);
        // Without this, a child that wrote nothing could be judged by the output of the case
        // before it.
        std::remove(outputPath().c_str());
        if (!c.file.empty()) {
            writeFont(c.file);
        }
        // The empty pattern accepts anything on standard error, the only stream this macro
        // matches, which is why standard output is redirected to a file. An abort ends the child
        // by a signal and not with status 1, so the case fails if the font loads or the tile is
        // found.
        EXPECT_EXIT(
            {
                if (std::freopen(outputPath().c_str(), "w", stdout) == nullptr) {
                    std::abort();
                }
                TileFont font(14, 14);
                if (c.search != nullptr) {
                    font.readTile(c.search);
                }
                std::abort(); // must not be reached
            },
            testing::ExitedWithCode(1), "");
        EXPECT_EQ(readText(outputPath()), c.output);
    }
}

} // namespace
