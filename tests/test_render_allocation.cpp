// Once running, a frame's render allocates nothing of its own: the sprite pass keeps its
// regions and the text overlay its surfaces from frame to frame.
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "test_support.h"
#include "text/text_state_internal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#define SPRITEFW_COUNTS_ALLOCATIONS 0
#else
#define SPRITEFW_COUNTS_ALLOCATIONS 1

#include <link.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
bool countAllocations = false;
int allocations = 0;

// Where SDL's own libraries are loaded. What SDL allocates inside its own calls (a blit
// map remade after an alpha change, say) differs from one SDL to the next and is not
// the framework's doing, so those calls are not counted.
struct AddressRange {
    std::uintptr_t start;
    std::uintptr_t end;
};
std::vector<AddressRange> sdlCode;

int NoteSdlLibrary(dl_phdr_info *info, std::size_t, void *)
{
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libSDL") == nullptr)
        return 0;
    for (int k = 0; k < info->dlpi_phnum; k++) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[k];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
            sdlCode.push_back({info->dlpi_addr + segment.p_vaddr, info->dlpi_addr + segment.p_vaddr + segment.p_memsz});
    }
    return 0;
}

void Count(const void *caller)
{
    if (!countAllocations)
        return;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(caller);
    for (const AddressRange &range : sdlCode)
        if (at >= range.start && at < range.end)
            return;
    allocations++;
}
} // namespace

// glibc's allocator under its own names; these stand in for it to count the calls.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *pointer, std::size_t size);

extern "C" void *malloc(std::size_t size)
{
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size)
{
    Count(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *pointer, std::size_t size)
{
    Count(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}
#endif

namespace {

TEST(RenderAllocation, FramesAfterTheFirstAllocateNothing)
{
#if !SPRITEFW_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "AddressSanitizer owns malloc in this build, so calls cannot be counted";
#else
    ScopedTempDir dir;
    std::ifstream font(Test_DataPath("ascii.bmp"), std::ios::binary);
    std::ostringstream sheet;
    sheet << font.rdbuf();
    dir.write("ascii.bmp", sheet.str());
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(Text_State()->ready, 0);
    SpriteBase_LoadImage(base, 0, Test_DataPath("check.png").c_str());
    SDL_Surface *picture = SpriteBase_GetImage(base, 0);
    ASSERT_NE(picture, nullptr);

    // Overlapping opaque sprites, some drawn at half alpha, and a turning one below them.
    constexpr int SHOWN = 63;
    for (int i = 0; i < SHOWN; i++) {
        Sprite *s = SpriteBase_GetSprite(base, i);
        Sprite_SetImage(s, 0, picture);
        s->visible = 1;
        s->w = 128;
        s->h = 128;
        s->alpha = i % 9 == 4 ? 128 : 255;
        if (i == 0) {
            s->scaleX = 1.4f;
            s->scaleY = 1.4f;
        }
    }
    int drawn = 0;
    auto frame = [&](int step) {
        for (int i = 0; i < SHOWN; i++) {
            Sprite *s = SpriteBase_GetSprite(base, i);
            s->x = (i * 53 + step * (1 + i % 5)) % 420 - 100;
            s->y = (i * 31 + step * (1 + i % 3)) % 340 - 100;
            if (i == 0)
                s->angle = static_cast<float>(step % 360);
        }
        Text_Print("Work Time : W00/D00/16");
        Text_Print("Key Input : 0");
        Text_DrawString("x", step % 320, step % 240);
        SpriteBase_Render(base);
        drawn++;
    };
    for (int step = 0; step < 5; step++)
        frame(step);
    dl_iterate_phdr(NoteSdlLibrary, nullptr);
    ASSERT_FALSE(sdlCode.empty());
    countAllocations = true;
    for (int step = 5; step < 400; step++)
        frame(step);
    countAllocations = false;
    EXPECT_EQ(drawn, 400);
    EXPECT_EQ(allocations, 0);

    SpriteBase_Destroy(base);
    SDL_Quit();
#endif
}

} // namespace
