/*
 * Encodes RGBA images, stored top row first with four bytes per pixel, into TGA, JPEG or PNG bytes
 * in memory, and writes byte vectors to disk. Each encoder builds the complete file as a vector,
 * which writeFile can then store. The TGA path packs rows into run-length packets from the bottom
 * up; the PNG path filters each row, compresses all rows together and wraps them in checksummed
 * chunks; the JPEG path hands rows to libjpeg and drops alpha. The encoders rely on pixels holding
 * width * height * 4 bytes and do not check it.
 */
#include "image_writers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <zlib.h>

namespace assetgen {

namespace {

constexpr int RGBA_BYTES = 4;
constexpr int RGB_BYTES = 3;

constexpr uint8_t TGA_TYPE_RLE_TRUE_COLOUR = 10;
constexpr uint8_t TGA_BITS_PER_PIXEL = 32;
// The low four bits give 8 alpha bits; the clear origin bits mean the first stored row is the
// bottom one, which encodeTgaRle's loop must match.
constexpr uint8_t TGA_DESCRIPTOR_ALPHA_8_LOWER_LEFT = 0x08;
// A packet header keeps count - 1 in seven bits, so 128 is the largest count; the eighth bit marks
// a run.
constexpr int TGA_MAX_PACKET = 128;
constexpr uint8_t TGA_RUN_FLAG = 0x80;
constexpr int TGA_COLOUR_MAP_FIELD_BYTES = 5;

constexpr uint8_t PNG_BIT_DEPTH = 8;
constexpr uint8_t PNG_COLOUR_TYPE_RGBA = 6;
constexpr int PNG_FILTER_COUNT = 5;
constexpr uint8_t PNG_FILTER_SUB = 1;
constexpr uint8_t PNG_FILTER_UP = 2;
constexpr uint8_t PNG_FILTER_AVERAGE = 3;
constexpr uint8_t PNG_FILTER_PAETH = 4;

// Keeps only the low 16 bits, so values must stay within 0 to 65535. 640 is stored as 0x80, 0x02.
void putLe16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void putBe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

bool samePixel(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// TGA stores blue, green, red, alpha, so red and blue trade places.
void putTgaPixel(std::vector<uint8_t>& out, const uint8_t* rgba) {
    out.push_back(rgba[2]);
    out.push_back(rgba[1]);
    out.push_back(rgba[0]);
    out.push_back(rgba[3]);
}

// Packets never cross a row, as TGA readers commonly expect.
void encodeTgaRow(std::vector<uint8_t>& out, const uint8_t* row, int width) {
    auto px = [row](int i) { return row + static_cast<size_t>(i) * RGBA_BYTES; };
    int i = 0;
    // Every pass consumes at least one pixel. The row A A B C C becomes 0x81 A, 0x00 B, 0x81 C: a
    // run of two, one literal pixel and another run of two.
    while (i < width) {
        int run = 1;
        while (i + run < width && run < TGA_MAX_PACKET && samePixel(px(i), px(i + run)))
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(TGA_RUN_FLAG | (run - 1)));
            putTgaPixel(out, px(i));
            i += run;
            continue;
        }
        // A literal packet stops just before the next equal pair, so that the pair can start a run
        // packet of its own.
        int count = 1;
        while (i + count < width && count < TGA_MAX_PACKET &&
               !(i + count + 1 < width && samePixel(px(i + count), px(i + count + 1)))) {
            ++count;
        }
        out.push_back(static_cast<uint8_t>(count - 1));
        for (int k = 0; k < count; ++k)
            putTgaPixel(out, px(i + k));
        i += count;
    }
}

// Returns whichever of left (a), up (b) and upper left (c) is nearest to a + b - c. The order of
// the tests settles ties and must stay, because PNG decoders repeat it. For 10, 20 and 15 the
// estimate is 15, so c wins.
uint8_t paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    if (pb <= pc)
        return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// Applies one PNG filter type to a scan line; `previous` is the unfiltered line above (zeros for
// the first).
std::vector<uint8_t> filterRow(uint8_t type, const uint8_t* row, const uint8_t* previous,
                               size_t length) {
    std::vector<uint8_t> out(length + 1);
    out[0] = type;
    for (size_t i = 0; i < length; ++i) {
        // Prediction works per channel, so the left neighbour is four bytes back; the first pixel
        // has none and uses 0.
        const int left = i >= RGBA_BYTES ? row[i - RGBA_BYTES] : 0;
        const int up = previous[i];
        const int upLeft = i >= RGBA_BYTES ? previous[i - RGBA_BYTES] : 0;
        int predicted = 0;
        switch (type) {
        case PNG_FILTER_SUB:
            predicted = left;
            break;
        case PNG_FILTER_UP:
            predicted = up;
            break;
        case PNG_FILTER_AVERAGE:
            // The sum is taken in int, so 200 and 100 average to 150 instead of wrapping at 256.
            predicted = (left + up) / 2;
            break;
        case PNG_FILTER_PAETH:
            predicted = paethPredictor(left, up, upLeft);
            break;
        default:
            break;
        }
        // The difference wraps modulo 256, which the decoder undoes by adding: 3 - 10 is stored as
        // 249.
        out[i + 1] = static_cast<uint8_t>(row[i] - predicted);
    }
    return out;
}

// The usual heuristic: the filter whose output has the smallest sum of signed magnitudes.
std::vector<uint8_t> bestFilteredRow(const uint8_t* row, const uint8_t* previous, size_t length) {
    std::vector<uint8_t> best;
    // Minus one means no candidate yet. Later filters must score strictly lower, so ties keep the
    // lowest filter number.
    long bestScore = -1;
    for (int type = 0; type < PNG_FILTER_COUNT; ++type) {
        std::vector<uint8_t> candidate =
            filterRow(static_cast<uint8_t>(type), row, previous, length);
        // Index 0 holds the filter type and is left out. Bytes count as signed, so 249 adds 7, not
        // 249.
        long score = 0;
        for (size_t i = 1; i < candidate.size(); ++i)
            score += std::abs(static_cast<int8_t>(candidate[i]));
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = std::move(candidate);
        }
    }
    return best;
}

// Needs a type of exactly four characters. The length field counts the data alone, while the
// checksum covers type and data; empty data is valid and is used for IEND.
void putPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    // Kept as an index, because the inserts below may move the vector's storage.
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    putBe32(out, static_cast<uint32_t>(crc));
}

} // namespace

std::vector<uint8_t> encodeTgaRle(const RgbaImage& image) {
    std::vector<uint8_t> out;
    out.push_back(0); // no image ID
    out.push_back(0); // no colour map
    out.push_back(TGA_TYPE_RLE_TRUE_COLOUR);
    out.insert(out.end(), TGA_COLOUR_MAP_FIELD_BYTES, 0);
    putLe16(out, 0); // x origin
    putLe16(out, 0); // y origin
    putLe16(out, image.width);
    putLe16(out, image.height);
    out.push_back(TGA_BITS_PER_PIXEL);
    out.push_back(TGA_DESCRIPTOR_ALPHA_8_LOWER_LEFT);
    const size_t rowBytes = static_cast<size_t>(image.width) * RGBA_BYTES;
    // Walks from the last row to the first to match the lower-left origin in the header.
    for (int y = image.height - 1; y >= 0; --y)
        encodeTgaRow(out, image.pixels.data() + y * rowBytes, image.width);
    return out;
}

std::vector<uint8_t> encodeJpeg(const RgbaImage& image, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = RGB_BYTES;
    info.in_color_space = JCS_RGB;
    // Must follow the input colour space, which it reads, and precede the quality and sampling
    // settings, which it would overwrite.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour keeps the thin coloured outlines of text clean.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    // Makes libjpeg work out Huffman tables for this image, which gives a smaller file for extra
    // work.
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * RGB_BYTES);
    while (info.next_scanline < info.image_height) {
        const uint8_t* source = image.pixels.data() +
                                static_cast<size_t>(info.next_scanline) * image.width * RGBA_BYTES;
        for (int x = 0; x < image.width; ++x) {
            for (int c = 0; c < RGB_BYTES; ++c)
                row[x * RGB_BYTES + c] = source[x * RGBA_BYTES + c];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and size are final only after jpeg_finish_compress. libjpeg allocated the buffer,
    // so it is copied here and then released with free.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> encodePng(const RgbaImage& image) {
    static const uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(std::begin(SIGNATURE), std::end(SIGNATURE));

    std::vector<uint8_t> header;
    putBe32(header, static_cast<uint32_t>(image.width));
    putBe32(header, static_cast<uint32_t>(image.height));
    header.push_back(PNG_BIT_DEPTH);
    header.push_back(PNG_COLOUR_TYPE_RGBA);
    header.push_back(0); // deflate
    header.push_back(0); // adaptive filtering
    header.push_back(0); // not interlaced
    putPngChunk(out, "IHDR", header);

    const size_t rowBytes = static_cast<size_t>(image.width) * RGBA_BYTES;
    std::vector<uint8_t> raw;
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + y * rowBytes;
        // Filters predict from original bytes, so this points into the image and not at filtered
        // output; the top row uses zeros.
        const uint8_t* previous = y > 0 ? row - rowBytes : zeros.data();
        const std::vector<uint8_t> filtered = bestFilteredRow(row, previous, rowBytes);
        raw.insert(raw.end(), filtered.begin(), filtered.end());
    }
    // The worst-case size goes in; compress2 replaces it with the real one, to which the vector is
    // then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    packed.resize(packedSize);
    putPngChunk(out, "IDAT", packed);
    putPngChunk(out, "IEND", {});
    return out;
}

// Replaces an existing file. A failed open leaves the stream in a failed state, so the check after
// the write reports that case too.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace assetgen
