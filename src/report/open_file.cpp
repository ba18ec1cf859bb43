// Data files opened for the loaders: a regular file or nothing, checked on the descriptor
// that SDL then reads (a name checked and then opened again could be swapped in between).
#include "report/open_file_internal.h"

#include "report/report_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OpenedFile Report_OpenFile(const char *kind, const char *path)
{
    OpenedFile opened = {nullptr, 0};
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        char reason[512];
        std::snprintf(reason, sizeof reason, "Couldn't open %s: %s", path, std::strerror(errno));
        Report_LoadFailure(kind, path, reason);
        return opened;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        Report_LoadFailure(kind, path, "not a regular file (a FIFO, a device or a folder)");
        return opened;
    }
    // Reads of a regular file never wait; the flag goes so that stdio sees a plain file.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opened.file = fdopen(fd, "rb");
    if (opened.file == nullptr) {
        close(fd);
        Report_LoadFailure(kind, path, std::strerror(errno));
        return opened;
    }
    opened.size = static_cast<std::int64_t>(info.st_size);
    return opened;
}

SDL_RWops *Report_StreamOf(OpenedFile opened)
{
    if (opened.file == nullptr)
        return nullptr;
    if (std::fseek(opened.file, 0, SEEK_SET) != 0) {
        std::fclose(opened.file);
        return nullptr;
    }
    SDL_RWops *stream = SDL_RWFromFP(opened.file, 1);
    if (stream == nullptr)
        std::fclose(opened.file);
    return stream;
}
