/* Stands in for libtiff in a handheld's bundle. SDL_image links libtiff for TIFF pictures, which
 * a game for a 320 x 240 handheld has no use for, and libtiff brings 1 to 2.5 MB of compressors
 * with it. Every call here fails as libtiff does on a file it cannot open, so SDL_image refuses a
 * TIFF with an error and loads every other kind as before. Built with -ffreestanding -nostdlib:
 * it needs nothing, not even the C library. */
#include <stddef.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

typedef void *(*TiffProc)(void);

EXPORT void *TIFFClientOpen(const char *name, const char *mode, void *handle, TiffProc read, TiffProc write,
                            TiffProc seek, TiffProc close, TiffProc size, TiffProc map, TiffProc unmap)
{
    (void)name, (void)mode, (void)handle, (void)read, (void)write;
    (void)seek, (void)close, (void)size, (void)map, (void)unmap;
    return NULL;
}

EXPORT void TIFFClose(void *tiff)
{
    (void)tiff;
}

EXPORT int TIFFGetField(void *tiff, uint32_t tag, ...)
{
    (void)tiff, (void)tag;
    return 0;
}

EXPORT int TIFFReadRGBAImage(void *tiff, uint32_t width, uint32_t height, uint32_t *raster, int stop)
{
    (void)tiff, (void)width, (void)height, (void)raster, (void)stop;
    return 0;
}

/* No handler was set before: the previous one is none. */
EXPORT TiffProc TIFFSetErrorHandler(TiffProc handler)
{
    (void)handler;
    return NULL;
}
