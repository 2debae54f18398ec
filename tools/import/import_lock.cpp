#include "import_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvanel_import {

const char kLockFileName[] = ".orvanel-import.lock";

ImportLock::ImportLock(const std::string& windowsDir, std::string& error) {
    // Never removed: a lock file taken away under a waiting import would let a third one in.
    std::string path = windowsDir + "/" + kLockFileName;
    win16::kernel::UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        error = "cannot make the lock file " + path + ": " + std::strerror(errno);
        return;
    }
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // A file system without locks: the import goes ahead, as the settings writes do there.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) {
            fd_ = std::move(fd);
            return;
        }
        if (errno != EWOULDBLOCK) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            return;
        }
        std::fprintf(stderr, "orvanel-import: another import into %s is running; waiting for it to finish\n",
                     windowsDir.c_str());
        while (flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = "cannot lock " + path + ": " + std::strerror(errno);
                return;
            }
        }
    }
    fd_ = std::move(fd);
}

}  // namespace orvanel_import
