// DOS names resolved on the host. Windows matches file names without regard to case; a host
// file system does not, so when the exact name is missing each directory is read for an entry
// that matches it case-insensitively.
#include "kernel/file_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "kernel/kernel.h"
#include "kernel/profile_overlay.h"

namespace win16::kernel {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HostName(const std::string& ansiName) { return Utf8FromAnsi(ansiName); }

bool SameNameNoCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        if (AnsiToUpper(a[i]) != AnsiToUpper(b[i])) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// The entry of directory dir named name: the exact one when it exists, else the first
// entry (in name order, so the choice does not depend on the file system) that matches it
// without regard to case. Empty when there is none.
// Names are Windows ANSI here and UTF-8 on the host: an entry matches in either spelling.
std::string FindEntry(const std::string& dir, const std::string& name) {
    std::string exact = dir == "/" ? "/" + HostName(name) : dir + "/" + HostName(name);
    if (Exists(exact)) return exact;
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = readdir(d)) {
        bool match = SameNameNoCase(e->d_name, name) || SameNameNoCase(AnsiFromUtf8(e->d_name).c_str(), name);
        if (match && (best.empty() || std::string(e->d_name) < best)) best = e->d_name;
    }
    closedir(d);
    if (best.empty()) return {};
    return dir == "/" ? "/" + best : dir + "/" + best;
}

// Splits a DOS name into the host directory it starts from and its parts.
void Split(const std::string& dosName, const std::string& directory, std::string& start,
           std::vector<std::string>& parts) {
    std::string name = dosName;
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    // A drive letter names the host's one file system: "C:\x" is "/x", "C:x" is relative.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        name.erase(0, 2);
    }
    if (!name.empty() && name[0] == '/') {
        start = "/";
    } else {
        start = directory.empty() ? CurrentDirectoryPath() : directory;
        while (start.size() > 1 && start.back() == '/') start.pop_back();
    }
    parts.clear();
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string::npos) j = name.size();
        if (j > i) parts.push_back(name.substr(i, j - i));
        i = j + 1;
    }
}

std::string Resolve(const std::string& dosName, const std::string& directory, bool forCreate) {
    std::string path;
    std::vector<std::string> parts;
    Split(dosName, directory, path, parts);
    if (parts.empty()) return forCreate ? std::string() : (Exists(path) ? path : std::string());
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string next = FindEntry(path, parts[i]);
        if (next.empty()) {
            if (!(last && forCreate)) return {};
            next = path == "/" ? "/" + HostName(parts[i]) : path + "/" + HostName(parts[i]);
        }
        path = next;
    }
    return path;
}

}  // namespace

std::string CurrentDirectoryPath() {
    std::string buf(4096, '\0');
    if (!getcwd(buf.data(), buf.size())) return ".";
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

bool HasDirectory(const std::string& dosName) {
    if (dosName.find_first_of("/\\") != std::string::npos) return true;
    return dosName.size() >= 2 && dosName[1] == ':';
}

std::string HostPathFor(const std::string& dosName, const std::string& directory) {
    if (dosName.empty()) return {};
    return Resolve(dosName, directory, false);
}

std::string HostPathForCreate(const std::string& dosName, const std::string& directory) {
    if (dosName.empty()) return {};
    std::string path = Resolve(dosName, directory, true);
    if (path.empty()) return {};
    std::string parent = path.substr(0, path.find_last_of('/') + 1);
    return IsDirectory(parent.empty() ? "." : parent) ? path : std::string();
}

std::vector<std::string> SearchDirectories() {
    std::vector<std::string> dirs;
    if (!FirstSearchDirectory().empty()) dirs.push_back(FirstSearchDirectory());
    dirs.push_back(CurrentDirectoryPath());
    dirs.push_back(Settings().windowsDir);
    dirs.push_back(Settings().systemDir);
    if (const char* path = std::getenv("PATH")) {
        std::string p(path);
        size_t i = 0;
        while (i <= p.size()) {
            size_t j = p.find(':', i);
            if (j == std::string::npos) j = p.size();
            // An empty entry of PATH means the current directory, already searched first.
            if (j > i) dirs.push_back(p.substr(i, j - i));
            i = j + 1;
        }
    }
    return dirs;
}

std::string SearchFile(const std::string& dosName) {
    if (dosName.empty()) return {};
    if (HasDirectory(dosName)) {
        std::string p = HostPathFor(dosName, CurrentDirectoryPath());
        return IsRegularFile(p) ? p : std::string();
    }
    for (const std::string& dir : SearchDirectories()) {
        if (dir.empty()) continue;
        std::string p = HostPathFor(dosName, dir);
        if (!p.empty() && IsRegularFile(p)) return p;
    }
    return {};
}

}  // namespace win16::kernel
