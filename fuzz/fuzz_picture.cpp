// libFuzzer target: a picture file loaded into an image slot converted and raw, shown by a
// few sprites with arbitrary position, size, source offset, scale, angle, alpha and
// visibility, and two frames rendered on the dummy video driver.
// Input: one byte (1 + byte % 4 sprite records), the records, then the picture file.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int MAX_RECORDS = 4;
constexpr std::size_t RECORD_SIZE = 40;
constexpr int FRAMES = 2;

// The layout tools/gen/gen-fuzz-seeds.py writes.
struct SpriteRecord {
    std::int32_t x, y, w, h, srcX, srcY;
    float scaleX, scaleY, angle;
    std::uint8_t alpha, visible, slot, spare;
};
static_assert(sizeof(SpriteRecord) == RECORD_SIZE, "record layout");

std::string PicturePath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No font sheet here: the overlay stays off and this target exercises the sprites.
    Fuzz_Start("picture-fuzz");
    PicturePath = WorkDirectory + "/picture";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int records = size > 0 ? 1 + data[0] % MAX_RECORDS : 1;
    SpriteRecord record[MAX_RECORDS];
    std::memset(record, 0, sizeof record);
    const std::size_t header = 1 + records * RECORD_SIZE;
    if (size > 1)
        std::memcpy(record, data + 1, std::min(size, header) - 1);
    const std::uint8_t *picture = data + std::min(size, header);
    const std::size_t pictureSize = size - std::min(size, header);

    std::FILE *file = std::fopen(PicturePath.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(picture, 1, pictureSize, file) == pictureSize);
    Check(std::fclose(file) == 0);

    SpriteBase_LoadImage(Base, 0, PicturePath.c_str());
    SpriteBase_LoadImageRaw(Base, 1, PicturePath.c_str());
    SDL_Surface *converted = SpriteBase_GetImage(Base, 0);
    SDL_Surface *raw = SpriteBase_GetImage(Base, 1);
    // Both slots read the same file: what converts also loads as it is.
    Check(converted == nullptr || raw != nullptr);
    if (converted != nullptr)
        Check(converted->format->BitsPerPixel == SCREEN_BPP);

    for (int i = 0; i < records; i++) {
        Sprite *sprite = SpriteBase_GetSprite(Base, i);
        const SpriteRecord &r = record[i];
        const int slot = r.slot % 2;
        Sprite_SetImage(sprite, slot, SpriteBase_GetImage(Base, slot));
        sprite->visible = r.visible % 2;
        sprite->x = r.x;
        sprite->y = r.y;
        sprite->w = r.w;
        sprite->h = r.h;
        sprite->srcX = r.srcX;
        sprite->srcY = r.srcY;
        sprite->scaleX = r.scaleX;
        sprite->scaleY = r.scaleY;
        sprite->angle = r.angle;
        sprite->alpha = r.alpha;
    }
    for (int frame = 0; frame < FRAMES; frame++) {
        SpriteBase_Render(Base);
        // Each frame is cleared once shown.
        Check(Fuzz_IsClear(Base->screen));
    }
    // The next input starts from hidden sprites; its loads free these pictures.
    for (int i = 0; i < records; i++)
        SpriteBase_GetSprite(Base, i)->visible = 0;
    return 0;
}
