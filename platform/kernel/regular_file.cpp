#include "kernel/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace win16::kernel {

UniqueFd OpenRegularFile(const std::string& path, int flags, mode_t createMode, struct stat* st) {
    struct stat seen;
    // Look before opening: an O_PATH descriptor opens nothing, not even a device.
    UniqueFd probe(open(path.c_str(), O_PATH | O_CLOEXEC));
    bool existed = static_cast<bool>(probe);
    if (existed && (fstat(probe.get(), &seen) != 0 || !S_ISREG(seen.st_mode))) {
        errno = EACCES;
        return UniqueFd();
    }
    if (!existed && (errno != ENOENT || !(flags & O_CREAT))) return UniqueFd();
    // O_NONBLOCK in case the name was swapped for a FIFO or a device in between.
    UniqueFd fd(open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, createMode));
    if (!fd) return fd;
    struct stat now;
    if (fstat(fd.get(), &now) != 0 || !S_ISREG(now.st_mode)) {
        errno = EACCES;
        return UniqueFd();
    }
    int fl = fcntl(fd.get(), F_GETFL);
    if (fl >= 0) fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
    if (st) *st = now;
    return fd;
}

FileRead ReadRegularFile(const std::string& path, std::string& out, struct stat* st, off_t maxBytes) {
    out.clear();
    struct stat seen;
    UniqueFd fd = OpenRegularFile(path, O_RDONLY, 0, &seen);
    if (!fd) return errno == ENOENT ? FileRead::Missing : FileRead::Refused;
    if (st) *st = seen;
    if (maxBytes >= 0 && seen.st_size > maxBytes) return FileRead::TooLarge;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.clear();
            return FileRead::Refused;
        }
        if (n == 0) return FileRead::Read;
        out.append(buf, static_cast<size_t>(n));
        // The file grew while it was read.
        if (maxBytes >= 0 && static_cast<off_t>(out.size()) > maxBytes) {
            out.clear();
            return FileRead::TooLarge;
        }
    }
}

}  // namespace win16::kernel
