// Load failures told on standard error, so that a game run from the wrong folder says why
// its screen stays black or silent (the checks of the pictures themselves are in
// picture_check_internal.h). Internal to the framework; not installed.
#pragma once

// Writes one line naming the file, the working directory and SDL's reason, the first time
// a file fails; later failures of the same name say nothing. kind is "picture", "font"...
void Report_LoadFailure(const char *kind, const char *path, const char *reason);
// Forgets the files already reported, so that tests can see the line again.
void Report_Reset();
