// hPrevInstance across processes: one lock file per module, Windows directory and scope (the
// screen or window a run draws on), held with flock for the life of the process. Two runs on the
// same Windows directory (however it is spelt: the real path is hashed) and the same scope see
// each other; runs on different directories or scopes do not.
//
// The lock lives where only the user can write ($XDG_RUNTIME_DIR, else a private directory of
// the user's own under $TMPDIR or /tmp): a lock another account made and holds would otherwise
// make every saver take itself for a second instance, and the screen would never blank.
//
// A run removes its lock files as it ends (at exit, or at the signal that ends it), and a claim
// first removes the ones nobody holds (left by a run that was killed): xscreensaver gives every
// activation a new window, so files of ended runs would otherwise pile up. A file is removed only
// while locked, and a claim checks that the file it locked is still the one of that name, so a
// run never holds a lock file another run removed under it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "kernel/kernel.h"
#include "kernel/unique_fd.h"

namespace win16::kernel {
namespace {

constexpr int kSignalPaths = 8;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct LockState {
    std::map<std::string, UniqueFd> held;  // lock file path -> descriptor, kept to the end
    // The same paths where a signal handler can read them without allocating.
    char signalPaths[kSignalPaths][PATH_MAX] = {};
    bool handlersSet = false;

    ~LockState() {
        for (auto& [path, fd] : held) unlink(path.c_str());  // still locked: nobody is in between
    }
};

LockState& Locks() {
    static LockState state;
    return state;
}

void RemoveAtSignal(int signal) {
    for (const char* path : Locks().signalPaths)
        if (*path) unlink(path);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// The signals that end a run by default (xscreensaver ends its modules with SIGTERM) take the
// lock files with them; a signal the process was told to ignore stays ignored.
void RemoveAtEndingSignals(LockState& st, const std::string& path) {
    for (char* slot : st.signalPaths) {
        if (*slot) continue;
        if (path.size() < PATH_MAX) std::memcpy(slot, path.c_str(), path.size() + 1);
        break;
    }
    if (st.handlersSet) return;
    st.handlersSet = true;
    for (int signal : kEndingSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAtSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// The descriptor's file is still the one `name` names in the directory.
bool StillNamed(int dirFd, const std::string& name, int fd) {
    struct stat named, locked;
    return fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &locked) == 0 &&
           named.st_dev == locked.st_dev && named.st_ino == locked.st_ino;
}

// Takes the lock; a claim of another scope that found the file stale may hold it for a moment
// before removing it, so a refusal is asked again a few times before it counts.
bool LockSoon(int fd) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        usleep(10000);
    }
    return false;
}

// Removes the lock files in the directory that no run holds, but for `keep` and our own.
void RemoveStaleLocks(int dirFd, const std::string& dirPath, const std::string& keep, const LockState& st) {
    UniqueFd listFd(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listFd) return;
    DIR* dir = fdopendir(listFd.Release());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind("win16-", 0) != 0 || name.size() < 5 || name.compare(name.size() - 5, 5, ".lock") != 0) continue;
        if (name == keep || st.held.count(dirPath + "/" + name)) continue;
        UniqueFd fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info;
        if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its run is alive
        if (StillNamed(dirFd, name, fd.get())) unlinkat(dirFd, name.c_str(), 0);
    }
    closedir(dir);
}

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// A directory is the user's own when it is one (not a link to one), the user owns it and nobody
// else may add or remove names in it.
bool PrivateDirectory(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

UniqueFd OpenPrivateDirectory(const std::string& path) {
    return UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::string FallbackDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    return base + "/win16-" + std::to_string(geteuid());
}

std::string LockName(const std::string& scope) {
    std::string windir = Settings().windowsDir;
    char real[PATH_MAX];
    if (realpath(windir.c_str(), real)) windir = real;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(Fnv1a(windir + '\0' + scope)));
    std::string name;
    for (const char* p = ModuleName(); *p; ++p) {
        char c = *p;
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        name += safe ? c : '_';
    }
    return "win16-" + name + "-" + hash + ".lock";
}

// The directory the lock goes in, open, and its path; no descriptor when none can be trusted.
struct LockDirectory {
    UniqueFd fd;
    std::string path;
};

LockDirectory FindLockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        UniqueFd fd = OpenPrivateDirectory(runtime);
        if (fd && PrivateDirectory(fd.get())) return {std::move(fd), runtime};
    }
    std::string dir = FallbackDirectory();
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {UniqueFd(), dir};
    UniqueFd fd = OpenPrivateDirectory(dir);
    if (!fd || !PrivateDirectory(fd.get())) return {UniqueFd(), dir};
    return {std::move(fd), dir};
}

// The lock file, opened without following a link and without waiting on anything that is not a
// plain file; one that is not the user's own plain file is replaced by a new one.
UniqueFd OpenLockFile(int dirFd, const std::string& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (attempt ? O_EXCL : 0);
        UniqueFd fd(openat(dirFd, name.c_str(), flags, 0600));
        struct stat st;
        if (fd && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) return fd;
        if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) break;
    }
    return UniqueFd();
}

}  // namespace

std::string InstanceLockPath(const std::string& scope) {
    LockDirectory dir = FindLockDirectory();
    if (!dir.fd) return {};
    return dir.path + "/" + LockName(scope);
}

bool ClaimModuleInstance(const std::string& scope) {
    LockDirectory dir = FindLockDirectory();
    if (!dir.fd) {
        // Without a private place nobody can be seen; this run goes on as the first instance.
        std::fprintf(stderr, "win16: %s is not a directory of this user's own; no instance lock\n",
                     dir.path.c_str());
        return true;
    }
    std::string name = LockName(scope);
    std::string path = dir.path + "/" + name;
    LockState& st = Locks();
    if (st.held.count(path)) return true;
    RemoveStaleLocks(dir.fd.get(), dir.path, name, st);
    for (int attempt = 0; attempt < 8; ++attempt) {
        UniqueFd fd = OpenLockFile(dir.fd.get(), name);
        if (!fd) {
            std::fprintf(stderr, "win16: cannot open the instance lock %s\n", path.c_str());
            return true;
        }
        if (!LockSoon(fd.get())) {
            if (StillNamed(dir.fd.get(), name, fd.get())) return false;  // another run holds it
            continue;  // a claim removing it as stale held it a moment
        }
        if (!StillNamed(dir.fd.get(), name, fd.get())) continue;  // its run removed it as it ended
        RemoveAtEndingSignals(st, path);
        st.held.emplace(path, std::move(fd));
        return true;
    }
    return true;
}

}  // namespace win16::kernel
