// Writes every picture and font file of the game into one directory.
// Usage: assetgen <data-dir> [<preview-dir>]
#include <cstdlib>
#include <iostream>
#include <string>

#include "assets.h"
#include "image_writers.h"
#include "tile_font_writer.h"

using namespace assetgen;

namespace {

constexpr int JPEG_QUALITY = 90;
// Used when ASSETGEN_FONT_DIR is unset. A variable set to an empty string still counts as set,
// because main tests the pointer and not the text.
constexpr const char* DEFAULT_FONT_DIRECTORY = "/usr/share/fonts/truetype/dejavu";

RgbaImage toImage(const Canvas& canvas, bool dither) {
    return RgbaImage{canvas.width(), canvas.height(), canvas.toRgba8(dither)};
}

// Game files are written on each run, previews only when a preview directory was given. The paths
// are joined with a plain slash, and neither directory is created here.
class Output {
  public:
    Output(std::string dataDirectory, std::string previewDirectory)
        : data_(std::move(dataDirectory)), preview_(std::move(previewDirectory)) {}

    void data(const std::string& name, const std::vector<uint8_t>& bytes) const {
        save(data_ + "/" + name, bytes);
    }

    void preview(const std::string& name, const Canvas& canvas) const {
        // Testing before encoding saves the PNG work when previews are off. Callers still paint
        // the mockups, since those are built as arguments before this runs.
        if (!preview_.empty())
            save(preview_ + "/" + name, encodePng(toImage(canvas, false)));
    }

  private:
    static void save(const std::string& path, const std::vector<uint8_t>& bytes) {
        // The message comes after the write, so a write that throws does not report the file as
        // written.
        writeFile(path, bytes);
        std::cout << "wrote " << path << " (" << bytes.size() << " bytes)\n";
    }

    std::string data_;
    std::string preview_;
};

void makeTileFont(const Fonts& fonts, const Output& out) {
    TileFontWriter writer;
    for (const char* tag = GLYPH_TAGS; *tag != '\0'; ++tag) {
        const Canvas tile = paintGlyphTile(fonts, *tag);
        // Rows come before columns. A swap would pass addTile's check of the pixel count, as 2 by
        // 3 and 3 by 2 need the same bytes, but the tile's shape would be wrong.
        writer.addTile(std::string(1, *tag), tile.height(), tile.width(), tile.toRgba8(false));
    }
    out.data("transFont.tle", writer.encode());
    out.preview("glyphs_preview.png", paintGlyphPreview(fonts));
}

void makeSphereMaps(const Output& out) {
    const Canvas red = paintRedBlockMap();
    out.data("redBlock.jpg", encodeJpeg(toImage(red, true), JPEG_QUALITY));
    out.preview("redBlock_preview.png", red);
    const Canvas chrome = paintChromeMap();
    out.data("chrome.jpg", encodeJpeg(toImage(chrome, true), JPEG_QUALITY));
    out.preview("chrome_preview.png", chrome);
}

void makeHud(const Fonts& fonts, const Output& out) {
    const Canvas hud = paintHud(fonts);
    // No dithering: flat areas stay flat, which keeps the run-length packets long.
    out.data("hud.tga", encodeTgaRle(toImage(hud, false)));
    out.preview("hud_preview.png", hud);
    out.preview("hud_ingame_preview.png", paintHudMockup(fonts, hud));
}

void makeMenu(const Fonts& fonts, const Output& out) {
    const Canvas menu = paintMenu(fonts);
    out.data("menu3.jpg", encodeJpeg(toImage(menu, true), JPEG_QUALITY));
    out.preview("menu_preview.png", menu);
    // Entries count from 0, so 1 puts the bar on HIGH SCORES.
    out.preview("menu_selected_preview.png", paintMenuMockup(menu, 1));
}

void makeIcon(const Output& out) {
    const Canvas icon = paintIcon();
    out.data("zorblax.png", encodePng(toImage(icon, false)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: " << argv[0] << " <data-dir> [<preview-dir>]\n";
        return EXIT_FAILURE;
    }
    const char* fontDirectory = std::getenv("ASSETGEN_FONT_DIR");
    try {
        // The fonts are set up first, so a throw here ends the run before a file is written. A
        // later throw leaves the files already finished in place.
        const Fonts fonts(fontDirectory != nullptr ? fontDirectory : DEFAULT_FONT_DIRECTORY);
        const Output out(argv[1], argc == 3 ? argv[2] : "");
        makeTileFont(fonts, out);
        makeSphereMaps(out);
        makeHud(fonts, out);
        makeMenu(fonts, out);
        makeIcon(out);
    } catch (const std::exception& error) {
        std::cerr << "assetgen: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
