#include "assets/jpeg_reader.h"
#include "assets/picture_preloader.h"
#include "assets/tga_reader.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int SIDE = 128; // big enough that half the JPEG file is past its header
constexpr std::size_t TGA_HEADER_BYTES = 18;

// A picture with a different colour in every pixel, so a mix-up shows.
Bytes gradient(int width, int height) {
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<unsigned char>(x * 255 / width));
            pixels.push_back(static_cast<unsigned char>(y * 255 / height));
            pixels.push_back(static_cast<unsigned char>((x + y) * 127 / (width + height)));
        }
    }
    return pixels;
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An uncompressed 24-bit TGA of the given size, pixels stored B, G, R.
Bytes tgaFile(int width, int height) {
    Bytes file(TGA_HEADER_BYTES, 0);
    file[2] = 2;
    file[12] = static_cast<unsigned char>(width);
    file[14] = static_cast<unsigned char>(height);
    file[16] = 24;
    const Bytes pixels = gradient(width, height);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

struct Printed {
    std::string out;
    std::string err;
};

template <typename Print> Printed capture(Print print) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    print();
    Printed printed;
    printed.err = testing::internal::GetCapturedStderr();
    printed.out = testing::internal::GetCapturedStdout();
    return printed;
}

struct PictureCase {
    const char* name;
    PicturePreloader::Reader reader;
    std::unique_ptr<Image> (*load)(const char*);
    std::string path;
    bool givesPicture;
    bool printsLines; // a warning or the reason it gives no picture
};

class PicturePreloaderTest : public testing::Test {
  protected:
    TempDirectory directory{"zorblax-preloader"};

    std::vector<PictureCase> cases() {
        const std::string jpeg = directory.file("picture.jpg");
        EXPECT_TRUE(writeJpeg(jpeg, SIDE, SIDE, JpegLayout::Rgb, gradient(SIDE, SIDE)));
        const Bytes whole = readBytes(jpeg);
        // Cut short: libjpeg warns once and fills the rest.
        const std::string cutShort = directory.write(
            "cut_short.jpg", Bytes(whole.begin(), whole.begin() + whole.size() / 2));
        const std::string twoChannels = directory.file("two_channels.jpg");
        EXPECT_TRUE(writeJpeg(twoChannels, SIDE, SIDE, JpegLayout::TwoChannels,
                              Bytes(static_cast<std::size_t>(SIDE * SIDE * 2), 77)));
        const Bytes tga = tgaFile(SIDE, SIDE);
        return {
            {"JPEG", readJpeg, loadJpeg, jpeg, true, false},
            {"JPEG cut short", readJpeg, loadJpeg, cutShort, true, true},
            {"JPEG without an RGB form", readJpeg, loadJpeg, twoChannels, false, true},
            {"missing JPEG", readJpeg, loadJpeg, directory.file("missing.jpg"), false, true},
            {"the menu picture", readJpeg, loadJpeg, "menu3.jpg", true, false},
            {"TGA", readTga, loadTga, directory.write("picture.tga", tga), true, false},
            {"TGA cut short", readTga, loadTga,
             directory.write("cut_short.tga", Bytes(tga.begin(), tga.end() - 1)), false, true},
            {"missing TGA", readTga, loadTga, directory.file("missing.tga"), false, true},
            {"the HUD picture", readTga, loadTga, "hud.tga", true, false},
        };
    }
};

// All the pictures are read at once on worker threads; each one taken gives
// the same pixels and, once printed, the same lines as reading it directly.
TEST_F(PicturePreloaderTest, TakenPicturesEqualDirectReadings) {
    const std::vector<PictureCase> all = cases();
    PicturePreloader preloader;
    const Printed whileReading = capture([&] {
        for (const PictureCase& c : all) {
            preloader.start(c.path.c_str(), c.reader);
        }
    });
    std::vector<PictureReading> taken;
    const Printed whileTaking = capture([&] {
        for (const PictureCase& c : all) {
            taken.push_back(preloader.take(c.path.c_str(), c.reader));
        }
    });
    // Nothing is printed until the game reports a picture.
    EXPECT_EQ(whileReading.out + whileReading.err + whileTaking.out + whileTaking.err, "");

    for (std::size_t i = 0; i < all.size(); ++i) {
        const PictureCase& c = all[i];
        SCOPED_TRACE(c.name);
        std::unique_ptr<Image> direct;
        const Printed directLines = capture([&] { direct = c.load(c.path.c_str()); });
        const Printed takenLines = capture([&] { printReaderLines(taken[i]); });
        EXPECT_EQ(takenLines.out, directLines.out);
        EXPECT_EQ(takenLines.err, directLines.err);
        EXPECT_FALSE(taken[i].endsProcess);
        ASSERT_EQ(taken[i].image != nullptr, c.givesPicture);
        ASSERT_EQ(direct != nullptr, c.givesPicture);
        if (c.givesPicture) {
            EXPECT_EQ(taken[i].image->width, direct->width);
            EXPECT_EQ(taken[i].image->height, direct->height);
            EXPECT_EQ(taken[i].image->bytesPerPixel, direct->bytesPerPixel);
            EXPECT_TRUE(taken[i].image->pixels == direct->pixels);
        }
        EXPECT_EQ(!taken[i].lines.empty(), c.printsLines);
    }
}

// Corrupt data, which libjpeg's standard error manager ends the process on,
// comes back to the taker with libjpeg's message: the worker ends nothing.
TEST_F(PicturePreloaderTest, CorruptJpegIsReportedOnTake) {
    const std::string path = directory.write("corrupt.jpg", Bytes{'n', 'o', ' ', 'j', 'p', 'g'});
    PicturePreloader preloader;
    PictureReading reading;
    const Printed printed = capture([&] {
        preloader.start(path.c_str(), readJpeg);
        reading = preloader.take(path.c_str(), readJpeg);
    });
    EXPECT_EQ(printed.out + printed.err, "");
    EXPECT_TRUE(reading.endsProcess);
    EXPECT_EQ(reading.image, nullptr);
    ASSERT_EQ(reading.lines.size(), 1U);
    EXPECT_TRUE(reading.lines[0].onStandardError);
    EXPECT_EQ(reading.lines[0].text.rfind(path + ": Not a JPEG file", 0), 0U)
        << reading.lines[0].text;
    EXPECT_EQ(reading.lines[0].text.back(), '\n');
}

// A picture that was never started is read when it is taken.
TEST_F(PicturePreloaderTest, PictureNotStartedIsReadOnTake) {
    PicturePreloader preloader;
    const PictureReading reading = preloader.take("chrome.jpg", readJpeg);
    const std::unique_ptr<Image> direct = loadJpeg("chrome.jpg");
    ASSERT_NE(reading.image, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(reading.image->pixels == direct->pixels);
    EXPECT_TRUE(reading.lines.empty());
}

} // namespace
