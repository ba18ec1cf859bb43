// SPRITEFW_VERBOSE: what is ignored silently by default, told once a line when asked.
#include "report/verbose_internal.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int verbose = -1; // -1 until read
// Lines told, by their FNV-1a hash; past this many nothing more is told, so that a game
// that repeats a fault every frame with a new detail cannot flood the terminal.
constexpr int MAX_TOLD = 256;
std::array<std::uint64_t, MAX_TOLD> told;
int toldCount = 0;

std::uint64_t LineHash(const char *line)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char *c = line; *c != '\0'; c++)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    return hash;
}

} // namespace

bool Report_Verbose()
{
    if (verbose < 0) {
        const char *value = std::getenv("SPRITEFW_VERBOSE");
        verbose = value != nullptr && std::strcmp(value, "1") == 0 ? 1 : 0;
        if (value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0 && std::strcmp(value, "1") != 0)
            std::fprintf(stderr, "spritefw: SPRITEFW_VERBOSE=%s ignored: give 1 to be told what is ignored silently, or 0\n",
                         value);
    }
    return verbose == 1;
}

void Report_Tell(const char *format, ...)
{
    if (!Report_Verbose())
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const std::uint64_t hash = LineHash(line);
    for (int i = 0; i < toldCount; i++)
        if (told[i] == hash)
            return;
    if (toldCount == MAX_TOLD)
        return;
    told[toldCount++] = hash;
    std::fprintf(stderr, "spritefw: %s\n", line);
}

void Report_ResetVerbose()
{
    verbose = -1;
    toldCount = 0;
}
