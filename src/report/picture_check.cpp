// The checks of picture files and loaded surfaces that SDL's and SDL_image's loaders would
// mishandle: a PNG cut short, a BMP of an absurd size, a paletted surface without a palette.
#include "report/picture_check_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// True for a PNG file whose chunks run past its end or stop before IEND. SDL_image 1.2's PNG
// reader ignores short reads, so libpng goes on parsing stale bytes past the end, and some
// such files make it loop for ever; they are refused before it sees them.
bool PngIsTruncated(std::FILE *file)
{
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[8];
    bool truncated = false;
    if (std::fseek(file, 0, SEEK_SET) == 0 && std::fread(header, 1, sizeof header, file) == sizeof header &&
        std::memcmp(header, SIGNATURE, 8) == 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        long at = sizeof header;
        truncated = true;
        while (size >= 0 && at + 8 <= size && std::fseek(file, at, SEEK_SET) == 0 &&
               std::fread(header, 1, 8, file) == 8) {
            const std::uint32_t length = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                                         (std::uint32_t{header[2]} << 8) | header[3];
            // Length, type, data and CRC must all lie inside the file.
            if (length > 0x7fffffffu || static_cast<long long>(at) + 12 + length > size)
                break;
            if (std::memcmp(header + 4, "IEND", 4) == 0) {
                truncated = false;
                break;
            }
            at += 12 + static_cast<long>(length);
        }
    }
    return truncated;
}

std::uint32_t LittleEndian(const unsigned char *at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = (value << 8) | at[i];
    return value;
}

// True for a BMP file whose header gives a side longer than MAX_BMP_SIDE or a negative width.
// SDL's and SDL_image's BMP readers size the surface from it unchecked (a height of
// -268,435,456 asks calloc for 2^64 - 1.6 GB), so such files are refused before they read it.
constexpr std::int64_t MAX_BMP_SIDE = 8192;

bool BmpIsOversized(std::FILE *file)
{
    unsigned char header[26];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file) != sizeof header ||
        header[0] != 'B' || header[1] != 'M')
        return false;
    std::int64_t width;
    std::int64_t height;
    if (LittleEndian(header + 14, 4) == 12) { // the OS/2 header: 16-bit sides
        width = LittleEndian(header + 18, 2);
        height = LittleEndian(header + 20, 2);
    } else {
        width = static_cast<std::int32_t>(LittleEndian(header + 18, 4));
        height = static_cast<std::int32_t>(LittleEndian(header + 22, 4));
    }
    // A negative height is a top-down picture.
    return width < 0 || width > MAX_BMP_SIDE || height < -MAX_BMP_SIDE || height > MAX_BMP_SIDE;
}

} // namespace

const char *Report_UnusableSurface(const SDL_Surface *surface)
{
    const SDL_PixelFormat *format = surface->format;
    if (format == nullptr || format->BytesPerPixel < 1 || format->BytesPerPixel > 4)
        return "unsupported pixel size";
    if (format->BitsPerPixel <= 8 && format->palette == nullptr)
        return "paletted picture without a palette";
    if (surface->w > 0 && surface->h > 0 && surface->pixels == nullptr)
        return "picture without pixels";
    return nullptr;
}

const char *Report_UnsafeFile(const char *path)
{
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr; // the loader says why
    const char *reason = nullptr;
    if (PngIsTruncated(file))
        reason = "truncated PNG";
    else if (BmpIsOversized(file))
        reason = "BMP wider or higher than 8192 pixels";
    std::fclose(file);
    return reason;
}
