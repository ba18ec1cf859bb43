// What the framework ignores silently by default, told on standard error when
// SPRITEFW_VERBOSE=1 asks: once each, one line each. Internal to the framework; not installed.
#pragma once

// True when SPRITEFW_VERBOSE is 1; read once. Another value than 0 or 1 is off and told in
// one line the first time.
bool Report_Verbose();
// When verbose: writes "spritefw: " and the formatted line, the first time that line is told.
void Report_Tell(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Forgets the variable's value and the lines told, so that tests can ask again.
void Report_ResetVerbose();
