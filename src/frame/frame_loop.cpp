// The paced frame loop: logic steps with frame skip, the hook before the render (the
// debug lines for FrameLoop_RunFrame), the render and the wait that keeps 16 ms frames;
// FrameLoop_Run, the same frame on SDL's clock, and its SPRITEFW_SAVE_FRAME.
#include <spritefw/frame_loop.h>
#include <spritefw/input.h>
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "frame/frame_loop_internal.h"

#include <SDL.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Every debug line is formatted here and copied by the print call, so the
// loop allocates nothing per frame.
char textBuffer[128];
constexpr int TEXT_LIMIT = 127;

// Formats the loop's four debug lines and hands each to print.
template <typename Print>
void DebugLines(const FrameLoop *loop, PadButtons buttons, Print print)
{
    std::snprintf(textBuffer, TEXT_LIMIT, "%d", loop->stepCount);
    print(textBuffer);
    std::snprintf(textBuffer, TEXT_LIMIT, "Work Time : W%02d/D%02d/%d", loop->workTime, loop->drawTime, FRAME_MS);
    print(textBuffer);
    std::snprintf(textBuffer, TEXT_LIMIT, "Frame Skip : %d", loop->frameSkip);
    print(textBuffer);
    std::snprintf(textBuffer, TEXT_LIMIT, "Key Input : %x", static_cast<unsigned>(buttons));
    print(textBuffer);
}

// The debug lines through the ops' own print and pad, as FrameLoop_RunFrame gives them.
void OpsDebugLines(void *opsPointer, const FrameLoop *loop)
{
    const FrameLoopOps *ops = static_cast<const FrameLoopOps *>(opsPointer);
    DebugLines(loop, ops->buttons(ops->context), [ops](const char *line) { ops->print(ops->context, line); });
}

// One frame: the logic steps, beforeRender(hookData, loop) (may be null), the render and
// the wait. FrameLoop_RunFrame and FrameLoop_Run differ only in the hook.
int RunFrame(FrameLoop *loop, const FrameLoopOps *ops, FrameLoopHook beforeRender, void *hookData)
{
    void *context = ops->context;

    for (std::int32_t i = 0; i <= loop->frameSkip;) {
        // Wraps instead of overflowing after 2^31 steps.
        loop->stepCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(loop->stepCount) + 1u);
        ops->poll(context);
        const int result = ops->update(context, loop->stepCount);
        i++;
        // A loading step or a quit ends the steps and restarts the frame clock.
        if (result == 0 || ops->quitRequested(context)) {
            loop->frameStart = ops->getTicks(context);
            break;
        }
    }

    if (beforeRender != nullptr)
        beforeRender(hookData, loop);

    loop->workTime = FrameLoop_Elapsed(ops->getTicks(context), loop->frameStart);
    ops->render(context);
    loop->drawTime = FrameLoop_Elapsed(ops->getTicks(context), loop->frameStart);

    // The wait is taken from the time before the render, not after it.
    const int wait = FrameLoop_WaitTime(loop->workTime);
    if (wait > 0)
        ops->delay(context, static_cast<Uint32>(wait));

    const int quit = ops->quitRequested(context);
    loop->frameSkip = FrameLoop_NextSkip(loop->drawTime);
    loop->frameStart = ops->getTicks(context);
    return quit;
}

} // namespace

void FrameLoop_PrintDebugLines(const FrameLoop *loop, PadButtons buttons)
{
    DebugLines(loop, buttons, [](const char *line) { Text_Print(line); });
}

int FrameLoop_WaitTime(std::int32_t workTime)
{
    // One unsigned test covers 0..15; negative W wraps to a large value and waits nothing.
    // Subtracting in unsigned keeps the extreme W values free of signed overflow.
    const std::uint32_t fromLast = static_cast<std::uint32_t>(FRAME_MS - 1) - static_cast<std::uint32_t>(workTime);
    if (fromLast <= static_cast<std::uint32_t>(FRAME_MS - 1))
        return FRAME_MS - workTime;
    return 0;
}

std::int32_t FrameLoop_NextSkip(std::int32_t drawTime)
{
    return drawTime / FRAME_MS;
}

std::int32_t FrameLoop_Elapsed(Uint32 now, Uint32 start)
{
    return static_cast<std::int32_t>(now - start);
}

void FrameLoop_Init(FrameLoop *loop, Uint32 frameStart)
{
    loop->stepCount = 0;
    loop->frameSkip = 0;
    loop->frameStart = frameStart;
    loop->workTime = 0;
    loop->drawTime = 0;
}

int FrameLoop_RunFrame(FrameLoop *loop, const FrameLoopOps *ops)
{
    return RunFrame(loop, ops, OpsDebugLines, const_cast<FrameLoopOps *>(ops));
}

namespace {

// What FrameLoop_Run's frames call back into.
struct RunState {
    SpriteBase *base;
    FrameLoopStep step;
    FrameLoopHook beforeRender;
    void *userData;
    int frames;
    int saveFrame; // 0: none
    const char *saveFile;
};

// The ops of a game's loop: SDL's clock, the pads, the debug text and the sprite base.
Uint32 Ticks(void *) { return SDL_GetTicks(); }
void Delay(void *, Uint32 ms) { SDL_Delay(ms); }
void Poll(void *) { Input_Poll(); }
int QuitRequested(void *) { return Input_QuitRequested(); }
PadButtons Buttons(void *) { return Input_GetButtons(0); }
void Print(void *, const char *text) { Text_Print(text); }

int Step(void *context, int stepCount)
{
    RunState *run = static_cast<RunState *>(context);
    return run->step(run->userData, stepCount);
}

void BeforeRender(void *context, const FrameLoop *loop)
{
    RunState *run = static_cast<RunState *>(context);
    if (run->beforeRender != nullptr)
        run->beforeRender(run->userData, loop);
}

void Render(void *context)
{
    RunState *run = static_cast<RunState *>(context);
    run->frames++;
    if (run->frames == run->saveFrame)
        SpriteBase_SaveFrame(run->base, run->saveFile);
    SpriteBase_Render(run->base);
}

} // namespace

bool FrameLoop_ParseSaveFrame(const char *text, int *frame, const char **file)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != ':' || end[1] == '\0' || value < 1 || value > INT_MAX)
        return false;
    *frame = static_cast<int>(value);
    *file = end + 1;
    return true;
}

int FrameLoop_Run(SpriteBase *base, FrameLoopStep step, FrameLoopHook beforeRender, void *userData)
{
    if (base == nullptr || step == nullptr)
        return 0;
    RunState run = {base, step, beforeRender, userData, 0, 0, nullptr};
    const char *save = std::getenv("SPRITEFW_SAVE_FRAME");
    if (save != nullptr && !FrameLoop_ParseSaveFrame(save, &run.saveFrame, &run.saveFile))
        std::fprintf(stderr, "spritefw: SPRITEFW_SAVE_FRAME=%s ignored: give FRAME:FILE, FRAME from 1\n", save);

    // The pad and print calls are those the debug lines would use; the game's own hook
    // takes their place before the render.
    const FrameLoopOps ops = {&run, Ticks, Delay, Poll, Step, QuitRequested, Buttons, Print, Render};
    FrameLoop loop;
    FrameLoop_Init(&loop, SDL_GetTicks());
    while (!RunFrame(&loop, &ops, BeforeRender, &run)) {
    }
    return run.frames;
}
