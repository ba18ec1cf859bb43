// Opening a data file for a loader: regular files only, opened without blocking and checked
// on the descriptor that the loader then reads, so that nothing can swap the file between
// the check and the read. Internal to the framework; not installed.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <cstdio>

/// A data file opened for reading.
struct OpenedFile {
    std::FILE *file;   ///< Null when the file did not open or is not a regular file.
    std::int64_t size; ///< Its size in bytes, from the descriptor.
};

/// Opens path for reading with O_NONBLOCK (a FIFO cannot stall the open) and refuses what
/// fstat says is not a regular file (a FIFO, a device, a folder, a socket). On failure
/// tells it with Report_LoadFailure under kind and returns a null file.
OpenedFile Report_OpenFile(const char *kind, const char *path);
/// An SDL stream over an opened file, positioned at its start, that closes the file with
/// the stream; null (the file then closed) when SDL cannot make one.
SDL_RWops *Report_StreamOf(OpenedFile opened);
