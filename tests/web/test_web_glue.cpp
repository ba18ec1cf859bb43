// The browser kit's own C parts on the desktop, against what they stand in for: its rand()
// against the C library's, and its PNG loader against SDL_image 1.2 on PNGs of every kind
// (written here with libpng: each colour type and depth, palettes with and without tRNS,
// interlaced), compared as surfaces: size, depth, masks, colour key, palette and pixels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
// With C linkage the linker matches these three functions by name alone, so a changed parameter
// list in the kit gives no link error here: the declarations must be kept in step by hand.
void WebRand_srand(unsigned int seed);
int WebRand_rand(void);
// The tests pass 1 as freesrc for each real source and never close it themselves, as with
// SDL_image's function of the same shape; a null type leaves the format to be found from the data.
SDL_Surface *WebImg_LoadTyped_RW(SDL_RWops *src, int freesrc, char *type);
}

namespace {

// Both generators get the same seed and are then drawn in lockstep, so the nth numbers are
// compared. The first difference ends the whole test, and its message gives the seed and the
// position.
TEST(WebRand, FollowsTheCLibrarysSequence)
{
    // The seeds include both ends of the unsigned range and the two values around the sign bit,
    // where signed and unsigned arithmetic on the seed would part.
    const unsigned seeds[] = {0u, 1u, 2u, 42u, 20260u, 123456789u, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    for (unsigned seed : seeds) {
        std::srand(seed);
        WebRand_srand(seed);
        for (int i = 0; i < 1000; i++)
            ASSERT_EQ(WebRand_rand(), std::rand()) << "seed " << seed << ", number " << i;
    }
}

struct PngCase {
    const char *name;
    int colour;       // PNG_COLOR_TYPE_...
    int depth;        // bits per channel
    // The difference between 1 and 2 matters for palettes only; for grey and RGB any value but 0
    // writes the same single transparent colour.
    int trns;         // 0 none, 1 one fully transparent entry or colour, 2 several or partial
    bool interlaced;
};

// A small picture of the kind: every channel runs over its range so cut or scaled bits show.
std::vector<unsigned char> WritePng(const PngCase &c, int w, int h)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back here. The empty
    // vector returned then is the failure signal that the caller checks before loading.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // libpng hands over the file piece by piece; the pointer to out comes back through
    // png_get_io_ptr, and each piece is appended.
    png_set_write_fn(png, &out, [](png_structp p, png_bytep data, png_size_t n) {
        auto *v = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
    }, nullptr);
    png_set_IHDR(png, info, w, h, c.depth, c.colour, c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette is filled to what the depth can index, 16 entries for 4 bits; 0 for the other
    // colour types also switches off the palette steps below.
    const int entries = c.colour == PNG_COLOR_TYPE_PALETTE ? (1 << c.depth) : 0;
    std::vector<png_color> palette(entries);
    // The casts wrap modulo 256: entry 7 is (3, 178, 38), since 7 * 37 = 259. The factors are odd,
    // so no two entries share a colour and a wrong index shows.
    for (int i = 0; i < entries; i++)
        palette[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5 + 3)};
    if (entries > 0)
        png_set_PLTE(png, info, palette.data(), entries);
    if (c.trns != 0) {
        if (c.colour == PNG_COLOR_TYPE_PALETTE) {
            // Entry 0 is opaque and entry 1 fully transparent. With trns 2, entry 2 is half
            // transparent, which a single colour key cannot express. Palette entries past the end
            // of tRNS count as opaque.
            png_byte alpha[3] = {255, 0, static_cast<png_byte>(c.trns == 2 ? 128 : 255)};
            png_set_tRNS(png, info, alpha, entries < 3 ? entries : 3, nullptr);
        } else {
            // One key serves both kinds: libpng takes gray for a grey picture and red, green and
            // blue for an RGB one.
            png_color_16 key{};
            key.gray = 1;
            key.red = 2;
            key.green = 3;
            key.blue = 4;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    // This writes the header, palette and transparency chunks, so all of them must be set before
    // it.
    png_write_info(png, info);
    const int channels = c.colour == PNG_COLOR_TYPE_RGB ? 3 : c.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : c.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Bits are rounded up to whole bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2 bytes, and 13
    // of 16-bit RGBA take 104.
    const int rowBytes = (w * channels * c.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(rowBytes));
    // The fixed start gives the same pixels on every run, so a failure can be repeated. Bytes come
    // from bits 16 to 23, as the low bits of such a generator repeat quickly; the first is 220.
    unsigned state = 12345;
    for (int y = 0; y < h; y++)
        for (int b = 0; b < rowBytes; b++) {
            state = state * 1103515245u + 12345u;
            rows[y][b] = static_cast<png_byte>(state >> 16);
        }
    if (entries > 0 && c.depth == 8) {
        // Indices beyond the palette are invalid PNG: keep them in range.
        for (auto &row : rows)
            for (auto &b : row)
                b = static_cast<png_byte>(b % entries);
    }
    // Interlacing goes over the picture several times, so libpng gets pointers to all rows at
    // once; rows must not be resized until the write is done.
    std::vector<png_bytep> pointers(h);
    for (int y = 0; y < h; y++)
        pointers[y] = rows[y].data();
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A failed ASSERT leaves only this function, so the caller still frees both surfaces and goes on
// to its next picture. The ASSERTs guard what later lines rely on: non-null surfaces, equal depth,
// equal palette size.
void ExpectSameSurface(SDL_Surface *want, SDL_Surface *got, const std::string &what)
{
    ASSERT_NE(want, nullptr) << what << ": SDL_image: " << IMG_GetError();
    ASSERT_NE(got, nullptr) << what << ": the kit's loader: " << SDL_GetError();
    EXPECT_EQ(got->w, want->w) << what;
    EXPECT_EQ(got->h, want->h) << what;
    const SDL_PixelFormat *wf = want->format, *gf = got->format;
    ASSERT_EQ(gf->BitsPerPixel, wf->BitsPerPixel) << what;
    EXPECT_EQ(gf->Rmask, wf->Rmask) << what;
    EXPECT_EQ(gf->Gmask, wf->Gmask) << what;
    EXPECT_EQ(gf->Bmask, wf->Bmask) << what;
    EXPECT_EQ(gf->Amask, wf->Amask) << what;
    EXPECT_EQ(got->flags & SDL_SRCCOLORKEY, want->flags & SDL_SRCCOLORKEY) << what;
    // The key value means something only while the flag is set, so it is not compared otherwise.
    if (want->flags & SDL_SRCCOLORKEY) {
        EXPECT_EQ(gf->colorkey, wf->colorkey) << what;
    }
    ASSERT_EQ(gf->palette != nullptr, wf->palette != nullptr) << what;
    if (wf->palette) {
        ASSERT_EQ(gf->palette->ncolors, wf->palette->ncolors) << what;
        for (int i = 0; i < wf->palette->ncolors; i++) {
            const SDL_Color a = wf->palette->colors[i], b = gf->palette->colors[i];
            EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << what << ": palette entry " << i;
        }
    }
    // Only the visible bytes of a row are compared, each surface stepping by its own pitch: 13
    // pixels of 24 bits are 39 bytes, and the padding after them may differ.
    const int bytes = want->w * wf->BytesPerPixel;
    for (int y = 0; y < want->h; y++)
        ASSERT_EQ(std::memcmp(static_cast<Uint8 *>(want->pixels) + y * want->pitch,
                              static_cast<Uint8 *>(got->pixels) + y * got->pitch, bytes), 0)
            << what << ": row " << y;
}

TEST(WebPictureLoader, GivesWhatSdlImageGives)
{
    const PngCase cases[] = {
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, 0, false},
        {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2, 0, false},
        {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, 0, false},
        {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8, 0, false},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, 0, false},
        {"grey 8-bit, a transparent grey", PNG_COLOR_TYPE_GRAY, 8, 1, false},
        {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0, false},
        {"grey and alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 0, false},
        {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, 0, false},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, 0, false},
        {"RGB 8-bit, a transparent colour", PNG_COLOR_TYPE_RGB, 8, 1, false},
        {"RGB 16-bit, a transparent colour", PNG_COLOR_TYPE_RGB, 16, 1, false},
        {"RGBA 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, false},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, 0, false},
        {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1, 0, false},
        {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2, 0, false},
        {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, 0, false},
        {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8, 0, false},
        {"palette 8-bit, one transparent entry", PNG_COLOR_TYPE_PALETTE, 8, 1, false},
        {"palette 4-bit, one transparent entry", PNG_COLOR_TYPE_PALETTE, 4, 1, false},
        {"palette 8-bit, a translucent entry", PNG_COLOR_TYPE_PALETTE, 8, 2, false},
        {"palette 2-bit, a translucent entry", PNG_COLOR_TYPE_PALETTE, 2, 2, false},
        {"RGB 8-bit interlaced", PNG_COLOR_TYPE_RGB, 8, 0, true},
        {"palette 4-bit interlaced", PNG_COLOR_TYPE_PALETTE, 4, 1, true},
    };
    for (const PngCase &c : cases) {
        // A width of 13 is no multiple of 8, so rows of 1, 2 and 4 bits end in a partly used byte.
        const std::vector<unsigned char> file = WritePng(c, 13, 7);
        ASSERT_FALSE(file.empty()) << c.name;
        // Each loader gets its own source over the same bytes, since reading moves the position;
        // file must outlive both loads.
        SDL_Surface *want = IMG_LoadTyped_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, const_cast<char *>("PNG"));
        SDL_Surface *got = WebImg_LoadTyped_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, const_cast<char *>("PNG"));
        ExpectSameSurface(want, got, c.name);
        SDL_FreeSurface(want);
        SDL_FreeSurface(got);
    }
}

TEST(WebPictureLoader, LoadsTheDataFolderAsSdlImage)
{
    for (const char *name : {"check.png", "ascii.bmp"}) {
        const std::string path = std::string(SPRITEFW_DATA_DIR) + "/" + name;
        SDL_Surface *want = IMG_Load(path.c_str());
        // The null type gives no hint, so the loader has to tell the PNG from the BMP by content.
        SDL_Surface *got = WebImg_LoadTyped_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, nullptr);
        ExpectSameSurface(want, got, name);
        SDL_FreeSurface(want);
        SDL_FreeSurface(got);
    }
}

TEST(WebPictureLoader, RefusesWhatIsNoPicture)
{
    const std::vector<unsigned char> good = WritePng({"RGB", PNG_COLOR_TYPE_RGB, 8, 0, false}, 5, 5);
    // The 40 bytes hold the 8-byte signature, the 25-byte IHDR chunk and 7 bytes more. Dropping
    // the last 20 removes the 12-byte IEND chunk, the image data's 4-byte CRC and the last 4 bytes
    // of the compressed stream.
    const std::vector<std::vector<unsigned char>> bad = {
        {},                                                         // empty
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'},              // no signature
        std::vector<unsigned char>(good.begin(), good.begin() + 40), // cut inside the header
        std::vector<unsigned char>(good.begin(), good.end() - 20),   // cut inside the image data
    };
    for (size_t i = 0; i < bad.size(); i++) {
        // An empty vector's data() may be null, so the empty case points at a real byte with size
        // 0.
        const unsigned char none = 0;
        SDL_RWops *src = SDL_RWFromConstMem(bad[i].empty() ? &none : bad[i].data(), static_cast<int>(bad[i].size()));
        SDL_Surface *got = WebImg_LoadTyped_RW(src, 1, nullptr);
        EXPECT_EQ(got, nullptr) << "case " << i;
        EXPECT_STRNE(SDL_GetError(), "") << "case " << i;
        // The expected null is fine here, as SDL_FreeSurface ignores it; a surface returned by
        // mistake is still freed.
        SDL_FreeSurface(got);
    }
    // A null source must be refused as well, with freesrc 0 because there is nothing to close.
    EXPECT_EQ(WebImg_LoadTyped_RW(nullptr, 0, nullptr), nullptr);
}

} // namespace
