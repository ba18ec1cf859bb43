/* Stands in for libwebp in a handheld's bundle. SDL_image links libwebp for WebP pictures, which
 * a game for a 320 x 240 handheld has no use for. Reading a file's features fails as libwebp does
 * on one it does not support, so SDL_image refuses a WebP with an error before it decodes
 * anything and loads every other kind as before. Built with -ffreestanding -nostdlib. */
#include <stddef.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

/* libwebp's VP8_STATUS_UNSUPPORTED_FEATURE. */
enum { UNSUPPORTED_FEATURE = 4 };

EXPORT int WebPGetFeaturesInternal(const uint8_t *data, size_t size, void *features, int version)
{
    (void)data, (void)size, (void)features, (void)version;
    return UNSUPPORTED_FEATURE;
}

EXPORT uint8_t *WebPDecodeRGBInto(const uint8_t *data, size_t size, uint8_t *out, size_t outSize, int stride)
{
    (void)data, (void)size, (void)out, (void)outSize, (void)stride;
    return NULL;
}

EXPORT uint8_t *WebPDecodeRGBAInto(const uint8_t *data, size_t size, uint8_t *out, size_t outSize, int stride)
{
    (void)data, (void)size, (void)out, (void)outSize, (void)stride;
    return NULL;
}
