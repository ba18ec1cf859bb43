// What a game's own headless tests ask FrameLoop_Run for through the environment: the
// fixed step on a virtual clock, the quit after N frames, the pad script and the frame
// hashes; read and checked here so that tests can give them values. Internal; not installed.
#pragma once

#include <spritefw/input.h>

#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>

/// One line of a pad script: from this logic step on, these pad bits are held.
struct InputScriptLine {
    std::int32_t step;
    PadButtons pads[MAX_PADS];
    int lineNumber;
};

/// A pad script as read, with where the run is in it.
struct InputScript {
    std::string path;
    std::vector<InputScriptLine> lines;
    std::size_t next; // the first line whose step has not come yet
};

/// The test settings of one run; all off by default.
struct HeadlessRun {
    bool fixedStep;
    int quitAfter; // frames; 0: no limit
    bool scripted;
    InputScript script;
    std::string hashPath; // empty: none
};

/// Reads one script line (without its line end) into out; false with the reason in why.
/// Blank lines and comments (from #) give true with out->step 0.
bool FrameLoop_ParseScriptLine(const char *line, InputScriptLine *out, std::string *why);
/// Reads a whole script; false with one line "FILE:LINE: reason" (or "FILE: reason") in error.
bool FrameLoop_LoadScript(const char *path, InputScript *script, std::string *error);
/// The pads the script holds at a step (steps only go up): those of its latest line at
/// or before the step, 0 before its first.
void FrameLoop_ScriptPads(InputScript *script, std::int32_t step, PadButtons pads[MAX_PADS]);
/// Reads the settings from the environment through get (getenv); false with one line in
/// error for a value that cannot be right, so that a test cannot pass by accident.
bool FrameLoop_ReadHeadless(const char *(*get)(const char *name), HeadlessRun *run, std::string *error);
/// printf into a string: the messages above (operator+ of strings would be exported).
std::string FrameLoop_Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
/// FNV-1a 64 of a 16-bit surface's visible pixels, row by row, each little-endian.
std::uint64_t FrameLoop_HashFrame(const SDL_Surface *screen);
