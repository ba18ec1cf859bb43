#include <spritefw/frame_loop.h>
#include "frame/frame_loop_internal.h"

#include <cstdio>

namespace {

// Every debug line is formatted here and copied by the print call, so the
// loop allocates nothing per frame.
char textBuffer[128];
constexpr int TEXT_LIMIT = 127;

void PrintLine(const FrameLoopOps *ops)
{
    ops->print(ops->context, textBuffer);
}

} // namespace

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

    std::snprintf(textBuffer, TEXT_LIMIT, "%d", loop->stepCount);
    PrintLine(ops);
    std::snprintf(textBuffer, TEXT_LIMIT, "Work Time : W%02d/D%02d/%d", loop->workTime, loop->drawTime, FRAME_MS);
    PrintLine(ops);
    std::snprintf(textBuffer, TEXT_LIMIT, "Frame Skip : %d", loop->frameSkip);
    PrintLine(ops);
    std::snprintf(textBuffer, TEXT_LIMIT, "Key Input : %x", static_cast<unsigned>(ops->buttons(context)));
    PrintLine(ops);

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
