// The decoded-size budget of pictures, read from their headers before any decoder runs.
// Internal to the framework; not installed.
#pragma once

#include <cstdint>
#include <cstdio>

/// The pixel sides a picture file's header gives; both 0 when the header is not one of the
/// kinds read here (PNG, BMP, GIF, JPEG, PCX, IFF ILBM/PBM, GIMP XCF, PNM).
struct PictureSides {
    std::int64_t width;
    std::int64_t height;
};

/// The sides from the header at the start of file; the file position is left anywhere.
PictureSides Report_PictureSides(std::FILE *file);
/// Why a picture must not be decoded for its size, or null: more than SPRITEFW_PICTURE_BYTES
/// at 4 bytes a pixel (GIF frames and JPEG's largest frame counted too).
const char *Report_OversizedPicture(std::FILE *file);
