// Load failures told once per file on standard error, naming the file, the working
// directory and SDL's reason.
#include "report/report_internal.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

// Names are remembered by their FNV-1a hash; beyond this many different files nothing
// more is reported, so a game that retries every frame cannot flood the terminal.
constexpr int MAX_REPORTED = 64;
std::array<std::uint64_t, MAX_REPORTED> reported;
int reportedCount = 0;

std::uint64_t NameHash(const char *name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char *c = name; *c != '\0'; c++)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    return hash;
}

} // namespace

void Report_LoadFailure(const char *kind, const char *path, const char *reason)
{
    const std::uint64_t hash = NameHash(path);
    for (int i = 0; i < reportedCount; i++) {
        if (reported[i] == hash)
            return;
    }
    if (reportedCount == MAX_REPORTED)
        return;
    reported[reportedCount++] = hash;

    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        std::snprintf(cwd, sizeof cwd, "(unknown)");
    std::fprintf(stderr, "spritefw: cannot load %s \"%s\" (working directory %s): %s\n", kind, path, cwd,
                 reason != nullptr && reason[0] != '\0' ? reason : "no reason given");
}

void Report_Reset()
{
    reportedCount = 0;
}
