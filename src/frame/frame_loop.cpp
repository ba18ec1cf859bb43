// The paced frame loop: logic steps with frame skip, the hook before the render (the
// debug lines for FrameLoop_RunFrame), the render and the wait that keeps 16 ms frames;
// FrameLoop_Run, the same frame on SDL's clock, and its SPRITEFW_SAVE_FRAME.
#include <spritefw/frame_loop.h>
#include <spritefw/input.h>
#include <spritefw/sprite_base.h>
#include <spritefw/text.h>
#include "frame/frame_loop_internal.h"
#include "frame/headless_run_internal.h"
#include "input/input_state_internal.h"
#include "report/verbose_internal.h"
#include "sprite/sprite_internal.h"

#include <SDL.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <string>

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
    HeadlessRun headless;
    const FrameLoop *loop;
    Uint32 virtualNow; // the loop's clock in the fixed step
    std::FILE *hashes; // null: none
    std::array<int, MAX_SPRITES> framesOffScreen; // when verbose: frames each sprite was wholly off
};

// Frames a shown sprite may stay wholly off the screen before SPRITEFW_VERBOSE tells it: 2 s.
constexpr int OFF_SCREEN_FRAMES = 120;

// True when nothing of a shown sprite can reach the screen: its rectangle, or the square
// box its turned and scaled picture is drawn in (taken generously), lies past an edge.
bool IsOffScreen(const Sprite &sprite, int width, int height)
{
    double x1 = sprite.x, y1 = sprite.y, x2 = double(sprite.x) + sprite.w, y2 = double(sprite.y) + sprite.h;
    if (sprite.scaleX != 1.0f || sprite.scaleY != 1.0f || sprite.angle != 0.0f) {
        const double scale = std::fmax(std::fabs(double(sprite.scaleX)), std::fabs(double(sprite.scaleY)));
        const double half = std::hypot(double(sprite.w), double(sprite.h)) * scale / 2 + 2;
        const double cx = sprite.x + sprite.w / 2, cy = sprite.y + sprite.h / 2;
        x1 = cx - half;
        y1 = cy - half;
        x2 = cx + half;
        y2 = cy + half;
    }
    return x2 <= 0 || y2 <= 0 || x1 >= width || y1 >= height;
}

// Tells once each sprite that is shown, with a picture, but has been off the screen long.
void CheckOffScreen(RunState *run)
{
    SpriteBase *base = run->base;
    for (int i = 0; i < MAX_SPRITES; i++) {
        const Sprite *sprite = base->sprites[i];
        int &frames = run->framesOffScreen[static_cast<std::size_t>(i)];
        if (sprite == nullptr || !sprite->visible || sprite->image == nullptr || sprite->w <= 0 || sprite->h <= 0 ||
            !IsOffScreen(*sprite, base->width, base->height)) {
            frames = 0;
            continue;
        }
        if (++frames == OFF_SCREEN_FRAMES)
            Report_Tell("sprite %d is shown but has been wholly off the screen for %d frames", i, OFF_SCREEN_FRAMES);
    }
}

// The ops of a game's loop: SDL's clock, the pads, the debug text and the sprite base; in
// the fixed step a virtual clock that only the wait moves, so every frame is one step.
Uint32 Ticks(void *context)
{
    const RunState *run = static_cast<const RunState *>(context);
    return run->headless.fixedStep ? run->virtualNow : SDL_GetTicks();
}
void Delay(void *context, Uint32 ms)
{
    RunState *run = static_cast<RunState *>(context);
    if (run->headless.fixedStep)
        run->virtualNow += ms;
    else
        SDL_Delay(ms);
}
void Poll(void *context)
{
    RunState *run = static_cast<RunState *>(context);
    Input_Poll();
    if (!run->headless.scripted)
        return;
    // The poll has kept the scripted bits as the previous ones; the script sets the new.
    // The step about to run is the loop's count, already raised.
    PadButtons pads[MAX_PADS];
    FrameLoop_ScriptPads(&run->headless.script, run->loop->stepCount, pads);
    for (int p = 0; p < MAX_PADS; p++)
        Input_State()->buttons[p] = pads[p];
}
int QuitRequested(void *context)
{
    const RunState *run = static_cast<const RunState *>(context);
    return Input_QuitRequested() || (run->headless.quitAfter > 0 && run->frames >= run->headless.quitAfter);
}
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

void HashFrame(void *context, const SDL_Surface *screen)
{
    RunState *run = static_cast<RunState *>(context);
    std::fprintf(run->hashes, "%" PRId32 " %016" PRIx64 "\n", run->loop->stepCount, FrameLoop_HashFrame(screen));
    // A line a frame as it happens: a test can watch the run's progress by it.
    std::fflush(run->hashes);
}

void Render(void *context)
{
    RunState *run = static_cast<RunState *>(context);
    run->frames++;
    // The fixed step saves by logic step, the same frame on every machine.
    const int count = run->headless.fixedStep ? run->loop->stepCount : run->frames;
    if (count == run->saveFrame)
        SpriteBase_SaveFrame(run->base, run->saveFile);
    if (Report_Verbose())
        CheckOffScreen(run);
    SpriteBase_Render(run->base);
}

// A test setting that cannot be right ends the run at once, so that no test passes by it.
[[noreturn]] void StopRun(const std::string &message)
{
    std::fprintf(stderr, "spritefw: %s\n", message.c_str());
    SDL_Quit();
    std::exit(EXIT_FAILURE);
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
    RunState run{};
    run.base = base;
    run.step = step;
    run.beforeRender = beforeRender;
    run.userData = userData;
    const char *save = std::getenv("SPRITEFW_SAVE_FRAME");
    if (save != nullptr && !FrameLoop_ParseSaveFrame(save, &run.saveFrame, &run.saveFile))
        std::fprintf(stderr, "spritefw: SPRITEFW_SAVE_FRAME=%s ignored: give FRAME:FILE, FRAME from 1\n", save);
    std::string error;
    if (!FrameLoop_ReadHeadless([](const char *name) -> const char * { return std::getenv(name); }, &run.headless,
                                &error))
        StopRun(error);
    if (!run.headless.hashPath.empty()) {
        run.hashes = std::fopen(run.headless.hashPath.c_str(), "w");
        if (run.hashes == nullptr)
            StopRun(FrameLoop_Format("SPRITEFW_FRAME_HASHES=%s: cannot write it: %s", run.headless.hashPath.c_str(),
                                     std::strerror(errno)));
        SpriteBase_SetFrameDone(HashFrame, &run);
    }

    // The pad and print calls are those the debug lines would use; the game's own hook
    // takes their place before the render.
    const FrameLoopOps ops = {&run, Ticks, Delay, Poll, Step, QuitRequested, Buttons, Print, Render};
    FrameLoop loop;
    run.loop = &loop;
    FrameLoop_Init(&loop, Ticks(&run));
    while (!RunFrame(&loop, &ops, BeforeRender, &run)) {
    }
    if (run.hashes != nullptr) {
        SpriteBase_SetFrameDone(nullptr, nullptr);
        const bool written = std::fclose(run.hashes) == 0;
        run.hashes = nullptr;
        if (!written)
            StopRun(FrameLoop_Format("SPRITEFW_FRAME_HASHES=%s: could not be written in full", run.headless.hashPath.c_str()));
    }
    const InputScript &script = run.headless.script;
    if (run.headless.scripted && script.next < script.lines.size()) {
        const InputScriptLine &line = script.lines[script.next];
        StopRun(FrameLoop_Format("%s:%d: step %d is beyond the run, which ended at step %d", script.path.c_str(),
                                 line.lineNumber, static_cast<int>(line.step), static_cast<int>(loop.stepCount)));
    }
    return run.frames;
}
