// Small helpers shared by the unit tests.
#pragma once

#include <SDL.h>
#include <string>

// A fresh temporary directory that is the working directory for the object's life,
// since the modules read their data files from the working directory.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir &) = delete;
    ScopedTempDir &operator=(const ScopedTempDir &) = delete;
    const std::string &path() const { return path_; }
    // Writes a file (binary) inside the directory and returns its name.
    std::string write(const std::string &name, const std::string &contents) const;

private:
    std::string path_;
    std::string previous_;
};

// The 16-bit pixel at (x, y) of a surface.
Uint16 Test_GetPixel16(SDL_Surface *surface, int x, int y);
void Test_SetPixel16(SDL_Surface *surface, int x, int y, Uint16 value);
// The path of a file in the repository's data/ directory.
std::string Test_DataPath(const std::string &name);
