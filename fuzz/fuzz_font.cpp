// libFuzzer target: the input is the font sheet (ascii.bmp) the text overlay starts with;
// lines holding every byte value from 1 to 255 are printed and flushed over two frames, and
// the overlay must be clear after each flush.
#include "fuzz_support.h"

#include <spritefw/text.h>
#include "text/text_internal.h"
#include "text/text_state_internal.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // One display for the run; each input restarts only the overlay, as SpriteBase_Create does.
    Fuzz_Start("font-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen("ascii.bmp", "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);

    Text_Quit();
    Text_Init(Base, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP);
    // Every byte value but the terminator, in lines of at most 127: 1-127, 128-254, 255.
    char lines[3][TEXT_LINE_SIZE] = {};
    for (int c = 1; c <= 255; c++)
        lines[(c - 1) / (TEXT_LINE_SIZE - 1)][(c - 1) % (TEXT_LINE_SIZE - 1)] = static_cast<char>(c);
    for (int frame = 0; frame < 2; frame++) {
        // The second frame prints fewer, shorter lines over what the first one left.
        for (int i = frame; i < 3; i++)
            Text_Print(lines[i]);
        Text_DrawString(lines[frame], SCREEN_WIDTH - 20, SCREEN_HEIGHT - 4);
        SpriteBase_Render(Base);
        const TextOverlay *overlay = Text_State();
        // A module without a font keeps its queue; one that draws empties it and its overlay.
        if (overlay->ready) {
            Check(overlay->lineCount == 0);
            Check(Fuzz_IsClear(overlay->overlay));
        }
        Check(Fuzz_IsClear(Base->screen));
    }
    return 0;
}
