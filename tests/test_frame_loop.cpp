// The frame loop driven by a scripted clock: steps, debug lines, pacing and frame skip.
#include <spritefw/frame_loop.h>
#include "frame/frame_loop_internal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A fake world for one loop: a clock that only moves when the script says so,
// and a log of every call the loop makes (clock reads left out).
struct Script {
    Uint32 now = 1000;
    // Clock movement per call; signed so a clock can be made to step back.
    std::int32_t stepCost = 0;
    std::int32_t renderCost = 0;
    // The update that returns 0 (a loading step), by step count; 0 = none.
    int loadingStep = 0;
    // The poll (1-based, counted over the whole run) that raises a quit request; 0 = none.
    int quitOnPoll = 0;
    PadButtons pad0 = 0;

    int polls = 0;
    bool quit = false;
    std::vector<int> updates;
    std::vector<std::string> lines;
    std::vector<Uint32> delays;
    int renders = 0;
    std::vector<std::string> calls;
};

Script &Of(void *context) { return *static_cast<Script *>(context); }

Uint32 FakeTicks(void *c) { return Of(c).now; }
void FakeDelay(void *c, Uint32 ms)
{
    Of(c).delays.push_back(ms);
    Of(c).calls.push_back("delay " + std::to_string(ms));
    Of(c).now += ms;
}
void FakePoll(void *c)
{
    Script &s = Of(c);
    s.polls++;
    s.quit = (s.polls == s.quitOnPoll);
    s.calls.push_back("poll");
}
int FakeUpdate(void *c, int step)
{
    Script &s = Of(c);
    s.updates.push_back(step);
    s.calls.push_back("update " + std::to_string(step));
    s.now += static_cast<Uint32>(s.stepCost);
    return step == s.loadingStep ? 0 : 1;
}
int FakeQuit(void *c) { return Of(c).quit ? 1 : 0; }
PadButtons FakeButtons(void *c) { return Of(c).pad0; }
void FakePrint(void *c, const char *text)
{
    Of(c).lines.emplace_back(text);
    Of(c).calls.push_back(std::string("print ") + text);
}
void FakeRender(void *c)
{
    Script &s = Of(c);
    s.renders++;
    s.calls.push_back("render");
    s.now += static_cast<Uint32>(s.renderCost);
}

class FrameLoopTest : public ::testing::Test {
protected:
    void Start(Uint32 startTicks = 1000)
    {
        script.now = startTicks;
        FrameLoop_Init(&loop, script.now);
    }
    // Runs one frame and returns what it logged, the frame's quit result in lastResult.
    void Frame()
    {
        script.updates.clear();
        script.lines.clear();
        script.delays.clear();
        script.calls.clear();
        script.renders = 0;
        frameBegin = script.now;
        lastResult = FrameLoop_RunFrame(&loop, &ops);
    }
    // The frame's length on the scripted clock, from its start to the next frame's start.
    std::int32_t FrameLength() const { return static_cast<std::int32_t>(script.now - frameBegin); }

    Script script;
    FrameLoop loop{};
    FrameLoopOps ops{&script, FakeTicks, FakeDelay, FakePoll, FakeUpdate, FakeQuit, FakeButtons, FakePrint, FakeRender};
    Uint32 frameBegin = 0;
    int lastResult = -1;
};

std::string WorkLine(int w, int d)
{
    char text[64];
    std::snprintf(text, sizeof text, "Work Time : W%02d/D%02d/16", w, d);
    return text;
}

TEST_F(FrameLoopTest, OneFrameCallsStepsLinesRenderAndWaitInOrder)
{
    Start();
    script.stepCost = 2;
    script.renderCost = 5;
    script.pad0 = PAD_UP | PAD_BUTTON1 | PAD_BUTTON8;
    Frame();
    const std::vector<std::string> expected = {
        "poll", "update 1",
        "print 1", "print Work Time : W00/D00/16", "print Frame Skip : 0", "print Key Input : 811",
        "render", "delay 14",
    };
    EXPECT_EQ(script.calls, expected);
    EXPECT_EQ(lastResult, 0);
    EXPECT_EQ(loop.workTime, 2);
    EXPECT_EQ(loop.drawTime, 7);
}

// Work time W and draw time D of one frame, and what they do to it and the next frame.
struct TimingCase {
    std::int32_t w;
    std::int32_t d;
    Uint32 wait;  // 0 = no wait
    std::int32_t nextSkip;
    int nextSteps;
};

void PrintTo(const TimingCase &c, std::ostream *os) { *os << "W " << c.w << " D " << c.d; }

class FrameLoopTiming : public FrameLoopTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(FrameLoopTiming, WaitAndNextFrameSkipFollowFromWorkAndDrawTime)
{
    const TimingCase c = GetParam();
    Start();
    // One step of W ms and a render of D - W ms (negative: the clock steps back).
    script.stepCost = c.w;
    script.renderCost = c.d - c.w;
    Frame();
    EXPECT_EQ(loop.workTime, c.w);
    EXPECT_EQ(loop.drawTime, c.d);
    if (c.wait == 0) {
        EXPECT_TRUE(script.delays.empty());
    } else {
        EXPECT_EQ(script.delays, std::vector<Uint32>{c.wait});
    }
    EXPECT_EQ(loop.frameSkip, c.nextSkip);

    script.stepCost = 0;
    script.renderCost = 0;
    const int stepsBefore = loop.stepCount;
    Frame();
    EXPECT_EQ(static_cast<int>(script.updates.size()), c.nextSteps);
    EXPECT_EQ(script.polls, 1 + c.nextSteps);
    EXPECT_EQ(loop.stepCount, stepsBefore + c.nextSteps);
    EXPECT_EQ(script.renders, 1);
    ASSERT_EQ(script.lines.size(), 4u);
    EXPECT_EQ(script.lines[1], WorkLine(c.w, c.d));
    EXPECT_EQ(script.lines[2], "Frame Skip : " + std::to_string(c.nextSkip));
}

INSTANTIATE_TEST_SUITE_P(Table, FrameLoopTiming, ::testing::Values(
    TimingCase{0, 6, 16, 0, 1},
    TimingCase{4, 13, 12, 0, 1},
    TimingCase{15, 15, 1, 0, 1},
    TimingCase{15, 16, 1, 1, 2},
    TimingCase{16, 20, 0, 1, 2},
    TimingCase{20, 48, 0, 3, 4},
    TimingCase{300, 1000, 0, 62, 63},
    // The frame skip has no upper bound.
    TimingCase{2, 3200, 14, 200, 201},
    // A clock that steps back: D from -1 to -15 still gives frame skip 0 ...
    TimingCase{2, -1, 14, 0, 1},
    TimingCase{2, -15, 14, 0, 1},
    // ... and from -16 on a negative skip: the next frame runs no step.
    TimingCase{2, -16, 14, -1, 0},
    TimingCase{2, -40, 14, -2, 0},
    // A negative work time waits nothing.
    TimingCase{-1, -1, 0, 0, 1},
    TimingCase{-20, 3, 0, 0, 1}));

TEST(FrameLoopArithmetic, WaitTimeCoversOnlyWorkTimesZeroToFifteen)
{
    struct Case {
        std::int32_t w;
        int wait;
    };
    const Case cases[] = {{0, 16}, {1, 15}, {15, 1}, {16, 0}, {17, 0}, {-1, 0}, {-16, 0},
                          {INT_MAX, 0}, {INT_MIN, 0}, {INT_MIN + 15, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(FrameLoop_WaitTime(c.w), c.wait) << "W " << c.w;
}

TEST(FrameLoopArithmetic, NextSkipTruncatesTowardZero)
{
    struct Case {
        std::int32_t d;
        std::int32_t skip;
    };
    const Case cases[] = {{0, 0}, {15, 0}, {16, 1}, {31, 1}, {32, 2}, {-1, 0}, {-15, 0}, {-16, -1},
                          {-17, -1}, {-32, -2}, {INT_MAX, INT_MAX / 16}, {INT_MIN, INT_MIN / 16}};
    for (const Case &c : cases)
        EXPECT_EQ(FrameLoop_NextSkip(c.d), c.skip) << "D " << c.d;
}

TEST(FrameLoopArithmetic, ElapsedIsAWrapAroundDifference)
{
    EXPECT_EQ(FrameLoop_Elapsed(1010u, 1000u), 10);
    EXPECT_EQ(FrameLoop_Elapsed(1000u, 1010u), -10);
    EXPECT_EQ(FrameLoop_Elapsed(5u, 0xFFFFFFFBu), 10);
    EXPECT_EQ(FrameLoop_Elapsed(0xFFFFFFFBu, 5u), -10);
}

// Steps of 2 ms and a 20 ms render, started at several points of the tick counter,
// including just before it wraps around 2^32 and across the signed boundary.
class FrameLoopSteadyLoad : public FrameLoopTest, public ::testing::WithParamInterface<Uint32> {};

TEST_P(FrameLoopSteadyLoad, SettlesOnTwoStepsAndThirtySixMillisecondFrames)
{
    Start(GetParam());
    script.stepCost = 2;
    script.renderCost = 20;

    Frame();
    EXPECT_EQ(script.updates.size(), 1u);
    EXPECT_EQ(loop.workTime, 2);
    EXPECT_EQ(loop.drawTime, 22);
    EXPECT_EQ(script.delays, std::vector<Uint32>{14});
    EXPECT_EQ(loop.frameSkip, 1);
    EXPECT_EQ(FrameLength(), 36);

    for (int frame = 2; frame <= 40; frame++) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Frame();
        EXPECT_EQ(script.updates.size(), 2u);
        EXPECT_EQ(script.lines[2], "Frame Skip : 1");
        EXPECT_EQ(script.lines[1], frame == 2 ? WorkLine(2, 22) : WorkLine(4, 24));
        EXPECT_EQ(loop.workTime, 4);
        EXPECT_EQ(loop.drawTime, 24);
        EXPECT_EQ(script.delays, std::vector<Uint32>{12});
        EXPECT_EQ(loop.frameSkip, 1);
        EXPECT_EQ(FrameLength(), 36);
    }
    EXPECT_EQ(loop.stepCount, 1 + 39 * 2);
}

INSTANTIATE_TEST_SUITE_P(StartTicks, FrameLoopSteadyLoad,
                         ::testing::Values(0u, 1000u, 0xFFFFFFFFu - 100u, 0xFFFFFFFFu, 0x7FFFFFF0u));

TEST_F(FrameLoopTest, FirstFrameIsTheLoadingStepAndItsTimeIsNotCounted)
{
    Start();
    script.loadingStep = 1;
    script.stepCost = 700;  // loading the picture takes long
    script.renderCost = 5;
    Frame();
    EXPECT_EQ(script.updates, std::vector<int>{1});
    const std::vector<std::string> expected = {"1", "Work Time : W00/D00/16", "Frame Skip : 0", "Key Input : 0"};
    EXPECT_EQ(script.lines, expected);
    // The clock restarted after the loading step: W 0 waits a full frame.
    EXPECT_EQ(loop.workTime, 0);
    EXPECT_EQ(loop.drawTime, 5);
    EXPECT_EQ(script.delays, std::vector<Uint32>{16});
    EXPECT_EQ(loop.frameSkip, 0);
    EXPECT_EQ(lastResult, 0);

    script.stepCost = 1;
    Frame();
    EXPECT_EQ(script.updates, std::vector<int>{2});
    EXPECT_EQ(script.lines[1], "Work Time : W00/D05/16");
}

// A frame that may run three steps and stops early after one of them.
struct EarlyEndCase {
    const char *name;
    int loadingStep;  // step count whose update returns 0
    int quitOnPoll;
    int stepsRun;
    int result;
};

void PrintTo(const EarlyEndCase &c, std::ostream *os) { *os << c.name; }

class FrameLoopEarlyEnd : public FrameLoopTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(FrameLoopEarlyEnd, StepsStopAfterTheStepThatEndsThemAndTheFrameStillRenders)
{
    const EarlyEndCase c = GetParam();
    Start();
    // A slow first frame (D 40) gives the next frame skip 2: three steps.
    script.stepCost = 40;
    Frame();
    ASSERT_EQ(loop.frameSkip, 2);
    ASSERT_EQ(script.polls, 1);

    script.stepCost = 3;
    script.renderCost = 4;
    script.loadingStep = c.loadingStep;
    script.quitOnPoll = c.quitOnPoll;
    Frame();
    EXPECT_EQ(static_cast<int>(script.updates.size()), c.stepsRun);
    EXPECT_EQ(script.polls, 1 + c.stepsRun);
    EXPECT_EQ(loop.stepCount, 1 + c.stepsRun);
    EXPECT_EQ(script.lines.size(), 4u);
    EXPECT_EQ(script.lines[0], std::to_string(1 + c.stepsRun));
    EXPECT_EQ(script.lines[2], "Frame Skip : 2");
    EXPECT_EQ(script.renders, 1);
    EXPECT_EQ(lastResult != 0, c.result != 0);
    if (c.loadingStep != 0 || c.quitOnPoll != 0) {
        // The clock restarted after the last step, so the work time is nil and a full frame is waited.
        EXPECT_EQ(loop.workTime, 0);
        EXPECT_EQ(script.delays, std::vector<Uint32>{16});
    } else {
        EXPECT_EQ(loop.workTime, 9);
        EXPECT_EQ(script.delays, std::vector<Uint32>{7});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameLoopEarlyEnd, ::testing::Values(
    EarlyEndCase{"AllThreeSteps", 0, 0, 3, 0},
    EarlyEndCase{"QuitInSecondStep", 0, 3, 2, 1},
    EarlyEndCase{"QuitInThirdStep", 0, 4, 3, 1},
    EarlyEndCase{"LoadingInFirstStep", 2, 0, 1, 0},
    EarlyEndCase{"LoadingInSecondStep", 3, 0, 2, 0}),
    [](const ::testing::TestParamInfo<EarlyEndCase> &info) { return std::string(info.param.name); });

TEST_F(FrameLoopTest, QuitEndsTheLoopWithoutAnotherStep)
{
    Start();
    script.quitOnPoll = 3;
    script.renderCost = 1;
    int frames = 0;
    // Loop the way the program does, with a safety bound.
    while (frames < 10) {
        Frame();
        frames++;
        if (lastResult != 0)
            break;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(script.polls, 3);
    EXPECT_EQ(script.updates, std::vector<int>{3});
    EXPECT_EQ(script.renders, 1);
    EXPECT_EQ(script.lines.size(), 4u);
}

TEST_F(FrameLoopTest, FrameSkipTwoRaisesTheStepCountByThree)
{
    Start();
    script.stepCost = 35;  // D 35: frame skip 2
    Frame();
    ASSERT_EQ(loop.frameSkip, 2);
    script.stepCost = 1;
    Frame();
    EXPECT_EQ(script.updates, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(loop.stepCount, 4);
    EXPECT_EQ(script.lines[0], "4");
    EXPECT_EQ(script.lines[2], "Frame Skip : 2");
}

TEST_F(FrameLoopTest, NegativeFrameSkipRendersWithoutStepsThenRecovers)
{
    Start();
    script.stepCost = 2;
    script.renderCost = -50;  // the clock steps back during the render: D = -48
    Frame();
    ASSERT_EQ(loop.frameSkip, -3);

    script.renderCost = 5;
    Frame();
    EXPECT_TRUE(script.updates.empty());
    EXPECT_EQ(script.polls, 1);
    EXPECT_EQ(loop.stepCount, 1);
    const std::vector<std::string> expected = {"1", "Work Time : W02/D-48/16", "Frame Skip : -3", "Key Input : 0"};
    EXPECT_EQ(script.lines, expected);
    EXPECT_EQ(script.renders, 1);
    EXPECT_EQ(lastResult, 0);
    // Timed afresh: no work, a 5 ms render.
    EXPECT_EQ(loop.workTime, 0);
    EXPECT_EQ(loop.drawTime, 5);
    EXPECT_EQ(script.delays, std::vector<Uint32>{16});
    EXPECT_EQ(loop.frameSkip, 0);

    Frame();
    EXPECT_EQ(script.updates, std::vector<int>{2});
}

TEST_F(FrameLoopTest, KeyInputLineShowsPadZeroInHex)
{
    struct Case {
        PadButtons buttons;
        const char *line;
    };
    const Case cases[] = {{0, "Key Input : 0"}, {PAD_UP, "Key Input : 1"},
                          {PAD_RIGHT | PAD_BUTTON2, "Key Input : 28"}, {0xFFF, "Key Input : fff"}};
    Start();
    for (const Case &c : cases) {
        script.pad0 = c.buttons;
        Frame();
        ASSERT_EQ(script.lines.size(), 4u);
        EXPECT_EQ(script.lines[3], c.line);
    }
}

} // namespace

// Steps that alone outlast a frame: the catch-up is cut once a frame's steps have taken
// more than the limit, so frames stay bounded instead of growing without end.
struct SlowStepCase {
    const char *name;
    std::int32_t stepCost;
    std::int32_t renderCost;
};

class FrameLoopSlowSteps : public FrameLoopTest, public ::testing::WithParamInterface<SlowStepCase> {};

TEST_P(FrameLoopSlowSteps, FramesStayBoundedOverManyFrames)
{
    const SlowStepCase c = GetParam();
    Start();
    script.stepCost = c.stepCost;
    script.renderCost = c.renderCost;
    // The first step over the limit is the last of its frame: at most the limit, one more
    // step and the render (no wait: the work time is past a frame period).
    const std::int32_t longest = FRAME_STEP_LIMIT_MS + c.stepCost + c.renderCost;
    int steps = 0;
    for (int frame = 0; frame < 2000; frame++) {
        Frame();
        ASSERT_LE(FrameLength(), longest) << "frame " << frame;
        ASSERT_GE(script.updates.size(), 1u) << "frame " << frame;
        ASSERT_EQ(script.renders, 1);
        steps += static_cast<int>(script.updates.size());
    }
    // The game slows down but keeps stepping: every frame ran at least one step.
    EXPECT_GE(steps, 2000);
    // Once the catch-up is cut, a frame runs the steps that fit the limit and one more.
    const std::size_t cut = static_cast<std::size_t>(FRAME_STEP_LIMIT_MS / c.stepCost + 1);
    EXPECT_EQ(script.updates.size(), cut);
    // The work time the debug line shows is the real one.
    EXPECT_EQ(loop.workTime, static_cast<std::int32_t>(cut) * c.stepCost);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameLoopSlowSteps, ::testing::Values(
    SlowStepCase{"TwentyMsSteps", 20, 0},
    SlowStepCase{"TwentyMsStepsSlowRender", 20, 30},
    SlowStepCase{"SeventeenMsSteps", 17, 5},
    SlowStepCase{"HundredMsSteps", 100, 1}),
    [](const ::testing::TestParamInfo<SlowStepCase> &info) { return std::string(info.param.name); });

// Catch-up steps that fit the limit all run: a 1000 ms render still gives 63 steps of
// 1 ms in the next frame.
TEST_F(FrameLoopTest, ACatchUpThatFitsTheLimitRunsInFull)
{
    Start();
    script.renderCost = 1000;
    Frame();
    ASSERT_EQ(loop.frameSkip, 62);
    script.renderCost = 0;
    script.stepCost = 1;
    Frame();
    EXPECT_EQ(script.updates.size(), 63u);
}
