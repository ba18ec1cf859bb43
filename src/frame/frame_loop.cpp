// The paced frame loop: logic steps with frame skip, the hook before the render (the
// debug lines for FrameLoop_RunFrame), the render and the wait that keeps 16 ms frames.
#include <spritefw/frame_loop.h>
#include <spritefw/game.h>
#include <spritefw/text.h>
#include "frame/frame_loop_internal.h"

#include <cstdio>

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
    return FrameLoop_RunFrameWith(loop, ops, OpsDebugLines, const_cast<FrameLoopOps *>(ops));
}

int FrameLoop_RunFrameWith(FrameLoop *loop, const FrameLoopOps *ops, FrameLoopHook beforeRender, void *hookData)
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
        // Steps that alone outlast the frame would make every frame longer than the last;
        // past the limit the rest are dropped and the game slows down instead of freezing.
        // The clock runs on, so the debug lines and the next frame skip tell the real time.
        if (FrameLoop_Elapsed(ops->getTicks(context), loop->frameStart) > FRAME_STEP_LIMIT_MS)
            break;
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
