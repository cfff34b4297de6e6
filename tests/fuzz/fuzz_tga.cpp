// Any bytes handed to the TGA decoder: it must never read or write outside its
// buffers, and a picture it returns must be whole and match the file's header.
#include "assets/tga_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t WIDTH_OFFSET = 12;
constexpr std::size_t HEIGHT_OFFSET = 14;
constexpr int RGB_BYTES = 3;
constexpr int RGBA_BYTES = 4;

int readLittleEndian16(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<Image> image = decodeTga(data, size);
    if (!image) {
        return 0;
    }
    check(image->bytesPerPixel == RGB_BYTES || image->bytesPerPixel == RGBA_BYTES);
    check(image->width == readLittleEndian16(data + WIDTH_OFFSET));
    check(image->height == readLittleEndian16(data + HEIGHT_OFFSET));
    check(image->pixels.size() == static_cast<std::size_t>(image->width) *
                                      static_cast<std::size_t>(image->height) *
                                      static_cast<std::size_t>(image->bytesPerPixel));
    return 0;
}
