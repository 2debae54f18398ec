// hPrevInstance across processes: one lock file per module and Windows directory, held with
// flock for the life of the process. Two runs on the same Windows directory (however it is
// spelt: the real path is hashed) see each other; runs on different directories do not.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "kernel/kernel_internal.h"

namespace win16::kernel {
namespace {

struct LockState {
    std::map<std::string, int> held;  // lock file path -> open descriptor, never closed
};

LockState& Locks() {
    static LockState state;
    return state;
}

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string LockPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = (tmp && *tmp) ? tmp : "/tmp";
    std::string windir = Settings().windowsDir;
    char real[PATH_MAX];
    if (realpath(windir.c_str(), real)) windir = real;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(windir)));
    std::string name;
    for (const char* p = ModuleName(); *p; ++p) {
        char c = *p;
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        name += safe ? c : '_';
    }
    return dir + "/win16-" + name + "-" + hash + ".lock";
}

}  // namespace

bool ClaimModuleInstance() {
    std::string path = LockPath();
    LockState& st = Locks();
    if (st.held.count(path)) return true;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Without a lock file nobody can be seen; let this run go on as the first instance.
        std::fprintf(stderr, "win16: cannot open the instance lock %s\n", path.c_str());
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    st.held[path] = fd;
    return true;
}

}  // namespace win16::kernel
