// Checks the writers by decoding their output independently, and the canvas compositing rules.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "canvas.h"
#include "image_writers.h"
#include "tile_font_writer.h"

using namespace assetgen;

namespace {

// Shared by all tests; main turns it into the exit code.
int failures = 0;

void check(bool condition, const std::string& what) {
    // A failed check is counted and the test goes on, so one run can report several failures. Code
    // after a check must therefore expect that the condition may not have held.
    if (!condition) {
        ++failures;
        std::cerr << "FAILED: " << what << "\n";
    }
}

uint32_t readLe32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first because shifting it by 24 as a signed int could overflow. The
    // bytes 08 19 00 00 read as 6408.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint32_t readBe32(const std::vector<uint8_t>& b, size_t at) {
    // PNG stores its lengths, sizes and checksums with the highest byte first, so 00 00 00 0D
    // reads as 13.
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

RgbaImage makeImage(int width, int height, const std::function<uint32_t(int, int)>& rgbaAt) {
    RgbaImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = rgbaAt(x, y);
            // The callback packs a pixel as 0xRRGGBBAA and the loop peels it from the top:
            // 0x10203040 becomes the bytes 10, 20, 30, 40, the order RgbaImage expects.
            for (int shift = 24; shift >= 0; shift -= 8)
                image.pixels.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    return image;
}

// Decodes a type 10 TGA the way the game reads it, also noting packets that run past a row end.
RgbaImage decodeTga(const std::vector<uint8_t>& file, bool& packetCrossedRow) {
    RgbaImage image;
    image.width = file[12] | (file[13] << 8);
    image.height = file[14] | (file[15] << 8);
    std::vector<uint8_t> rows; // file order: bottom row first
    // Byte 0 holds the length of an optional ID field that sits between the 18-byte header and the
    // packets.
    size_t at = 18 + file[0];
    packetCrossedRow = false;
    const size_t total = static_cast<size_t>(image.width) * image.height;
    size_t produced = 0;
    while (produced < total) {
        const uint8_t header = file[at++];
        // The low seven bits store the count less one, so 0x00 is a single raw pixel and 0xFF a
        // run of 128.
        const int count = (header & 0x7F) + 1;
        const bool run = (header & 0x80) != 0;
        // Compares the rows of the packet's first and last pixel. With width 5, a packet of 3 that
        // starts at pixel 3 ends at pixel 5, and 3 / 5 = 0 differs from 5 / 5 = 1.
        if (produced / image.width != (produced + count - 1) / image.width)
            packetCrossedRow = true;
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = &file[at];
            // The file stores B, G, R, A; the swap restores the order of RgbaImage.
            rows.insert(rows.end(), {p[2], p[1], p[0], p[3]});
            if (!run)
                at += 4;
        }
        // A run stores its pixel once, so the loop above reads the same four bytes each time and
        // they are stepped over only here.
        if (run)
            at += 4;
        produced += count;
    }
    check(at == file.size(), "TGA has no bytes after the pixel packets");
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    // Walking the rows from last to first puts the top row first again, so the result can be
    // compared directly with the input.
    for (int y = image.height - 1; y >= 0; --y) {
        image.pixels.insert(image.pixels.end(), rows.begin() + y * rowBytes,
                            rows.begin() + (y + 1) * rowBytes);
    }
    return image;
}

void testTgaRoundTrip() {
    struct Case {
        const char* name;
        RgbaImage image;
    };
    // The one-colour case has 300 pixels per row, more than two full packets of 128, and equal
    // colours across row ends, so an encoder that ignored rows would be caught by the crossing
    // check.
    const Case cases[] = {
        {"one colour, rows longer than a packet",
         makeImage(300, 3, [](int, int) { return 0x10203040u; })},
        {"every pixel different", makeImage(5, 4,
                                            [](int x, int y) {
                                                // Fills only blue and alpha. The values x * 40 + y *
                                                // 7 reach 181 at most and do not repeat within the 5
                                                // by 4 image.
                                                return static_cast<uint32_t>(x * 40 + y * 7) << 8 |
                                                       0xFFu;
                                            })},
        {"runs and raw stretches mixed", makeImage(200, 5,
                                                   [](int x, int y) {
                                                       // Gives opaque red runs of three pixels, shifted
                                                       // from row to row, between stretches where
                                                       // neighbours differ. This makes the encoder switch
                                                       // between both packet kinds within a row.
                                                       return (x / 3 + y) % 4 == 0
                                                                  ? 0xFF0000FFu
                                                                  : static_cast<uint32_t>(x % 7) *
                                                                        0x01020300u;
                                                   })},
        {"single pixel", makeImage(1, 1, [](int, int) { return 0x80FF0040u; })},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = encodeTgaRle(c.image);
        // Type 10 is run-length true colour, at 32 bits per pixel. The last byte declares 8 alpha
        // bits and leaves the orientation bits clear, which means the bottom row comes first.
        check(file[2] == 10 && file[16] == 32 && file[17] == 0x08,
              std::string("TGA header fields: ") + c.name);
        bool crossed = false;
        const RgbaImage decoded = decodeTga(file, crossed);
        check(decoded.width == c.image.width && decoded.height == c.image.height,
              std::string("TGA size: ") + c.name);
        check(decoded.pixels == c.image.pixels,
              std::string("TGA pixels survive encoding: ") + c.name);
        check(!crossed, std::string("TGA packets stay within a row: ") + c.name);
    }
    // Flat rows must actually be compressed.
    const RgbaImage flat = makeImage(640, 480, [](int, int) { return 0x00000000u; });
    // The limit is 30720 bytes, a fortieth of the raw 1228800. Full runs need five packets of five
    // bytes per row, about 12000 bytes in all, so there is room to spare.
    check(encodeTgaRle(flat).size() < 640 * 480 / 10,
          "flat TGA compresses to a fraction of its raw size");
}

uint8_t paeth(int a, int b, int c) {
    // Picks the neighbour closest to left + up - upper left. Ties go to left, then up, as PNG
    // requires; another order would decode some rows wrongly. For 10, 20 and 15 the estimate is
    // 15, so the upper-left value is taken.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Filter types met while decoding, so the tests can tell that every reconstruction path ran.
bool pngFiltersSeen[5] = {};

RgbaImage decodePng(const std::vector<uint8_t>& file) {
    static const uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    check(std::memcmp(file.data(), SIGNATURE, 8) == 0, "PNG signature");
    RgbaImage image;
    std::vector<uint8_t> packed;
    size_t at = 8;
    bool sawEnd = false;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the step of
    // 12 plus the length at the end of the loop.
    while (at < file.size()) {
        const uint32_t length = readBe32(file, at);
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        // The checksum covers the type and the data but not the length field, so it starts 4 bytes
        // in and spans 4 bytes more than the data.
        const uLong crc = crc32(0L, &file[at + 4], length + 4);
        check(crc == readBe32(file, at + 8 + length), "PNG chunk CRC of " + type);
        if (type == "IHDR") {
            image.width = static_cast<int>(readBe32(file, at + 8));
            image.height = static_cast<int>(readBe32(file, at + 12));
            check(file[at + 16] == 8 && file[at + 17] == 6, "PNG is 8-bit RGBA");
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks, so the pieces are
            // joined before inflating.
            packed.insert(packed.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        } else if (type == "IEND") {
            sawEnd = true;
        } else {
            check(false, "PNG has only IHDR, IDAT and IEND, found " + type);
        }
        at += 12 + length;
    }
    check(sawEnd, "PNG ends with IEND");
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    // Each row has one filter byte ahead of its pixels; a 1 by 1 image inflates to 5 bytes.
    uLongf rawSize = (rowBytes + 1) * image.height;
    std::vector<uint8_t> raw(rawSize);
    check(uncompress(raw.data(), &rawSize, packed.data(), packed.size()) == Z_OK,
          "PNG data inflates");
    // The row above the first one counts as zeros.
    std::vector<uint8_t> previous(rowBytes, 0);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t filter = raw[y * (rowBytes + 1)];
        check(filter < 5, "PNG filter type is valid");
        // The remainder keeps the index inside the array even when the check above has failed.
        pngFiltersSeen[filter % 5] = true;
        std::vector<uint8_t> row(raw.begin() + y * (rowBytes + 1) + 1,
                                 raw.begin() + (y + 1) * (rowBytes + 1));
        for (size_t i = 0; i < rowBytes; ++i) {
            // Four bytes back is the same channel of the pixel to the left. The first pixel has no
            // left neighbour and uses zero.
            const int left = i >= 4 ? row[i - 4] : 0;
            const int up = previous[i];
            const int upLeft = i >= 4 ? previous[i - 4] : 0;
            // Indexed by filter type: None, Sub, Up, Average, Paeth. The average is formed in int,
            // so the sum does not wrap at 8 bits.
            const int predictor[] = {0, left, up, (left + up) / 2, paeth(left, up, upLeft)};
            // The sum wraps modulo 256, as the filter's subtraction did: 250 plus 10 gives 4.
            // Writing back into row lets later bytes use the rebuilt value as their left
            // neighbour.
            row[i] = static_cast<uint8_t>(row[i] + predictor[filter]);
        }
        image.pixels.insert(image.pixels.end(), row.begin(), row.end());
        // The next row is predicted from rebuilt bytes, so the finished row is kept and not the
        // filtered one.
        previous = row;
    }
    return image;
}

// Interior pixels are exactly the mean of their left and upper neighbours: only the Average filter
// predicts them.
RgbaImage averagingImage(int size) {
    std::vector<uint32_t> values(static_cast<size_t>(size) * size);
    uint32_t seed = 12345u;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t v = 0;
            // The top row and left column have no pair of neighbours to average, so they get
            // pseudo-random values. The unsigned arithmetic wraps and gives the same image on each
            // run.
            if (x == 0 || y == 0) {
                seed = seed * 1103515245u + 12345u;
                v = seed;
            } else {
                const uint32_t left = values[y * size + x - 1];
                const uint32_t up = values[(y - 1) * size + x];
                for (int shift = 0; shift < 32; shift += 8) {
                    // Averages each channel on its own and rounds down, just as the Average filter
                    // does, so 7 and 10 give 8 and the filter leaves a remainder of zero.
                    v |= ((((left >> shift) & 0xFF) + ((up >> shift) & 0xFF)) / 2) << shift;
                }
            }
            values[y * size + x] = v;
        }
    }
    return makeImage(size, size, [&](int x, int y) { return values[y * size + x]; });
}

void testPngRoundTrip() {
    // Together these images must lead the encoder to use all five filters. Dropping or changing
    // one can make the last check of this test fail although the pixels still survive.
    const RgbaImage cases[] = {
        averagingImage(24),
        // Vertical stripes repeat the row above exactly, which the Up filter predicts.
        makeImage(40, 12, [](int x, int) { return static_cast<uint32_t>(x * 2654435761u); }),
        makeImage(
            37, 23,
            [](int x, int y) { return static_cast<uint32_t>((x * 13 + y * 101) * 2654435761u); }),
        // Smooth shapes of different slopes make the encoder pick each of its filters somewhere.
        makeImage(48, 48,
                  [](int x, int y) {
                      // The factors keep each channel within a byte: red and green reach 235 and
                      // blue 220, so none spills into its neighbour when packed.
                      const uint32_t r = static_cast<uint32_t>(x * 5);
                      const uint32_t g = static_cast<uint32_t>(y * 5);
                      const uint32_t b = static_cast<uint32_t>((x * x + y * y) / 20);
                      const uint32_t a =
                          static_cast<uint32_t>((x / 8 + y / 8) % 2 == 0 ? 255 : 128);
                      return r << 24 | g << 16 | b << 8 | a;
                  }),
        makeImage(64, 64,
                  [](int x, int y) {
                      return static_cast<uint32_t>(x * 4) << 24 |
                             static_cast<uint32_t>(y * 4) << 16 | 0x80FFu;
                  }),
        makeImage(1, 1, [](int, int) { return 0x00000000u; }),
    };
    for (const RgbaImage& image : cases) {
        const RgbaImage decoded = decodePng(encodePng(image));
        check(decoded.width == image.width && decoded.height == image.height, "PNG size survives");
        check(decoded.pixels == image.pixels, "PNG pixels survive " + std::to_string(image.width) +
                                                  "x" + std::to_string(image.height));
    }
    // Relies on the loop above, because decodePng marks the filters it meets and the marks add up
    // over the images.
    for (int type = 0; type < 5; ++type)
        check(pngFiltersSeen[type], "PNG filter type " + std::to_string(type) + " exercised");
}

void testJpeg() {
    const RgbaImage smooth = makeImage(64, 48, [](int x, int y) {
        return static_cast<uint32_t>(x * 4) << 24 | static_cast<uint32_t>(y * 5) << 16 | 0x6000u |
               0xFFu;
    });
    const std::vector<uint8_t> file = encodeJpeg(smooth, 90);
    check(file == encodeJpeg(smooth, 90), "JPEG bytes are the same on every run");
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error handler is set before the decoder is created, because creation itself may report
    // through it. The standard handler ends the program on a fatal error, so a broken JPEG stops
    // the test run here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The library reads straight from this buffer, so file must stay alive and unchanged until
    // decoding is finished.
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output sizes are read after jpeg_start_decompress, which settles them.
    check(info.output_width == 64 && info.output_height == 48 && info.output_components == 3,
          "JPEG is 64x48 RGB");
    std::vector<uint8_t> row(info.output_width * 3);
    double worst = 0.0;
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on to the next
        // row.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < 64; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The source has four bytes per pixel and the decoded row three, so the offsets
                // differ. Alpha is not compared, as the JPEG does not carry it.
                const int original = smooth.pixels[(y * 64 + x) * 4 + c];
                worst = std::max(worst, std::fabs(static_cast<double>(row[x * 3 + c]) - original));
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // First row stays on top: a flipped picture would be off by up to 235 in red/green.
    check(worst <= 12.0, "JPEG keeps a smooth picture within a small error, rows in order");
}

void testTileFontLayout() {
    TileFontWriter writer;
    const std::vector<uint8_t> a(2 * 3 * 4, 0xAA);
    std::vector<uint8_t> b(4 * 4);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i);
    writer.addTile("a", 2, 3, a);
    writer.addTile("b", 1, 4, b);
    const std::vector<uint8_t> file = writer.encode();
    // Comparing nine bytes includes the zero after the name, which a string comparison would stop
    // at.
    check(std::memcmp(file.data(), "TileFile\0", 9) == 0, "tile font magic with its zero byte");
    check(readLe32(file, 9) == 1 && readLe32(file, 13) == 6408,
          "tile font header value and RGBA format");
    // The header is 9 bytes of magic and two 4-byte values, so the first record starts at 17.
    size_t at = 17;
    struct Expected {
        char tag;
        uint32_t rows;
        uint32_t columns;
        const std::vector<uint8_t>* pixels;
    };
    const Expected expected[] = {{'a', 2, 3, &a}, {'b', 1, 4, &b}};
    // A record is 15 zero bytes, 6 for the tag, 12 for the sizes, the pixels and 13 more, or 46
    // bytes plus pixels. Tile a takes 70 and tile b 62, so the file should end at 17 + 70 + 62 =
    // 149.
    for (const Expected& e : expected) {
        check(std::all_of(file.begin() + at, file.begin() + at + 15,
                          [](uint8_t v) { return v == 0; }),
              "leading reserved bytes");
        at += 15;
        check(readLe32(file, at) == 2 && file[at + 4] == static_cast<uint8_t>(e.tag) &&
                  file[at + 5] == 0,
              std::string("tag record for ") + e.tag);
        at += 6;
        check(readLe32(file, at) == e.rows && readLe32(file, at + 4) == e.columns &&
                  readLe32(file, at + 8) == 4,
              std::string("rows, columns and bytes per pixel for ") + e.tag);
        at += 12;
        check(std::equal(e.pixels->begin(), e.pixels->end(), file.begin() + at),
              std::string("pixels in order for ") + e.tag);
        // The 13 bytes after the pixels are stepped over without a look at their values. Their
        // number still matters, since a wrong one would shift the next record or miss the file's
        // end.
        at += e.pixels->size() + 13;
    }
    check(at == file.size(), "records follow each other with no gaps or trailer");
    bool threw = false;
    try {
        // A 2 by 2 tile needs 16 bytes, but a holds 24.
        writer.addTile("c", 2, 2, a);
    } catch (const std::invalid_argument&) {
        threw = true;
    }
    check(threw, "a tile whose pixel count does not match its size is refused");
}

bool near(float a, float b) {
    // Leaves room for float rounding, which an exact comparison would report as a failure.
    return std::fabs(a - b) < 1e-4f;
}

void testCompositing() {
    // Half-transparent red over transparent keeps its colour; over opaque blue it mixes evenly.
    Canvas canvas(2, 1);
    // Only the second pixel is painted, so the first still has the canvas's initial transparent
    // value and both cases fit in one canvas.
    canvas.setPixel(1, 0, Rgba{0, 0, 1, 1});
    const Rgba halfRed{1, 0, 0, 0.5f};
    canvas.blendPixel(0, 0, halfRed, 1.0f);
    canvas.blendPixel(1, 0, halfRed, 1.0f);
    const Rgba p0 = canvas.pixel(0, 0);
    const Rgba p1 = canvas.pixel(1, 0);
    check(near(p0.r, 1) && near(p0.b, 0) && near(p0.a, 0.5f),
          "over a transparent pixel the colour stays pure");
    check(near(p1.r, 0.5f) && near(p1.b, 0.5f) && near(p1.a, 1),
          "over an opaque pixel colours mix by alpha");

    // Erasing clears alpha but keeps the colour, so filtered edges do not turn grey.
    Canvas erase(4, 4, Rgba{0.2f, 0.3f, 0.4f, 1});
    // The square from 1 to 3 covers pixels 1 and 2 on both axes. Pixel (3, 2) touches its edge
    // from outside and so shows whether the erasing spills over.
    erase.eraseShape(roundedRectShape(1, 1, 3, 3, 0));
    check(near(erase.pixel(1, 1).a, 0) && near(erase.pixel(2, 2).a, 0),
          "erased pixels become transparent");
    check(near(erase.pixel(0, 0).a, 1) && near(erase.pixel(3, 2).a, 1),
          "pixels outside the erased shape keep alpha");
    check(near(erase.pixel(1, 1).g, 0.3f), "erased pixels keep their colour");

    // A canvas drawn onto another lands at its offset and is clipped at the edges.
    Canvas source(2, 2, Rgba{0, 1, 0, 1});
    source.setPixel(0, 0, Rgba{1, 0, 0, 1});
    Canvas target(2, 2, Rgba{0, 0, 1, 1});
    // At offset 1, 1 only the red top-left pixel falls inside the target. The other three lie
    // beyond its edges and must be clipped.
    target.drawCanvas(source, 1, 1);
    check(near(target.pixel(1, 1).r, 1) && near(target.pixel(1, 1).b, 0),
          "the source's top-left pixel lands at the offset");
    check(near(target.pixel(0, 0).b, 1) && near(target.pixel(1, 0).b, 1) &&
              near(target.pixel(0, 1).b, 1),
          "pixels above and left of the offset are untouched");

    // A transparent pixel contributes nothing to the colour of a downscaled pixel.
    Canvas pair(2, 1);
    pair.setPixel(0, 0, Rgba{1, 1, 1, 1});
    pair.setPixel(1, 0, Rgba{0, 0, 0, 0});
    // Weighted by alpha, red is 0.5 and alpha is 0.5, and dividing them gives back 1. A plain
    // average would mix in the black of the transparent pixel and give 0.5.
    const Rgba merged = pair.downscaled(1, 1).pixel(0, 0);
    check(near(merged.r, 1) && near(merged.a, 0.5f), "downscaling averages in premultiplied form");
}

void testShapeCoverage() {
    // Circles centred on the middle of row 5; a pixel's coverage follows the distance of its
    // centre.
    struct Case {
        float radius;
        int pixelX;
        float expected;
    };
    // The expected values follow radius - distance + 0.5, limited to 0 to 1. Pixel 8 has its
    // centre at 8.5, a distance of 3.5, so radius 3.0 gives 0, 3.25 gives 0.25 and 3.5 gives 0.5.
    const Case cases[] = {{3.0f, 5, 1.0f}, {3.0f, 7, 1.0f}, {3.0f, 8, 0.0f}, {3.0f, 2, 1.0f},
                          {3.0f, 1, 0.0f}, {3.5f, 8, 0.5f}, {3.5f, 1, 0.5f}, {3.25f, 8, 0.25f}};
    for (const Case& c : cases) {
        const Mask mask = shapeMask(circleShape(5.0f, 5.5f, c.radius), 10, 10);
        check(near(mask.at(c.pixelX, 5), c.expected),
              "circle of radius " + std::to_string(c.radius) + " covers pixel " +
                  std::to_string(c.pixelX) + " by " + std::to_string(c.expected));
    }

    // A dot grown by radius 2 covers what a disc of radius 2 would: full inside, half at the rim.
    Mask dot(9, 9);
    dot.set(4, 4, 1.0f);
    const Mask grown = dot.dilated(2.0f);
    struct Grown {
        int x;
        int y;
        float expected;
    };
    // The same rule applies with radius 2 around the dot. Pixel (6, 4) is 2 away and gets 0.5; (5,
    // 6) is the square root of 5 away and gets about 0.26; (6, 6) is about 2.83 away and gets
    // nothing.
    const Grown grownCases[] = {{4, 4, 1.0f},
                                {5, 4, 1.0f},
                                {6, 4, 0.5f},
                                {4, 2, 0.5f},
                                {7, 4, 0.0f},
                                {6, 6, 0.0f},
                                {5, 6, 2.5f - std::sqrt(5.0f)}};
    for (const Grown& g : grownCases) {
        check(near(grown.at(g.x, g.y), g.expected),
              "dilated dot at (" + std::to_string(g.x) + ", " + std::to_string(g.y) + ")");
    }
}

} // namespace

int main() {
    testTgaRoundTrip();
    testPngRoundTrip();
    testJpeg();
    testTileFontLayout();
    testCompositing();
    testShapeCoverage();
    // Tested after the whole set has run, so the count covers every test and the exit code tells a
    // build script whether something failed.
    if (failures > 0) {
        std::cerr << failures << " check(s) failed\n";
        return 1;
    }
    std::cout << "all writer and canvas checks passed\n";
    return 0;
}
