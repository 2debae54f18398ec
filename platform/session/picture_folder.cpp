// The pictures folder's cache: $XDG_CACHE_HOME/orvanel/pictures holds one 24-bit bitmap a photo,
// named by a hash of the photo's path, size, time and the screen's size, so that an unchanged
// photo is never converted twice and a changed one is converted again. "index" records which
// photo each picture came from (pictures whose photo is gone or changed are removed, and the
// cache keeps at most kMaxPictures); "state-WxH" holds the set the next start on a screen of that
// size shows, which each start converts in the background while it runs, so that a start finds
// its pictures ready.
// Conversion is orvanel-import's, run as a process of its own: the saver links no photo decoder,
// and a photo that breaks the decoder costs that picture, not the saver.
#include "session/picture_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "kernel/unique_fd.h"

namespace win16::session {
namespace {

namespace fs = std::filesystem;

constexpr size_t kShown = 15;          // the program's list
constexpr size_t kMaxPictures = 120;   // the cache's bound: eight starts' sets
constexpr size_t kMaxPhotos = 100000;  // a folder is read no further

struct Photo {
    std::string path;
    std::string name;  // its picture in the cache
};

struct IndexEntry {
    std::string name, path;
    long long used = 0;  // when a start last showed it
    int width = 0, height = 0;  // the screen it was fitted to
};

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The picture's name: 8.3, from what makes the picture what it is.
std::string PictureName(const std::string& path, const struct stat& st, int width, int height) {
    std::ostringstream key;
    key << path << '\n' << st.st_size << '\n' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << '\n' << width << 'x' << height;
    char name[16];
    std::snprintf(name, sizeof name, "%08X.BMP", static_cast<unsigned>(Fnv1a(key.str()) >> 32));
    return name;
}

std::vector<Photo> ListPhotos(const FolderRequest& r, const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    auto consider = [&](const fs::directory_entry& e) {
        std::string base = e.path().filename();
        if (base.empty() || base[0] == '.' || !IsPhotoName(base)) return;
        std::error_code fec;
        if (e.is_regular_file(fec)) paths.push_back(e.path());
    };
    if (r.recursive) {
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end && paths.size() < kMaxPhotos; it.increment(ec)) {
            std::string base = it->path().filename();
            if (!base.empty() && base[0] == '.') {  // hidden folders stay hidden
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            consider(*it);
        }
    } else {
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end && paths.size() < kMaxPhotos; it.increment(ec)) consider(*it);
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Photo> photos;
    for (const std::string& p : paths) {
        struct stat st;
        if (stat(p.c_str(), &st) == 0) photos.push_back({p, PictureName(p, st, r.width, r.height)});
    }
    return photos;
}

std::vector<IndexEntry> ReadIndex(const std::string& file) {
    std::vector<IndexEntry> entries;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        IndexEntry e;
        std::string used, screen;
        if (std::getline(fields, e.name, '\t') && std::getline(fields, used, '\t') && std::getline(fields, screen, '\t') &&
            std::getline(fields, e.path) && std::sscanf(screen.c_str(), "%dx%d", &e.width, &e.height) == 2) {
            e.used = std::atoll(used.c_str());
            entries.push_back(e);
        }
    }
    return entries;
}

// Written beside itself and renamed, so that a start killed half-way leaves the old file.
void WriteText(const std::string& file, const std::string& text) {
    std::string temp = file + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << text;
        if (!out) return;
    }
    std::rename(temp.c_str(), file.c_str());
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The photos `set` names by path, in order, those still in the folder.
std::vector<Photo> Known(const std::vector<Photo>& photos, const std::vector<std::string>& set) {
    std::map<std::string, const Photo*> byPath;
    for (const Photo& p : photos) byPath[p.path] = &p;
    std::vector<Photo> out;
    for (const std::string& path : set)
        if (auto it = byPath.find(path); it != byPath.end()) out.push_back(*it->second);
    return out;
}

// Up to 15 photos: the next ones in name order from `position`, or a random pick of those not in
// `avoid` (then of the others, when the folder has too few).
std::vector<Photo> Pick(const std::vector<Photo>& photos, bool inTurn, size_t& position, const std::vector<Photo>& avoid) {
    std::vector<Photo> set;
    size_t n = std::min(kShown, photos.size());
    if (inTurn) {
        for (size_t i = 0; i < n; ++i) set.push_back(photos[(position + i) % photos.size()]);
        position = (position + n) % std::max<size_t>(photos.size(), 1);
        return set;
    }
    std::set<std::string> avoided;
    for (const Photo& p : avoid) avoided.insert(p.path);
    std::vector<Photo> fresh, others;
    for (const Photo& p : photos) (avoided.count(p.path) ? others : fresh).push_back(p);
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::shuffle(fresh.begin(), fresh.end(), random);
    std::shuffle(others.begin(), others.end(), random);
    fresh.insert(fresh.end(), others.begin(), others.end());
    fresh.resize(n);
    return fresh;
}

// Starts orvanel-import --convert WxH on `pairs`; with `detach`, in a process of its own at low
// priority that nobody waits for (it outlives the saver if need be; its pictures are renamed into
// place when whole). Returns the child to wait for, or 0.
pid_t StartConverter(const FolderRequest& r, const std::vector<std::string>& pairs, bool detach) {
    std::vector<std::string> args = {r.importTool, "--convert", std::to_string(r.width) + "x" + std::to_string(r.height)};
    args.insert(args.end(), pairs.begin(), pairs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            if (detach) dup2(null, 2);
        }
        if (detach) {
            setsid();
            if (fork() != 0) _exit(0);  // the converter is nobody's child: no zombie in the saver
            (void)!nice(10);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Converts the photos of `set` whose picture is missing. Waiting, the work is shared among up to
// four processes (a first start with a new folder waits for it); else it goes on behind the saver.
int Convert(const FolderRequest& r, const std::string& dir, const std::vector<Photo>& set, bool wait) {
    std::vector<std::string> pairs;
    for (const Photo& p : set) {
        if (Exists(dir + "/" + p.name)) continue;
        pairs.push_back(p.path);
        pairs.push_back(dir + "/" + p.name);
    }
    const size_t missing = pairs.size() / 2;
    if (!missing) return 0;
    size_t workers = wait ? std::min<size_t>({4, missing, std::max(1u, std::thread::hardware_concurrency())}) : 1;
    std::vector<pid_t> children;
    for (size_t w = 0; w < workers; ++w) {
        std::vector<std::string> share;
        for (size_t i = w; i < missing; i += workers) {
            share.push_back(pairs[2 * i]);
            share.push_back(pairs[2 * i + 1]);
        }
        if (pid_t pid = StartConverter(r, share, !wait)) children.push_back(pid);
    }
    bool ran = true;
    for (pid_t pid : children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) ran = false;
    }
    if (wait && !ran)
        std::fprintf(stderr, "orvanel: cannot run %s to convert the pictures folder's photos\n", r.importTool.c_str());
    return static_cast<int>(missing);
}

std::string StateText(const std::string& folder, bool recursive, size_t position, const std::vector<Photo>& next) {
    std::string text = folder + "\n" + (recursive ? "recursive" : "flat") + "\n" + std::to_string(position) + "\n";
    for (const Photo& p : next) text += p.path + "\n";
    return text;
}

}  // namespace

bool IsPhotoName(const std::string& name) {
    static const char* const kExtensions[] = {".jpg", ".jpeg", ".jpe", ".png", ".webp", ".tif", ".tiff", ".heic", ".heif", ".avif",
                                              ".gif", ".bmp", ".dib", ".ppm", ".pgm", ".pbm", ".pnm", ".jp2", ".j2k", ".svg", ".jxl"};
    std::string lower = Lower(name);
    for (const char* ext : kExtensions) {
        size_t n = std::strlen(ext);
        if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0) return true;
    }
    return false;
}

std::string CacheDirectory() {
    std::string cache = Env("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        std::string home = Env("HOME");
        if (home.empty() || home[0] != '/') {
            const passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? pw->pw_dir : "";
        }
        if (home.empty()) return {};
        cache = home + "/.cache";
    }
    return cache + "/orvanel";
}

FolderShow PrepareFolderShow(const FolderRequest& r) {
    FolderShow show;
    std::error_code ec;
    std::string folder = fs::absolute(r.folder, ec).lexically_normal();
    if (ec || !fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "orvanel: the pictures folder %s is not a folder; showing control.ini's list\n", r.folder.c_str());
        return show;
    }
    std::string cache = CacheDirectory();
    if (cache.empty()) {
        std::fprintf(stderr, "orvanel: no home directory for the pictures folder's cache; showing control.ini's list\n");
        return show;
    }
    std::string dir = cache + "/pictures";
    fs::create_directories(dir, ec);
    chmod(cache.c_str(), 0700);
    kernel::UniqueFd lock(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock) {
        std::fprintf(stderr, "orvanel: cannot use the cache %s; showing control.ini's list\n", dir.c_str());
        return show;
    }
    // Savers on two screens start at once: the second finds what the first converted.
    while (flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    std::vector<Photo> photos = ListPhotos(r, folder);
    if (photos.empty()) {
        std::fprintf(stderr, "orvanel: no photos in %s%s; showing control.ini's list\n", folder.c_str(),
                     r.recursive ? " or its subfolders" : " (its subfolders are read with --recursive)");
        return show;
    }

    // The set the last start on a screen of this size prepared, when it is of this folder; else a
    // new pick. (xscreensaver's preview and the saver itself take turns with screens of their own.)
    const std::string stateFile = dir + "/state-" + std::to_string(r.width) + "x" + std::to_string(r.height);
    std::ifstream stateIn(stateFile);
    std::string stateFolder, stateMode, stateLine;
    std::getline(stateIn, stateFolder);
    std::getline(stateIn, stateMode);
    std::getline(stateIn, stateLine);
    std::vector<std::string> prepared;
    for (std::string line; std::getline(stateIn, line);) prepared.push_back(line);
    bool sameFolder = stateFolder == folder && stateMode == (r.recursive ? "recursive" : "flat");
    size_t position = sameFolder ? static_cast<size_t>(std::atoll(stateLine.c_str())) : 0;
    std::vector<Photo> now = sameFolder ? Known(photos, prepared) : std::vector<Photo>{};
    if (now.empty() || now.size() < std::min(kShown, photos.size())) now = Pick(photos, r.inTurn, position, now);
    std::vector<Photo> next = Pick(photos, r.inTurn, position, now);

    // The index: pictures whose photo is gone or changed go, and the least recently shown beyond
    // the bound; files the index does not know (a converter's leftovers) go too.
    long long stamp = static_cast<long long>(std::time(nullptr));
    std::map<std::string, IndexEntry> index;
    for (const IndexEntry& e : ReadIndex(dir + "/index")) index[e.name] = e;
    std::set<std::string> wanted;
    for (const Photo& p : now) wanted.insert(p.name);
    for (const Photo& p : next) wanted.insert(p.name);
    for (auto it = index.begin(); it != index.end();) {
        struct stat st;
        const IndexEntry& e = it->second;
        bool gone = stat(e.path.c_str(), &st) != 0 || PictureName(e.path, st, e.width, e.height) != e.name;
        if (gone && !wanted.count(it->first)) {
            unlink((dir + "/" + it->first).c_str());
            it = index.erase(it);
        } else {
            ++it;
        }
    }
    for (const Photo& p : now) index[p.name] = {p.name, p.path, stamp, r.width, r.height};
    for (const Photo& p : next)
        if (!index.count(p.name)) index[p.name] = {p.name, p.path, 0, r.width, r.height};
    if (index.size() > kMaxPictures) {
        std::vector<IndexEntry> byAge;
        for (const auto& [name, e] : index)
            if (!wanted.count(name)) byAge.push_back(e);
        std::sort(byAge.begin(), byAge.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.used < b.used; });
        for (size_t i = 0; i < byAge.size() && index.size() > kMaxPictures; ++i) {
            unlink((dir + "/" + byAge[i].name).c_str());
            index.erase(byAge[i].name);
        }
    }
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string base = e.path().filename();
        if (base == "index" || (base.rfind("state-", 0) == 0 && base.find(".new") == std::string::npos) || index.count(base))
            continue;
        // A converter still at work keeps its part-written file (".partPID").
        size_t part = base.rfind(".part");
        if (part != std::string::npos && kill(std::atoi(base.c_str() + part + 5), 0) == 0) continue;
        fs::remove(e.path(), ec);
    }
    std::string indexText;
    for (const auto& [name, e] : index) indexText += name + "\t" + std::to_string(e.used) + "\t" + std::to_string(e.width) + "x" + std::to_string(e.height) + "\t" + e.path + "\n";
    WriteText(dir + "/index", indexText);
    WriteText(stateFile, StateText(folder, r.recursive, position, next));

    size_t ready = 0;
    for (const Photo& p : now) ready += Exists(dir + "/" + p.name);
    if (Convert(r, dir, now, true)) {
        for (const Photo& p : now) show.converted += Exists(dir + "/" + p.name);
        show.converted -= static_cast<int>(ready);
        std::fprintf(stderr, "orvanel: converted %d photo%s of %s into %s\n", show.converted, show.converted == 1 ? "" : "s",
                     folder.c_str(), dir.c_str());
    }
    for (const Photo& p : now)
        if (Exists(dir + "/" + p.name)) show.names.push_back(p.name);
    show.directory = dir;
    Convert(r, dir, next, false);
    return show;
}

}  // namespace win16::session
