// The short path for a game: start-up and shutdown, the loop call, Sprite_Show, the saved
// frame, and the checks of SPRITEFW_SCALE and SPRITEFW_SAVE_FRAME.
#include <spritefw/spritefw.h>
#include "frame/frame_loop_internal.h"
#include "game/game_internal.h"
#include "sprite/sprite_internal.h"
#include "text/text_state_internal.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace {
// Read by the SDL_SetVideoMode replacement below. It is process-wide, so a test that sets it must
// clear it before it ends, or later tests could open no screen.
bool refuseVideoMode = false;
} // namespace

// Stands in for SDL's own function (which it calls) so that a test can make it refuse.
extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    using SetVideoModeFn = SDL_Surface *(*)(int, int, int, Uint32);
    // RTLD_NEXT finds the next definition after this one in the library search order, which is
    // SDL's own. Calling SDL_SetVideoMode by name here would enter this function again without
    // end. The static keeps the lookup to the first call.
    static const SetVideoModeFn real = reinterpret_cast<SetVideoModeFn>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
    if (refuseVideoMode) {
        // SDL's real function leaves an error text when it fails, so the refusal sets one too for
        // callers that read SDL_GetError.
        SDL_SetError("refused by the test");
        return nullptr;
    }
    return real(width, height, bpp, flags);
}

namespace {

// SDL_WasInit(STARTED) returns those of these four bits that are running, so comparing the result
// with STARTED itself demands all four; a plain nonzero test would pass with just one.
constexpr Uint32 STARTED = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // string literals.
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        hadOld_ = old != nullptr;
        // The old value is copied because setenv and unsetenv may invalidate the pointer getenv
        // returned.
        if (hadOld_)
            old_ = old;
        // Null clears the variable, while "" sets it to an empty value. The two differ for the
        // code under test: an empty scale is refused with a line, an unset one is accepted
        // silently.
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // hadOld_ tells a variable that was unset from one that was empty, since old_ is "" in
        // both cases. This also removes whatever the tested code itself put into the variable
        // during the scope.
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool hadOld_;
    std::string old_;
};

// Counts the lines a piece of code writes on standard error.
template <typename F>
std::string StderrOf(F f)
{
    // Returns the captured text itself; LineCount does the counting. GoogleTest allows one stderr
    // capture at a time, so f must not call StderrOf or CaptureStderr.
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. A count of
// 1 therefore also means that the report line was ended.
int LineCount(const std::string &text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// ---- the variables' checks ----

TEST(GameScale, AcceptsOnlyWholeNumbersOneToEight)
{
    // A scale of 0 stands for refused. " 3", "+3" and "3x" are here because strtol by itself would
    // read a 3 from each, and the twenty-digit number because it overflows an integer.
    const struct {
        const char *text;
        int scale;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"8", 8},  {"0", 0},     {"9", 0},    {"-2", 0},
                 {"", 0},  {"x", 0}, {"3x", 0}, {" 3", 0}, {"+3", 0},   {"3.0", 0},  {"99999999999999999999", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(SpriteBase_ParseScale(c.text), c.scale) << "'" << c.text << "'";
    EXPECT_EQ(SpriteBase_ParseScale(nullptr), 0);
}

TEST(GameScale, BadValueIsRefusedWithOneLineAndTheWindowStaysOneTimes)
{
    for (const char *bad : {"0", "-1", "abc", "9", ""}) {
        // Cleared first, so that the null check at the end of the loop body shows that a refused
        // value did not set it.
        ScopedEnv scaling("SDL12COMPAT_WINDOW_SCALING", nullptr);
        // Starts at a value that is neither a valid scale nor the fallback 1, so the check below
        // can only pass on the result of the call.
        int scale = -1;
        const std::string err = StderrOf([&] { scale = SpriteBase_ApplyScale(bad); });
        EXPECT_EQ(scale, 1) << bad;
        EXPECT_EQ(LineCount(err), 1) << bad << ": " << err;
        EXPECT_NE(err.find("SPRITEFW_SCALE"), std::string::npos) << err;
        EXPECT_EQ(std::getenv("SDL12COMPAT_WINDOW_SCALING"), nullptr) << bad;
    }
    // Null is what getenv gives for an unset variable: scale 1 like a bad value, but without a
    // report line.
    EXPECT_EQ(StderrOf([] { EXPECT_EQ(SpriteBase_ApplyScale(nullptr), 1); }), "");
}

// The loaded SDL 1.2's real file name: the classic library is libSDL-1.2.so.0.11.x, the
// compatibility library libSDL-1.2.so.1.2.x.
int FindSdl(dl_phdr_info *info, std::size_t, void *out)
{
    // Returning 0 lets dl_iterate_phdr go on to the next loaded object; the 1 at the end stops it
    // at the first match.
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libSDL-1.2.so") == nullptr)
        return 0;
    // The loader may know the library by a symbolic link such as libSDL-1.2.so.0, which does not
    // show the full version. realpath follows the link and allocates the result, hence the free.
    // If it fails, the caller's string stays empty and its ASSERT_FALSE catches that.
    char *real = realpath(info->dlpi_name, nullptr);
    if (real != nullptr) {
        *static_cast<std::string *>(out) = real;
        std::free(real);
    }
    return 1;
}

TEST(GameScale, ScalesExactlyWhereTheLoadedLibraryIsTheCompatibilityOne)
{
    std::string library;
    dl_iterate_phdr(FindSdl, &library);
    ASSERT_FALSE(library.empty());
    // Every name without ".so.0.11." counts as the compatibility library, so libSDL-1.2.so.0.11.4
    // gives false and libSDL-1.2.so.1.2.60 gives true.
    const bool compat = library.find(".so.0.11.") == std::string::npos;
    EXPECT_EQ(SpriteBase_CanScaleWindow() != 0, compat) << library;

    // These two guards do double work: they hide settings from outside that would blur the checks,
    // and on leaving they undo what SpriteBase_ApplyScale sets, so that later tests open unscaled
    // windows.
    ScopedEnv scaling("SDL12COMPAT_WINDOW_SCALING", nullptr);
    ScopedEnv method("SDL12COMPAT_SCALE_METHOD", nullptr);
    int scale = 0;
    const std::string err = StderrOf([&] { scale = SpriteBase_ApplyScale("3"); });
    if (compat) {
        EXPECT_EQ(scale, 3);
        EXPECT_EQ(err, "");
        ASSERT_NE(std::getenv("SDL12COMPAT_WINDOW_SCALING"), nullptr);
        EXPECT_STREQ(std::getenv("SDL12COMPAT_WINDOW_SCALING"), "3");
        ASSERT_NE(std::getenv("SDL12COMPAT_SCALE_METHOD"), nullptr);
        EXPECT_STREQ(std::getenv("SDL12COMPAT_SCALE_METHOD"), "nearest");
    } else {
        // A valid scale that the library cannot apply falls back to 1 with one line, and the
        // variable stays unset.
        EXPECT_EQ(scale, 1);
        EXPECT_EQ(LineCount(err), 1) << err;
        EXPECT_NE(err.find("cannot scale"), std::string::npos) << err;
        EXPECT_EQ(std::getenv("SDL12COMPAT_WINDOW_SCALING"), nullptr);
    }
}

TEST(GameSaveFrame, VariableIsFrameColonFile)
{
    // The text is split at its first colon, so "2:a:b" is frame 2 and file "a:b". Frames count
    // from 1, which rules out 0, and 99999999999 does not fit an int. In the refused rows frame
    // and file are only fillers.
    const struct {
        const char *text;
        bool ok;
        int frame;
        const char *file;
    } cases[] = {{"1:a.bmp", true, 1, "a.bmp"},   {"40:dir/f.bmp", true, 40, "dir/f.bmp"},
                 {"2:a:b", true, 2, "a:b"},        {"0:a.bmp", false, 0, ""},
                 {"-1:a.bmp", false, 0, ""},       {"3:", false, 0, ""},
                 {"3", false, 0, ""},              {":a.bmp", false, 0, ""},
                 {"x:a.bmp", false, 0, ""},        {"99999999999:a.bmp", false, 0, ""},
                 {"", false, 0, ""}};
    for (const auto &c : cases) {
        int frame = 0;
        const char *file = nullptr;
        ASSERT_EQ(FrameLoop_ParseSaveFrame(c.text, &frame, &file), c.ok) << c.text;
        // The outputs are compared only after a success; nothing is asked of them when the text is
        // refused.
        if (c.ok) {
            EXPECT_EQ(frame, c.frame) << c.text;
            EXPECT_STREQ(file, c.file) << c.text;
        }
    }
}

// ---- start-up and shutdown ----

TEST(GameStart, StartsSdlInputSoundAndTheBaseAndStopUndoesIt)
{
    ScopedTempDir dir;
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    ASSERT_NE(base, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_WasInit(STARTED), STARTED);
    EXPECT_EQ(base->width, 320);
    EXPECT_EQ(base->height, 240);
    ASSERT_NE(base->screen, nullptr);
    EXPECT_EQ(base->screen->format->BitsPerPixel, 16);
    SpriteBase_Stop(base);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    SpriteBase_Stop(nullptr); // nothing to stop
}

TEST(GameStart, NoSdlGivesNullAndStartsNothing)
{
    // SDL knows no video driver of this name, so its video start-up fails before a screen is asked
    // for.
    ScopedEnv driver("SDL_VIDEODRIVER", "nosuch");
    EXPECT_EQ(SpriteBase_Start(320, 240, 16), nullptr);
    // The mask covers every subsystem, so one that had started before the video failure and was
    // left running would show here.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// Whether this SDL 1.2 opens a screen of that size and depth at all.
bool SdlOpens(int width, int height, int bpp)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    // Only the yes or no is kept, because SDL_Quit frees the screen surface. The same SDL_Quit
    // shuts down everything, so this probe must run before SpriteBase_Start and never while a base
    // is alive.
    const bool opens = SDL_SetVideoMode(width, height, bpp, SDL_SWSURFACE) != nullptr;
    SDL_Quit();
    return opens;
}

TEST(GameStart, ASizeOrDepthSdlRefusesGivesNullAndStartsNothing)
{
    // The implementations differ in what they refuse; each case follows the SDL at hand.
    const struct {
        int width, height, bpp;
    } cases[] = {{320, 240, 7}, {320, 240, 64}, {-320, -240, 16}, {320, 240, -1}};
    // Only printed, not checked: an SDL that opens all four cases passes as well, and the output
    // then shows that the refusal branch did not run.
    int refused = 0;
    for (const auto &c : cases) {
        const bool opens = SdlOpens(c.width, c.height, c.bpp);
        SpriteBase *base = SpriteBase_Start(c.width, c.height, c.bpp);
        if (opens) {
            EXPECT_NE(base, nullptr) << c.width << "x" << c.height << "x" << c.bpp;
            SpriteBase_Stop(base);
        } else {
            refused++;
            EXPECT_EQ(base, nullptr) << c.width << "x" << c.height << "x" << c.bpp;
            EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u) << c.width << "x" << c.height << "x" << c.bpp;
        }
        // Holds after both branches: a stopped base and a refused start must leave SDL equally
        // shut down, or the next case's probe would begin from a dirty state.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    }
    std::printf("%d of the cases refused by this SDL 1.2\n", refused);
}

TEST(GameStart, AScreenThatDoesNotOpenGivesNullAndStopsWhatStarted)
{
    // Every SDL 1.2 refuses something else; here SDL_SetVideoMode itself says no.
    refuseVideoMode = true;
    // The flag is raised for this one call. SDL's subsystems can start normally, so the failure
    // comes at the screen and the start has something to undo.
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    refuseVideoMode = false;
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// Puts the data folder's font into the working directory, so that queued lines draw.
void CopyFont()
{
    // Writes to the working directory, so a ScopedTempDir must exist first. Call it before the
    // base is created: the overlay is expected to be ready as soon as start-up returns.
    SDL_Surface *font = SDL_LoadBMP(Test_DataPath("ascii.bmp").c_str());
    ASSERT_NE(font, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_SaveBMP(font, "ascii.bmp"), 0);
    SDL_FreeSurface(font);
}

// ---- Sprite_Show ----

class GameBaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        CopyFont();
        base = SpriteBase_Create(320, 240, 16);
        ASSERT_NE(base, nullptr);
        // A 6 x 5 picture: red with one blue pixel at its top-left corner.
        SDL_Surface *picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 6, 5, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
        ASSERT_NE(picture, nullptr);
        SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 255, 0, 0));
        // The single blue pixel marks the origin: a picture drawn mirrored, upside down or shifted
        // would put red or black where the tests look for blue.
        SDL_Rect corner = {0, 0, 1, 1};
        SDL_FillRect(picture, &corner, SDL_MapRGB(picture->format, 0, 0, 255));
        ASSERT_EQ(SDL_SaveBMP(picture, "pic.bmp"), 0);
        SDL_FreeSurface(picture);
        // Slot 3 is the only one filled, so the tests can use other slots as empty ones.
        SpriteBase_LoadImage(base, 3, "pic.bmp");
        ASSERT_NE(SpriteBase_GetImage(base, 3), nullptr);
    }
    void TearDown() override
    {
        // The base goes before SDL_Quit because it holds SDL surfaces. The temporary folder is a
        // member and so outlives both.
        SpriteBase_Destroy(base);
        SDL_Quit();
    }
    ScopedTempDir dir;
    SpriteBase *base = nullptr;
};

// Raw pixels of a 5-6-5 screen: full red fills the top five bits (31 << 11 = 0xf800), full blue
// the lowest five (0x001f).
constexpr Uint16 RED = 0xf800;
constexpr Uint16 BLUE = 0x001f;

TEST_F(GameBaseTest, ShowGivesTheWholePictureOpaqueAndVisible)
{
    Sprite *sprite = SpriteBase_GetSprite(base, 7);
    // Source offset and alpha get values that Sprite_Show must overwrite, and the position gets
    // values it must leave alone.
    sprite->srcX = 2;
    sprite->srcY = 1;
    sprite->alpha = 10;
    sprite->x = 40;
    sprite->y = 30;
    Sprite_Show(sprite, base, 3);
    EXPECT_EQ(sprite->image, SpriteBase_GetImage(base, 3));
    // Picture, size and visibility from the call; the position stays the game's.
    const struct {
        const char *field;
        long got;
        long want;
    } fields[] = {{"imageId", sprite->imageId, 3}, {"w", sprite->w, 6},         {"h", sprite->h, 5},
                  {"srcX", sprite->srcX, 0},       {"srcY", sprite->srcY, 0},   {"alpha", sprite->alpha, 255},
                  {"visible", sprite->visible, 1}, {"x", sprite->x, 40},        {"y", sprite->y, 30}};
    for (const auto &f : fields)
        EXPECT_EQ(f.got, f.want) << f.field;

    SpriteBase_DrawSprites(base);
    // At (40, 30) the 6 x 5 picture covers x 40 to 45 and y 30 to 34. The four reads are its first
    // and last pixel and the first ones beyond its right and lower edge.
    EXPECT_EQ(Test_GetPixel16(base->screen, 40, 30), BLUE);
    EXPECT_EQ(Test_GetPixel16(base->screen, 45, 34), RED);
    EXPECT_EQ(Test_GetPixel16(base->screen, 46, 34), 0);
    EXPECT_EQ(Test_GetPixel16(base->screen, 45, 35), 0);
}

TEST_F(GameBaseTest, ANewSpriteGivenOnlyAPictureAndASizeIsDrawnOpaque)
{
    // Alpha and position are left as SpriteBase_Create made them, so this pins those defaults:
    // opaque and at (0, 0).
    Sprite *sprite = SpriteBase_GetSprite(base, 0);
    Sprite_SetImage(sprite, 3, SpriteBase_GetImage(base, 3));
    sprite->w = 6;
    sprite->h = 5;
    sprite->visible = 1;
    SpriteBase_DrawSprites(base);
    EXPECT_EQ(Test_GetPixel16(base->screen, 0, 0), BLUE);
    EXPECT_EQ(Test_GetPixel16(base->screen, 5, 4), RED);
}

TEST_F(GameBaseTest, ShowOfAnEmptyOrOutOfRangeSlotLeavesTheSpriteHidden)
{
    // 0 and 15 are empty because the fixture fills only slot 3; the others must be refused before
    // they are used as an index.
    for (int slot : {0, 15, 16, -1, INT_MAX, INT_MIN}) {
        Sprite *sprite = SpriteBase_GetSprite(base, 1);
        // Showing a good picture first makes the sprite visible, so the hidden state checked below
        // has to come from the second call.
        Sprite_Show(sprite, base, 3);
        ASSERT_EQ(sprite->visible, 1);
        Sprite_Show(sprite, base, slot);
        EXPECT_EQ(sprite->visible, 0) << slot;
        EXPECT_EQ(sprite->image, nullptr) << slot;
        EXPECT_EQ(sprite->imageId, -1) << slot;
    }
    Sprite *sprite = SpriteBase_GetSprite(base, 2);
    Sprite_Show(sprite, base, 3);
    Sprite_Show(sprite, nullptr, 3);
    EXPECT_EQ(sprite->visible, 0);
    Sprite_Show(nullptr, base, 3); // ignored
    SpriteBase_DrawSprites(base);
    // Sprites 1 and 2 were never moved from (0, 0), so either one still showing would make this
    // pixel blue.
    EXPECT_EQ(Test_GetPixel16(base->screen, 0, 0), 0);
}

// ---- the saved frame ----

TEST_F(GameBaseTest, SaveFrameWritesTheNextRenderedFrameOnce)
{
    Sprite_Show(SpriteBase_GetSprite(base, 0), base, 3);
    // Moves the picture clear of the first 8 x 8 cell, so that pixels lit there can come only from
    // the text line.
    SpriteBase_GetSprite(base, 0)->x = 100;
    Text_Print("x");
    // This only notes the request; the file is written during the next SpriteBase_Render.
    ASSERT_EQ(SpriteBase_SaveFrame(base, "frame.bmp"), 0);
    SpriteBase_Render(base);
    EXPECT_EQ(Test_GetPixel16(base->screen, 100, 0), 0) << "the screen is cleared after the save";

    SDL_Surface *saved = SDL_LoadBMP("frame.bmp");
    ASSERT_NE(saved, nullptr) << SDL_GetError();
    // The loaded BMP need not have the screen's pixel layout. Converting it makes Test_GetPixel16
    // and the 5-6-5 constants apply.
    SDL_Surface *frame = SDL_ConvertSurface(saved, base->screen->format, 0);
    SDL_FreeSurface(saved);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, 320);
    EXPECT_EQ(frame->h, 240);
    EXPECT_EQ(Test_GetPixel16(frame, 100, 0), BLUE);
    EXPECT_EQ(Test_GetPixel16(frame, 105, 4), RED);
    EXPECT_EQ(Test_GetPixel16(frame, 200, 200), 0);
    // The text line is laid over the sprites before the save: its glyph lights some pixel
    // of the first 8 x 8 cell.
    int lit = 0;
    for (int y = 0; y < GLYPH_SIZE; y++)
        for (int x = 0; x < GLYPH_SIZE; x++)
            lit += Test_GetPixel16(frame, x, y) != 0;
    EXPECT_GT(lit, 0);
    SDL_FreeSurface(frame);

    // With the first file gone, a load that succeeds after the next render can only mean that the
    // frame was written again.
    std::remove("frame.bmp");
    SpriteBase_Render(base);
    EXPECT_EQ(SDL_LoadBMP("frame.bmp"), nullptr) << "a second render wrote the frame again";
}

TEST_F(GameBaseTest, SaveFrameRefusesNullsAndTellsAFailedWrite)
{
    EXPECT_EQ(SpriteBase_SaveFrame(nullptr, "a.bmp"), -1);
    EXPECT_EQ(SpriteBase_SaveFrame(base, nullptr), -1);
    // A name of 5000 characters is refused at once instead of being cut short.
    EXPECT_EQ(SpriteBase_SaveFrame(base, std::string(5000, 'a').c_str()), -1);
    // A refused request must leave nothing pending, so this render has no file to write and
    // nothing to report.
    const std::string quiet = StderrOf([&] { SpriteBase_Render(base); });
    EXPECT_EQ(quiet, "");

    // The missing folder is not noticed here: the request is accepted with 0, and the failed write
    // is reported by the render.
    ASSERT_EQ(SpriteBase_SaveFrame(base, "no/such/folder/a.bmp"), 0);
    const std::string err = StderrOf([&] { SpriteBase_Render(base); });
    EXPECT_EQ(LineCount(err), 1) << err;
    EXPECT_NE(err.find("no/such/folder/a.bmp"), std::string::npos) << err;
}

// ---- the loop call ----

struct RunRecord {
    // The record travels through FrameLoop_Run as its data pointer, so the step and the hook fill
    // the same one.
    int steps;
    int hooks;
    // A sum over all hook calls, so text queued in any one frame leaves it above 0.
    int linesAtHook;
    // Step counts begin at 1, so a zeroed record never asks to quit; set this before a run that
    // should end.
    int quitAtStep;
    int lastStepCount;
};

int RecordStep(void *data, int stepCount)
{
    RunRecord *r = static_cast<RunRecord *>(data);
    r->steps++;
    // Compares for equality so that just one quit event is pushed, even though one more step runs
    // before the loop ends.
    if (stepCount == r->quitAtStep) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit); // the next poll sees it
    }
    // A return of 0 would mark a loading step, which ends the frame's steps early and restarts its
    // clock.
    return 1;
}

void RecordHook(void *data, const FrameLoop *loop)
{
    RunRecord *r = static_cast<RunRecord *>(data);
    r->hooks++;
    r->lastStepCount = loop->stepCount;
    r->linesAtHook += Text_State()->lineCount;
}

TEST(GameRun, NullBaseOrStepReturnsAtOnce)
{
    ScopedTempDir dir;
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    ASSERT_NE(base, nullptr);
    RunRecord record = {};
    EXPECT_EQ(FrameLoop_Run(nullptr, RecordStep, RecordHook, &record), 0);
    EXPECT_EQ(FrameLoop_Run(base, nullptr, RecordHook, &record), 0);
    EXPECT_EQ(record.steps + record.hooks, 0);
    SpriteBase_Stop(base);
}

TEST(GameRun, RunsStepsAndTheHookUntilQuitAndPrintsNothingItself)
{
    ScopedTempDir dir;
    CopyFont(); // so that queued lines would count
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    ASSERT_NE(base, nullptr);
    // Without a ready overlay the line count would prove nothing, since the check for 0 lines
    // could pass even if the loop printed.
    ASSERT_NE(Text_State()->ready, 0);
    RunRecord record = {};
    record.quitAtStep = 5;
    const int frames = FrameLoop_Run(base, RecordStep, RecordHook, &record);
    // Step 5 asks; step 6 polls the quit, and that frame still renders.
    EXPECT_EQ(record.steps, 6);
    EXPECT_EQ(record.lastStepCount, 6);
    // The hook runs once per frame. The number of frames is only bounded, because a slow frame
    // makes the next one run several steps: six steps may take six frames or fewer.
    EXPECT_EQ(frames, record.hooks);
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 6);
    EXPECT_EQ(record.linesAtHook, 0) << "the loop queued text of its own";
    SpriteBase_Stop(base);
}

TEST(GameRun, DebugLinesAreTheOnesTheOpsLoopPrints)
{
    ScopedTempDir dir;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    CopyFont();
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(base, nullptr);
    // Filled by position, so it depends on the order of FrameLoop's fields: 1234 is the step
    // count, 2 the frame skip, 17 the work time and 33 the draw time, as the lines below show.
    FrameLoop loop = {1234, 2, 0, 17, 33};
    FrameLoop_PrintDebugLines(&loop, 0x1a5);
    TextOverlay *text = Text_State();
    ASSERT_EQ(text->lineCount, 4);
    EXPECT_STREQ(text->lines[0], "1234");
    EXPECT_STREQ(text->lines[1], "Work Time : W17/D33/16");
    EXPECT_STREQ(text->lines[2], "Frame Skip : 2");
    EXPECT_STREQ(text->lines[3], "Key Input : 1a5");
    SpriteBase_Destroy(base);
    SDL_Quit();
}

TEST(GameRun, SaveFrameVariableWritesThatFrame)
{
    ScopedTempDir dir;
    SpriteBase *base = SpriteBase_Start(320, 240, 16);
    ASSERT_NE(base, nullptr);
    RunRecord record = {};
    record.quitAtStep = 3;
    {
        // The inner block ends the setting before the second run, which gets its own value. It is
        // set after SpriteBase_Start, so the loop call has to read it.
        ScopedEnv save("SPRITEFW_SAVE_FRAME", "1:first.bmp");
        FrameLoop_Run(base, RecordStep, RecordHook, &record);
    }
    SDL_Surface *saved = SDL_LoadBMP("first.bmp");
    ASSERT_NE(saved, nullptr) << SDL_GetError();
    EXPECT_EQ(saved->w, 320);
    EXPECT_EQ(saved->h, 240);
    SDL_FreeSurface(saved);

    record = {};
    // The second run ends only because its step count starts at 1 again; carried on from the first
    // run, it would already be past 2.
    record.quitAtStep = 2;
    ScopedEnv bad("SPRITEFW_SAVE_FRAME", "first.bmp");
    // A value without a frame number costs one report line, but the loop still runs until the
    // quit.
    const std::string err = StderrOf([&] { FrameLoop_Run(base, RecordStep, RecordHook, &record); });
    EXPECT_EQ(LineCount(err), 1) << err;
    EXPECT_NE(err.find("SPRITEFW_SAVE_FRAME"), std::string::npos) << err;
    SpriteBase_Stop(base);
}

} // namespace
