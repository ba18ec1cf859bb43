// A game's own headless tests through FrameLoop_Run: the pad script's lines and files, the
// variables' checks, the frame hash, and a whole run in fixed steps with a script.
#include <spritefw/game.h>
#include <spritefw/input.h>
#include "frame/headless_run_internal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tests the headless run from its smallest part upwards: a script line, a script file, the pads at
// a given step, the environment variables, the frame hash, then whole runs through FrameLoop_Run.
// The first layers are mostly tables of cases, each with its own PrintTo and one parameterised
// test. Script and hash files are opened by bare name, so a test's ScopedTempDir must be alive,
// and the script written, before the loader or the loop runs. In the whole runs a Recorder goes
// through the loop as the data pointer, filled by RecordStep and RecordHook; the fixed-step test
// compares it afterwards.
struct LineCase {
    const char *text;
    bool ok;
    int step; // 0: a line that names nothing
    PadButtons pad0;
    PadButtons pad1;
    const char *why; // a piece of the reason, for the bad ones
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside its type.
// The quotes keep blank lines and leading spaces visible in a failure.
void PrintTo(const LineCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class ScriptLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ScriptLineTest, ReadsStepAndPadsOrSaysWhyNot)
{
    const LineCase &c = GetParam();
    InputScriptLine line{};
    std::string why;
    ASSERT_EQ(FrameLoop_ParseScriptLine(c.text, &line, &why), c.ok) << why;
    if (c.ok) {
        EXPECT_EQ(line.step, c.step);
        EXPECT_EQ(line.pads[0], c.pad0);
        EXPECT_EQ(line.pads[1], c.pad1);
    } else {
        // The case holds a fragment, so the words around it may change, but the offending word
        // must be quoted whole: "9 PAD_UP|up" is reported with "PAD_UP|up", not with the part that
        // failed.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// Steps are decimal from 1 to 2147483647, the largest 32-bit int, so 2147483648 is refused and not
// wrapped. Pads are hexadecimal with or without 0x, or names joined by |, and end at 0xfff: "1000"
// means 0x1000, one bit above the twelve, and fails. An omitted second pad means 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLineTest,
    testing::Values(LineCase{"1 0", true, 1, 0, 0, ""}, LineCase{"12 1f", true, 12, 0x1f, 0, ""},
                    LineCase{"12 0x1F 0X800", true, 12, 0x1f, 0x800, ""},
                    LineCase{"3 PAD_UP", true, 3, PAD_UP, 0, ""},
                    LineCase{"\t4  PAD_LEFT|PAD_BUTTON1   PAD_BUTTON8\r", true, 4, PAD_LEFT | PAD_BUTTON1, PAD_BUTTON8, ""},
                    LineCase{"5 fff # all of them", true, 5, 0xfff, 0, ""},
                    LineCase{"2147483647 0", true, 2147483647, 0, 0, ""}, LineCase{"", true, 0, 0, 0, ""},
                    LineCase{"   # a comment", true, 0, 0, 0, ""},
                    LineCase{"7", false, 0, 0, 0, "give STEP PAD0 [PAD1]"},
                    LineCase{"7 1 2 3", false, 0, 0, 0, "give STEP PAD0 [PAD1]"},
                    LineCase{"0 1", false, 0, 0, 0, "step \"0\""}, LineCase{"-1 1", false, 0, 0, 0, "step \"-1\""},
                    LineCase{"2147483648 1", false, 0, 0, 0, "step \"2147483648\""},
                    LineCase{"1.5 1", false, 0, 0, 0, "step \"1.5\""},
                    LineCase{"9 1000", false, 0, 0, 0, "pad \"1000\""}, LineCase{"9 0x", false, 0, 0, 0, "pad \"0x\""},
                    LineCase{"9 g", false, 0, 0, 0, "pad \"g\""}, LineCase{"9 PAD_JUMP", false, 0, 0, 0, "pad \"PAD_JUMP\""},
                    LineCase{"9 PAD_UP|", false, 0, 0, 0, "pad \"PAD_UP|\""},
                    LineCase{"9 PAD_UP|up", false, 0, 0, 0, "pad \"PAD_UP|up\""},
                    LineCase{"9 pad_up", false, 0, 0, 0, "pad \"pad_up\""}));

// Null contents means that no file is written, unlike an empty string, which gives an empty file
// that loads as a script without lines.
struct FileCase {
    const char *name;
    const char *contents;
    bool ok;
    const char *error; // the whole line for the bad ones
    std::vector<int> steps;
};

void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

class ScriptFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(ScriptFileTest, ReadsTheLinesOrNamesTheFileAndLine)
{
    const FileCase &c = GetParam();
    ScopedTempDir dir;
    if (c.contents != nullptr)
        dir.write("pads.txt", c.contents);
    InputScript script;
    std::string error;
    ASSERT_EQ(FrameLoop_LoadScript("pads.txt", &script, &error), c.ok) << error;
    if (!c.ok) {
        // Compared as a prefix, since the system's own words may go on: the Missing case stops at
        // "No such file" and leaves the rest of the message free.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        return;
    }
    std::vector<int> steps;
    for (const InputScriptLine &line : script.lines)
        steps.push_back(line.step);
    // Blank and comment lines leave no entry: "# pads", an empty line, "1 1" and "5 0" give {1,
    // 5}.
    EXPECT_EQ(steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScriptFileTest,
    testing::Values(FileCase{"Missing", nullptr, false, "pads.txt: cannot read the pad script: No such file", {}},
                    FileCase{"Empty", "", true, "", {}},
                    FileCase{"NoFinalLineEnd", "# pads\n\n1 1\n5 0", true, "", {1, 5}},
                    FileCase{"CrLf", "1 PAD_UP\r\n2 0\r\n", true, "", {1, 2}},
                    FileCase{"BadThirdLine", "1 1\n# x\n3 PAD_NONE\n", false, "pads.txt:3: pad \"PAD_NONE\"", {}},
                    FileCase{"StepGoesBack", "5 1\n4 0\n", false, "pads.txt:2: step 4 does not come after step 5", {}},
                    FileCase{"StepRepeats", "\n5 1\n5 0\n", false, "pads.txt:3: step 5 does not come after step 5", {}}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST(ScriptPads, HeldFromTheirStepUntilTheNextLineAndZeroBefore)
{
    ScopedTempDir dir;
    // An entry sets both pads anew: the one for step 4 names pad 0 only, so pad 1 drops from 1 to
    // 0 there and does not keep its value from step 3.
    dir.write("pads.txt", "3 PAD_UP 1\n4 PAD_DOWN\n8 0 PAD_BUTTON2\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(FrameLoop_LoadScript("pads.txt", &script, &error)) << error;
    // std::map walks its keys in ascending order, so the steps are asked for forwards, as in a
    // run. Step 7 lies between the entries for 4 and 8 and still gives PAD_DOWN; step 100 keeps
    // the last entry.
    const std::map<int, std::pair<PadButtons, PadButtons>> expected = {
        {1, {0, 0}},       {2, {0, 0}},       {3, {PAD_UP, 1}}, {4, {PAD_DOWN, 0}},
        {7, {PAD_DOWN, 0}}, {8, {0, PAD_BUTTON2}}, {100, {0, PAD_BUTTON2}}};
    for (const auto &[step, pads] : expected) {
        // Left uninitialised, so FrameLoop_ScriptPads has to write both pads even before the first
        // entry.
        PadButtons got[MAX_PADS];
        FrameLoop_ScriptPads(&script, step, got);
        EXPECT_EQ(got[0], pads.first) << "step " << step;
        EXPECT_EQ(got[1], pads.second) << "step " << step;
    }
    // The script carries its own position, which the calls above move: after step 100 the three
    // entries are behind it and next is 3.
    EXPECT_EQ(script.next, script.lines.size());
}

struct EnvCase {
    const char *name;
    std::map<std::string, std::string> env;
    bool ok;
    const char *error;
    bool fixedStep;
    int quitAfter;
};

void PrintTo(const EnvCase &c, std::ostream *os) { *os << c.name; }

// FakeGetenv takes just a name, as getenv does, so the running case's table reaches it through
// this pointer. It must be set before FrameLoop_ReadHeadless is called, and the map must stay
// alive because the returned text points into it.
const std::map<std::string, std::string> *currentEnv = nullptr;

const char *FakeGetenv(const char *name)
{
    // An unset variable gives null and one set to nothing gives an empty string. The Empty cases
    // rest on that difference: they are refused, while NoneSet is accepted.
    const auto it = currentEnv->find(name);
    return it == currentEnv->end() ? nullptr : it->second.c_str();
}

class HeadlessEnvTest : public testing::TestWithParam<EnvCase> {};

TEST_P(HeadlessEnvTest, ValuesAreTakenOrRefusedWithOneLine)
{
    const EnvCase &c = GetParam();
    ScopedTempDir dir;
    // The last step, 10, is the boundary: with fixed steps a quit after 10 accepts this script and
    // a quit after 9 refuses it.
    dir.write("pads.txt", "2 PAD_UP\n10 0\n");
    currentEnv = &c.env;
    HeadlessRun run{};
    std::string error;
    ASSERT_EQ(FrameLoop_ReadHeadless(FakeGetenv, &run, &error), c.ok) << error;
    if (!c.ok) {
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
        return;
    }
    EXPECT_EQ(run.fixedStep, c.fixedStep);
    EXPECT_EQ(run.quitAfter, c.quitAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HeadlessEnvTest,
    testing::Values(EnvCase{"NoneSet", {}, true, "", false, 0},
                    EnvCase{"FixedOn", {{"SPRITEFW_FIXED_STEP", "1"}}, true, "", true, 0},
                    EnvCase{"FixedOff", {{"SPRITEFW_FIXED_STEP", "0"}}, true, "", false, 0},
                    EnvCase{"FixedYes", {{"SPRITEFW_FIXED_STEP", "yes"}}, false, "SPRITEFW_FIXED_STEP=yes: give 1", false, 0},
                    EnvCase{"QuitAfter", {{"SPRITEFW_QUIT_AFTER", "50"}}, true, "", false, 50},
                    EnvCase{"QuitAfterZero", {{"SPRITEFW_QUIT_AFTER", "0"}}, false, "SPRITEFW_QUIT_AFTER=0:", false, 0},
                    EnvCase{"QuitAfterJunk", {{"SPRITEFW_QUIT_AFTER", "5x"}}, false, "SPRITEFW_QUIT_AFTER=5x:", false, 0},
                    EnvCase{"EmptyHashes", {{"SPRITEFW_FRAME_HASHES", ""}}, false, "SPRITEFW_FRAME_HASHES is empty", false, 0},
                    EnvCase{"EmptyScript", {{"SPRITEFW_INPUT_SCRIPT", ""}}, false, "SPRITEFW_INPUT_SCRIPT is empty", false, 0},
                    EnvCase{"ScriptWithinTheRun",
                            {{"SPRITEFW_FIXED_STEP", "1"}, {"SPRITEFW_QUIT_AFTER", "10"}, {"SPRITEFW_INPUT_SCRIPT", "pads.txt"}},
                            true, "", true, 10},
                    EnvCase{"ScriptBeyondTheRun",
                            {{"SPRITEFW_FIXED_STEP", "1"}, {"SPRITEFW_QUIT_AFTER", "9"}, {"SPRITEFW_INPUT_SCRIPT", "pads.txt"}},
                            false, "pads.txt:2: step 10 is beyond the run, which ends at step 9", true, 9},
                    // Paced, the steps a run takes are not known before it: told at its end.
                    EnvCase{"PacedScriptPastTheQuit", {{"SPRITEFW_QUIT_AFTER", "9"}, {"SPRITEFW_INPUT_SCRIPT", "pads.txt"}},
                            true, "", false, 9}),
    [](const testing::TestParamInfo<EnvCase> &info) { return std::string(info.param.name); });

// The published FNV-1a 64 vectors: "" and "foobar", here three pixels of a surface whose
// rows are padded (its padding is not hashed), and a row of pixels laid out twice.
TEST(FrameHash, IsFnv1aOfThePixelsLowByteFirst)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_Surface *three = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_NE(three, nullptr);
    // Three pixels of two bytes take 6 bytes, so a larger pitch guarantees padding after them.
    // Without it the 0xaa fill would leave nothing for the hash to step over.
    ASSERT_GT(three->pitch, 6);
    std::memset(three->pixels, 0xaa, static_cast<std::size_t>(three->pitch));
    // Each pixel carries two letters, the first in the low byte: 'f' is 0x66 and 'o' is 0x6f, so
    // the pixel is 0x6f66 and hashing the low byte first feeds f, then o.
    Test_SetPixel16(three, 0, 0, 'f' | 'o' << 8);
    Test_SetPixel16(three, 1, 0, 'o' | 'b' << 8);
    Test_SetPixel16(three, 2, 0, 'a' | 'r' << 8);
    EXPECT_EQ(FrameLoop_HashFrame(three), 0x85944171f73967e8ull);
    // SDL may decline to make a surface without pixels; a null result skips the empty case instead
    // of failing it.
    SDL_Surface *none = SDL_CreateRGBSurface(SDL_SWSURFACE, 0, 0, 16, 0xf800, 0x07e0, 0x001f, 0);
    if (none != nullptr) {
        EXPECT_EQ(FrameLoop_HashFrame(none), 0xcbf29ce484222325ull);
        SDL_FreeSurface(none);
    }
    // Rows follow each other: "foobar" as one row of three or as three rows of one.
    SDL_Surface *tall = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 3, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_NE(tall, nullptr);
    for (int y = 0; y < 3; y++)
        Test_SetPixel16(tall, 0, y, Test_GetPixel16(three, y, 0));
    EXPECT_EQ(FrameLoop_HashFrame(tall), 0x85944171f73967e8ull);
    SDL_FreeSurface(tall);
    SDL_FreeSurface(three);
    SDL_Quit();
}

// What a step saw of the pads and the loop.
struct Seen {
    int step;
    PadButtons held[MAX_PADS];
    PadButtons pressed;
};

struct Recorder {
    std::vector<Seen> steps;
    std::vector<std::string> frames; // the loop's state at each hook
};

int RecordStep(void *data, int stepCount)
{
    Recorder *r = static_cast<Recorder *>(data);
    // The pads are read inside the step, so an entry holds what a game would see at that moment.
    r->steps.push_back({stepCount, {Input_GetButtons(0), Input_GetButtons(1)}, Input_GetPressed(0)});
    return stepCount == 1 ? 0 : 1; // a loading step first, as the test program has
}

void RecordHook(void *data, const FrameLoop *loop)
{
    std::ostringstream state;
    state << loop->stepCount << " skip " << loop->frameSkip << " W" << loop->workTime << " D" << loop->drawTime;
    static_cast<Recorder *>(data)->frames.push_back(state.str());
}

void SetEnv(const char *name, const char *value) { setenv(name, value, 1); }

// Keys pressed on the keyboard do not reach a scripted run's pads.
TEST(HeadlessRunLoop, FixedStepsWithAScriptAndAQuitAfterNFrames)
{
    ScopedTempDir dir;
    dir.write("pads.txt", "2 PAD_RIGHT\n3 PAD_RIGHT|PAD_BUTTON1 PAD_UP\n5 0\n");
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    ASSERT_NE(base, nullptr);
    SetEnv("SPRITEFW_FIXED_STEP", "1");
    SetEnv("SPRITEFW_QUIT_AFTER", "6");
    SetEnv("SPRITEFW_INPUT_SCRIPT", "pads.txt");
    SetEnv("SPRITEFW_FRAME_HASHES", "hashes.txt");
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LEFT;
    // The left arrow would put PAD_LEFT on pad 0 in an unscripted run. It is queued before the run
    // starts, and held0 below has no PAD_LEFT in any step.
    SDL_PushEvent(&key);
    Recorder r;
    const int frames = FrameLoop_Run(base, RecordStep, RecordHook, &r);
    // Removed before the next check that can leave the test, since the environment belongs to the
    // process and would steer later runs in it.
    for (const char *name : {"SPRITEFW_FIXED_STEP", "SPRITEFW_QUIT_AFTER", "SPRITEFW_INPUT_SCRIPT", "SPRITEFW_FRAME_HASHES"})
        unsetenv(name);
    EXPECT_EQ(frames, 6);
    ASSERT_EQ(r.steps.size(), 6u);
    // Step 4 has no entry and keeps the pads of step 3. Pressed has just the buttons new in a
    // step: at step 3 PAD_RIGHT is already held from step 2, so PAD_BUTTON1 alone counts.
    const PadButtons held0[] = {0, PAD_RIGHT, PAD_RIGHT | PAD_BUTTON1, PAD_RIGHT | PAD_BUTTON1, 0, 0};
    const PadButtons held1[] = {0, 0, PAD_UP, PAD_UP, 0, 0};
    const PadButtons pressed[] = {0, PAD_RIGHT, PAD_BUTTON1, 0, 0, 0};
    for (std::size_t i = 0; i < 6; i++) {
        EXPECT_EQ(r.steps[i].step, static_cast<int>(i + 1));
        EXPECT_EQ(r.steps[i].held[0], held0[i]) << "step " << i + 1;
        EXPECT_EQ(r.steps[i].held[1], held1[i]) << "step " << i + 1;
        EXPECT_EQ(r.steps[i].pressed, pressed[i]) << "step " << i + 1;
    }
    // Work and draw times must be 0 in fixed steps, so the recorded state does not depend on the
    // machine's speed.
    const std::vector<std::string> states = {"1 skip 0 W0 D0", "2 skip 0 W0 D0", "3 skip 0 W0 D0",
                                             "4 skip 0 W0 D0", "5 skip 0 W0 D0", "6 skip 0 W0 D0"};
    EXPECT_EQ(r.frames, states);
    std::ifstream hashes("hashes.txt");
    std::string line;
    int count = 0;
    while (std::getline(hashes, line)) {
        count++;
        // A line is the frame number from 1, a space and 16 characters of hash, so frame 1 gives 1
        // + 1 + 16 = 18. The hash values themselves are not compared here.
        EXPECT_EQ(line.size(), std::to_string(count).size() + 1 + 16) << line;
        EXPECT_EQ(line.substr(0, std::to_string(count).size() + 1), std::to_string(count) + " ") << line;
    }
    EXPECT_EQ(count, 6);
    SpriteBase_Stop(base);
}

// A script line the run never reaches, the hash file that cannot be written: the process
// ends with status 1 and one line.
TEST(HeadlessRunLoopDeathTest, AStepBeyondAPacedRunStopsItWithOneLine)
{
    // Forked, not re-executed: under a user-mode emulator the child cannot exec itself again.
#ifdef GTEST_FLAG_SET
    GTEST_FLAG_SET(death_test_style, "fast");
#else
    ::testing::FLAGS_gtest_death_test_style = "fast"; // GoogleTest before 1.11 (Debian 11's)
#endif
    ScopedTempDir dir;
    dir.write("pads.txt", "2 PAD_UP\n# later\n40 0\n");
    std::filesystem::copy_file(Test_DataPath("ascii.bmp"), "ascii.bmp");
    // Runs in the forked child, so the variables set here do not reach the parent and need no
    // clean-up. Null hashes leaves the variable unset, because an empty value is itself refused.
    const auto run = [](const char *script, const char *hashes) {
        SpriteBase *base = SpriteBase_Start(320, 240, 16);
        setenv("SPRITEFW_QUIT_AFTER", "3", 1);
        setenv("SPRITEFW_INPUT_SCRIPT", script, 1);
        if (hashes != nullptr)
            setenv("SPRITEFW_FRAME_HASHES", hashes, 1);
        Recorder r;
        FrameLoop_Run(base, RecordStep, RecordHook, &r);
        // Reached only if FrameLoop_Run returns; status 0 then fails the check for status 1.
        std::exit(0);
    };
    // The anchors make the pattern cover all the child wrote to stderr, so a second line would
    // fail it. The last step is matched as any number because a paced run does not fix it
    // beforehand.
    EXPECT_EXIT(run("pads.txt", nullptr), testing::ExitedWithCode(1),
                "^spritefw: pads.txt:3: step 40 is beyond the run, which ended at step [0-9]+\n$");
    // The script is the same, yet the one line is about the hash file: that failure ends the
    // process before step 40 is reported.
    EXPECT_EXIT(run("pads.txt", "no/such/dir/hashes.txt"), testing::ExitedWithCode(1),
                "^spritefw: SPRITEFW_FRAME_HASHES=no/such/dir/hashes.txt: cannot write it: [^\n]*\n$");
}

} // namespace
