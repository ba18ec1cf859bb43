// The unit tests' helpers: a temporary working directory per test, 16-bit pixel access
// and the paths of the data files.
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// A failed step is recorded with ADD_FAILURE, which does not stop the constructor, so the steps
// after it still run.
ScopedTempDir::ScopedTempDir()
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr)
        previous_ = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "spritefw-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern holds the real directory name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    if (chdir(path_.c_str()) != 0)
        ADD_FAILURE() << "chdir failed";
}

ScopedTempDir::~ScopedTempDir()
{
    // previous_ stays empty when getcwd failed. Moving back comes first so that the directory is
    // no longer the working one when it is removed.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0)
        ADD_FAILURE() << "chdir back failed";
    // The error_code overload keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScopedTempDir::write(const std::string &name, const std::string &contents) const
{
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << contents;
    return name;
}

Uint16 Test_GetPixel16(SDL_Surface *surface, int x, int y)
{
    // The pitch counts bytes, so the row is found on a byte pointer before the cast to 16-bit
    // pixels.
    const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const Uint16 *>(row)[x];
}

void Test_SetPixel16(SDL_Surface *surface, int x, int y, Uint16 value)
{
    Uint8 *row = static_cast<Uint8 *>(surface->pixels) + y * surface->pitch;
    reinterpret_cast<Uint16 *>(row)[x] = value;
}

std::string Test_DataPath(const std::string &name)
{
    return std::string(SPRITEFW_DATA_DIR) + "/" + name;
}
