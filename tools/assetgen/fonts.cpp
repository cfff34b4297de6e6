/*
 * Builds both faces from fixed file names appended to the directory with a slash.
 */
#include "assets.h"

namespace assetgen {

Fonts::Fonts(const std::string& directory)
    : bold(std::make_unique<FontFace>(directory + "/DejaVuSans-Bold.ttf")),
      condensedBold(std::make_unique<FontFace>(directory + "/DejaVuSansCondensed-Bold.ttf")) {}

} // namespace assetgen
