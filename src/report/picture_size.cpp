// Picture sides read from file headers, and the decoded-size budget: SDL_image sizes its
// surface from the header and decodes into it, so a small file with large sides (a 571 KB
// PNG of 14000 x 14000 takes 972 MB) is refused before it is decoded.
#include "report/picture_size_internal.h"

#include <spritefw/sprite_base.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr std::int64_t BYTES_PER_PIXEL = 4; // SDL_image's widest surface

std::uint32_t Big(const unsigned char *at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; i++)
        value = (value << 8) | at[i];
    return value;
}

std::uint32_t Little(const unsigned char *at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = (value << 8) | at[i];
    return value;
}

bool ReadAt(std::FILE *file, long at, unsigned char *into, std::size_t bytes)
{
    return std::fseek(file, at, SEEK_SET) == 0 && std::fread(into, 1, bytes, file) == bytes;
}

// JPEG: the largest frame header (SOF0 to SOF15 but DHT, JPG and DAC) among the markers.
PictureSides JpegSides(std::FILE *file)
{
    PictureSides sides = {0, 0};
    long at = 2;
    unsigned char marker[9];
    for (int markers = 0; markers < 4096 && ReadAt(file, at, marker, 4); markers++) {
        if (marker[0] != 0xff)
            break;
        const int type = marker[1];
        if (type == 0xd9 || type == 0xda) // end of image, start of scan
            break;
        const long length = static_cast<long>(Big(marker + 2, 2));
        if (type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc &&
            ReadAt(file, at, marker, 9)) {
            sides.height = std::max<std::int64_t>(sides.height, Big(marker + 5, 2));
            sides.width = std::max<std::int64_t>(sides.width, Big(marker + 7, 2));
        }
        if (length < 2)
            break;
        at += 2 + length;
    }
    return sides;
}

// GIF: the logical screen and every image descriptor of the file's frames that can be
// found by walking its blocks.
PictureSides GifSides(std::FILE *file, const unsigned char *header)
{
    PictureSides sides = {Little(header + 6, 2), Little(header + 8, 2)};
    long at = 13;
    if (header[10] & 0x80)
        at += 3L << ((header[10] & 7) + 1); // the global colour table
    unsigned char block[10];
    for (int blocks = 0; blocks < 65536 && ReadAt(file, at, block, 1); blocks++) {
        if (block[0] == 0x2c && ReadAt(file, at, block, 10)) { // an image
            sides.width = std::max<std::int64_t>(sides.width, Little(block + 1, 2) + Little(block + 5, 2));
            sides.height = std::max<std::int64_t>(sides.height, Little(block + 3, 2) + Little(block + 7, 2));
            at += 10;
            if (block[9] & 0x80)
                at += 3L << ((block[9] & 7) + 1);
            at += 1; // the LZW code size
        } else if (block[0] == 0x21) { // an extension: its label, then sub-blocks
            at += 2;
        } else {
            break;
        }
        // Sub-blocks, each a length byte and that many bytes, up to an empty one.
        unsigned char length = 0;
        while (ReadAt(file, at, &length, 1) && length != 0)
            at += 1 + length;
        at += 1;
    }
    return sides;
}

// PNM: "P1" to "P7"-less text header: magic, width, height, with # comments between.
PictureSides PnmSides(std::FILE *file)
{
    PictureSides sides = {0, 0};
    if (std::fseek(file, 2, SEEK_SET) != 0)
        return sides;
    std::int64_t values[2] = {0, 0};
    for (std::int64_t &value : values) {
        int c = std::fgetc(file);
        while (c == '#' || std::isspace(c)) {
            if (c == '#') {
                while (c != EOF && c != '\n')
                    c = std::fgetc(file);
            }
            c = std::fgetc(file);
        }
        if (!std::isdigit(c))
            return sides;
        for (int digits = 0; std::isdigit(c) && digits < 12; digits++) {
            value = value * 10 + (c - '0');
            c = std::fgetc(file);
        }
    }
    sides.width = values[0];
    sides.height = values[1];
    return sides;
}

} // namespace

PictureSides Report_PictureSides(std::FILE *file)
{
    unsigned char h[32];
    std::memset(h, 0, sizeof h);
    PictureSides none = {0, 0};
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(h, 1, sizeof h, file) < 4)
        return none;
    if (std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0)
        return {Big(h + 16, 4), Big(h + 20, 4)};
    if (h[0] == 'B' && h[1] == 'M') {
        if (Little(h + 14, 4) == 12) // the OS/2 header: 16-bit sides
            return {Little(h + 18, 2), Little(h + 20, 2)};
        const std::int64_t height = static_cast<std::int32_t>(Little(h + 22, 4));
        return {static_cast<std::int32_t>(Little(h + 18, 4)), height < 0 ? -height : height};
    }
    if (std::memcmp(h, "GIF8", 4) == 0)
        return GifSides(file, h);
    if (h[0] == 0xff && h[1] == 0xd8)
        return JpegSides(file);
    if (h[0] == 0x0a && h[2] == 1) // PCX: the window's corners, inclusive
        return {static_cast<std::int64_t>(Little(h + 8, 2)) - Little(h + 4, 2) + 1,
                static_cast<std::int64_t>(Little(h + 10, 2)) - Little(h + 6, 2) + 1};
    if (std::memcmp(h, "FORM", 4) == 0 && (std::memcmp(h + 8, "ILBM", 4) == 0 || std::memcmp(h + 8, "PBM ", 4) == 0) &&
        std::memcmp(h + 12, "BMHD", 4) == 0)
        return {Big(h + 20, 2), Big(h + 22, 2)};
    if (std::memcmp(h, "gimp xcf ", 9) == 0)
        return {Big(h + 14, 4), Big(h + 18, 4)};
    if (h[0] == 'P' && h[1] >= '1' && h[1] <= '6')
        return PnmSides(file);
    return none;
}

const char *Report_OversizedPicture(std::FILE *file)
{
    const PictureSides sides = Report_PictureSides(file);
    // Sides are below 2^32 here, so the product cannot overflow 64 bits.
    if (sides.width > 0 && sides.height > 0 && sides.width * sides.height > SPRITEFW_PICTURE_BYTES / BYTES_PER_PIXEL)
        return "picture larger than 16 MiB decoded (2048 x 2048 at 4 bytes a pixel)";
    return nullptr;
}
