/* Pictures for the browser kit, as SDL_image 1.2 gives them: PNG over libpng with SDL_image's
   choices (16-bit channels cut to 8, small depths unpacked, grey scaled to 8 bits, a palette
   kept as an 8-bit surface whose one fully transparent entry becomes its colour key, any
   other transparency turned into an alpha channel, grey with alpha widened to RGBA, a single
   transparent colour of a true-colour picture as its colour key), and BMP through SDL. */
#include <stdlib.h>
#include <string.h>

#include <png.h>

#include "SDL_image.h"

/* Decides from a source's leading bytes whether it holds a PNG or a BMP and decodes it into a new
   SDL surface. The loaders that take a name or a stream lead to one dispatcher, which calls the
   two signature tests; each test puts the read position back, so the decoder starts at the same
   byte. PNG decoding reads through callbacks on the SDL stream, and a libpng error jumps back into
   the loader, which releases what it had built. */
int IMG_isPNG(SDL_RWops *src)
{
	unsigned char magic[8];
	int start, is = 0;
	if (!src)
		return 0;
	start = SDL_RWtell(src);
	/* A source shorter than eight bytes fails the read and leaves the answer 0. */
	if (SDL_RWread(src, magic, 1, sizeof magic) == sizeof magic)
		is = png_sig_cmp(magic, 0, sizeof magic) == 0;
	SDL_RWseek(src, start, RW_SEEK_SET);
	return is;
}

static int IMG_isBMP(SDL_RWops *src)
{
	char magic[2];
	int start, is = 0;
	start = SDL_RWtell(src);
	if (SDL_RWread(src, magic, 1, sizeof magic) == sizeof magic)
		is = magic[0] == 'B' && magic[1] == 'M';
	SDL_RWseek(src, start, RW_SEEK_SET);
	return is;
}

static void IMG_PngRead(png_structp png, png_bytep area, png_size_t size)
{
	SDL_RWops *src = (SDL_RWops *)png_get_io_ptr(png);
	/* The size is asked for as one block, so a short read counts as failure; png_error does not
	   return. */
	if (SDL_RWread(src, area, size, 1) != 1)
		png_error(png, "Read error");
}

/* libpng requires that an error handler never returns, so this stores the message for SDL_GetError
   and jumps to the setjmp in IMG_LoadPNG_RW. */
static void IMG_PngError(png_structp png, png_const_charp message)
{
	SDL_SetError("%s", message);
	png_longjmp(png, 1);
}

static void IMG_PngWarning(png_structp png, png_const_charp message)
{
	(void)png;
	(void)message;
}

SDL_Surface *IMG_LoadPNG_RW(SDL_RWops *src)
{
	int start;
	png_structp png;
	png_infop info;
	png_uint_32 width, height;
	int depth, colour, interlace, channels, ckey = -1, row;
	png_color_16 *transv = NULL;
	/* Kept in volatiles: libpng's errors come back through longjmp. */
	SDL_Surface *volatile surface = NULL;
	png_bytep *volatile rows = NULL;

	if (!src)
		return NULL;
	start = SDL_RWtell(src);
	png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, IMG_PngError, IMG_PngWarning);
	if (!png) {
		SDL_SetError("Couldn't allocate memory for PNG file or incompatible PNG dll");
		return NULL;
	}
	info = png_create_info_struct(png);
	if (!info) {
		png_destroy_read_struct(&png, NULL, NULL);
		SDL_SetError("Couldn't create image information for PNG file");
		return NULL;
	}
	/* Every later png_error lands here. rows and surface are still NULL if the error came before
	   they were made, and the source goes back to where it started but stays open. */
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, NULL);
		free(rows);
		if (surface)
			SDL_FreeSurface(surface);
		SDL_RWseek(src, start, RW_SEEK_SET);
		return NULL;
	}
	png_set_read_fn(png, src, IMG_PngRead);
	png_read_info(png, info);
	png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, NULL, NULL);

	png_set_strip_16(png);
	/* Samples of 1, 2 or 4 bits are spread to one byte each, so a small palette picture still
	   fills an 8-bit surface. */
	png_set_packing(png);
	if (colour == PNG_COLOR_TYPE_GRAY)
		png_set_expand(png);
	if (png_get_valid(png, info, PNG_INFO_tRNS)) {
		int count, i, t = -1;
		png_bytep trans;
		png_get_tRNS(png, info, &trans, &count, &transv);
		if (colour == PNG_COLOR_TYPE_PALETTE) {
			/* One entry fully transparent and the rest opaque is a colour key. */
			for (i = 0; i < count; i++) {
				if (trans[i] == 0) {
					if (t >= 0)
						break;
					t = i;
				} else if (trans[i] != 255) {
					break;
				}
			}
			/* The index is a key only if the loop ran to its end. Alphas {255, 0, 255} give key 1;
			   {0, 0} or {255, 128} break out early and are expanded to an alpha channel. All
			   opaque leaves -1, no key. */
			if (i == count)
				ckey = t;
			else
				png_set_expand(png);
		} else {
			ckey = 0;
		}
	}
	if (colour == PNG_COLOR_TYPE_GRAY_ALPHA)
		png_set_gray_to_rgb(png);
	/* Applies the requested conversions to info, so the second header read describes the rows as
	   they will be delivered, for example four channels for an expanded palette. */
	png_read_update_info(png, info);
	png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, NULL, NULL);

	channels = png_get_channels(png, info);
	{
	Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
	if (colour != PNG_COLOR_TYPE_PALETTE) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
		/* libpng delivers bytes in the order R, G, B, A, so red is the lowest byte of a
		   little-endian pixel. */
		rmask = 0x000000FF;
		gmask = 0x0000FF00;
		bmask = 0x00FF0000;
		amask = channels == 4 ? 0xFF000000 : 0;
#else
		/* With three channels the masks move down one byte: red becomes 0x00FF0000 and alpha drops
		   out to 0. */
		int shift = channels == 4 ? 0 : 8;
		rmask = 0xFF000000 >> shift;
		gmask = 0x00FF0000 >> shift;
		bmask = 0x0000FF00 >> shift;
		amask = 0x000000FF >> shift;
#endif
	}
	surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, depth * channels, rmask, gmask, bmask, amask);
	}
	if (!surface)
		png_error(png, "Out of memory");
	if (ckey != -1) {
		/* For a palette picture ckey is already the index; otherwise the 0 was only a marker,
		   replaced here by the pixel value of the transparent colour. */
		if (colour != PNG_COLOR_TYPE_PALETTE)
			ckey = SDL_MapRGB(surface->format, (Uint8)transv->red, (Uint8)transv->green, (Uint8)transv->blue);
		SDL_SetColorKey(surface, SDL_SRCCOLORKEY, ckey);
	}
	rows = (png_bytep *)malloc(sizeof(png_bytep) * height);
	if (!rows)
		png_error(png, "Out of memory");
	/* The row pointers aim into the surface itself, stepping by pitch, so libpng decodes in place. */
	for (row = 0; row < (int)height; row++)
		rows[row] = (png_bytep)surface->pixels + row * surface->pitch;
	png_read_image(png, rows);

	if (surface->format->palette) {
		SDL_Palette *palette = surface->format->palette;
		int count = 0, i;
		png_colorp colours;
		if (colour == PNG_COLOR_TYPE_GRAY) {
			palette->ncolors = 256;
			for (i = 0; i < 256; i++)
				palette->colors[i].r = palette->colors[i].g = palette->colors[i].b = (Uint8)i;
		} else if (png_get_PLTE(png, info, &colours, &count) && count > 0) {
			palette->ncolors = count;
			for (i = 0; i < count; i++) {
				palette->colors[i].r = colours[i].red;
				palette->colors[i].g = colours[i].green;
				palette->colors[i].b = colours[i].blue;
			}
		}
	}
	/* The palette was copied from memory info owns, so this must come last. The surface now
	   belongs to the caller. */
	png_destroy_read_struct(&png, &info, NULL);
	free(rows);
	return surface;
}

SDL_Surface *IMG_LoadTyped_RW(SDL_RWops *src, int freesrc, char *type)
{
	SDL_Surface *image = NULL;
	if (!src) {
		SDL_SetError("Passed a NULL data source");
		return NULL;
	}
	if (IMG_isPNG(src)) {
		image = IMG_LoadPNG_RW(src);
	} else if (IMG_isBMP(src)) {
		/* The 0 keeps the source open, leaving the close to freesrc below. */
		image = SDL_LoadBMP_RW(src, 0);
	} else {
		(void)type;
		SDL_SetError("Unsupported image format");
	}
	if (freesrc)
		SDL_RWclose(src);
	return image;
}

SDL_Surface *IMG_Load_RW(SDL_RWops *src, int freesrc)
{
	return IMG_LoadTyped_RW(src, freesrc, NULL);
}

SDL_Surface *IMG_Load(const char *file)
{
	SDL_RWops *src = SDL_RWFromFile(file, "rb");
	const char *ext = strrchr(file, '.');
	if (ext)
		ext++;
	if (!src)
		return NULL;
	/* The source was opened here, so it is handed over to be closed; the extension has no say in
	   the format. */
	return IMG_LoadTyped_RW(src, 1, (char *)ext);
}
