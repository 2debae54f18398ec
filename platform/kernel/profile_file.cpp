// Settings files on the host. A write takes the lock of the directory that holds the file
// (flock on the directory, so that no lock file is left lying about), reads the file, writes the
// new text to a temporary file with a fixed name beside it, flushes it to disk and renames it
// over the old one. So a second writer waits for the first and edits what the first wrote, a
// reader sees the old file or the new one whole, and a copy left by a writer that was killed
// (it may hold the password) is removed by the next write. Where the directory forbids the new
// file but the file itself is writable (as Windows would write it), the file is rewritten in place
// under the same lock, from its first changed byte on. A file larger than any real settings file
// is read as missing and never written.
#include "kernel/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "kernel/regular_file.h"
#include "kernel/unique_fd.h"

namespace win16::kernel {
namespace {

// A new settings file may come to hold the password: its owner alone may read it.
constexpr mode_t kNewFileMode = 0600;

bool WriteAll(int fd, const std::string& bytes, size_t from = 0) {
    size_t done = from;
    while (done < bytes.size()) {
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// One line on stderr the first time a process meets a file too large to be settings, so that a
// saver reading it seventeen times says so once.
void SayTooLarge(const std::string& path, off_t size) {
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> hold(mutex);
    if (!told.insert(path).second) return;
    std::fprintf(stderr, "win16: %s holds %lld bytes, more than a settings file's %lld: read as missing, never written\n",
                 path.c_str(), static_cast<long long>(size), static_cast<long long>(kMaxProfileBytes));
}

// Write permission as the DOS attribute (no write bit at all: read-only, even for root) and as the
// host grants it to this process.
bool Writable(const std::string& path, const struct stat& st) {
    return (st.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The lock every writer of a directory's settings files takes. Where the file system cannot
// lock a directory the write goes ahead unlocked, as it would on a system without locks.
UniqueFd LockDirectory(const std::string& dir) {
    UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fd;
    while (flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

std::string TemporaryName(const std::string& base) { return "." + base + ".new"; }

// A copy a killed writer left behind goes with the next write, whether it changes the file or not.
bool RemoveStaleCopy(int dirFd, const std::string& base) {
    return unlinkat(dirFd, TemporaryName(base).c_str(), 0) == 0 || errno == ENOENT;
}

// Writes bytes to the temporary file and renames it over base, inside the locked directory.
// *refused tells that the directory would not take the temporary file.
bool Replace(int dirFd, const std::string& base, const std::string& bytes, const struct stat* old, bool* refused) {
    const std::string temp = TemporaryName(base);
    if (!RemoveStaleCopy(dirFd, base)) {
        *refused = errno == EACCES || errno == EPERM;
        return false;
    }
    mode_t mode = old ? (old->st_mode & 07777) : kNewFileMode;
    UniqueFd fd(openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (!fd) {
        *refused = errno == EACCES || errno == EPERM;
        return false;
    }
    bool ok = fchmod(fd.get(), mode) == 0;  // whatever the umask took away
    // Root writing a user's file leaves it the user's.
    if (ok && old && (old->st_uid != geteuid() || old->st_gid != getegid()))
        (void)!fchown(fd.get(), old->st_uid, old->st_gid);
    ok = ok && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0;
    ok = close(fd.Release()) == 0 && ok;
    if (ok) ok = renameat(dirFd, temp.c_str(), dirFd, base.c_str()) == 0;
    if (!ok) {
        unlinkat(dirFd, temp.c_str(), 0);
        return false;
    }
    fsync(dirFd);  // makes the rename itself durable
    return true;
}

// Rewrites the file itself from the first byte that changes, then cuts it to the new length. A
// reader at that moment, or a kill part-way, can see a file half old and half new: the price of
// a directory that takes no new file.
bool WriteInPlace(const std::string& path, const std::string& before, const std::string& bytes) {
    UniqueFd fd = OpenRegularFile(path, O_WRONLY);
    if (!fd) return false;
    size_t from = 0;
    while (from < before.size() && from < bytes.size() && before[from] == bytes[from]) ++from;
    bool ok = WriteAll(fd.get(), bytes, from);
    while (ok && ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
        if (errno != EINTR) ok = false;
    }
    ok = ok && fsync(fd.get()) == 0;
    return close(fd.Release()) == 0 && ok;
}

}  // namespace

std::string ReadProfileFile(const std::string& path) {
    std::string bytes;
    struct stat st;
    if (ReadRegularFile(path, bytes, &st, kMaxProfileBytes) == FileRead::TooLarge) SayTooLarge(path, st.st_size);
    return bytes;
}

bool UpdateProfileFile(const std::string& given, const std::function<bool(std::string& bytes)>& edit) {
    // Write through a symbolic link to the file it names, never over the link.
    std::string path = given;
    char real[PATH_MAX];
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(path.c_str(), real)) path = real;
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat dst;
    if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return false;
    const bool dirWritable = Writable(dir, dst);

    UniqueFd lock = LockDirectory(dir);
    if (!lock) return false;
    std::string bytes;
    struct stat st;
    FileRead read = ReadRegularFile(path, bytes, &st, kMaxProfileBytes);
    if (read == FileRead::TooLarge) SayTooLarge(path, st.st_size);
    if (read == FileRead::Refused || read == FileRead::TooLarge) return false;
    bool exists = read == FileRead::Read;
    if (exists && (st.st_mode & 0222) == 0) return false;
    if (!exists && !dirWritable) return false;  // nowhere to put a new file
    std::string before = bytes;
    if (!edit(bytes) || (exists && bytes == before)) {
        if (dirWritable) RemoveStaleCopy(lock.get(), base);
        return true;
    }
    bool refused = !dirWritable;
    if (dirWritable && Replace(lock.get(), base, bytes, exists ? &st : nullptr, &refused)) return true;
    return refused && exists && Writable(path, st) && WriteInPlace(path, before, bytes);
}

}  // namespace win16::kernel
