// Editing ~/.xscreensaver as a text of X resources: a resource is a logical line, physical lines
// joined where one ends in a backslash; the programs value is entries separated by "\n" escapes,
// each "[-] [visual:] ["Name"] command args". Only the saver's entry is added; nothing else of
// the file is rewritten, so the user's settings and comments stay as they are.
#include "session/xscreensaver_list.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace win16::session {
namespace {

// Where Debian's xscreensaver keeps its defaults, the list a fresh account starts with.
const char* const kAppDefaults[] = {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver"};

struct Resource {
    size_t start = 0;       // the logical line's first byte
    size_t valueStart = 0;  // just after the colon
    size_t end = 0;         // its last physical line's newline (or the end of the text)
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The physical line starting at `at` ends at the returned offset (its newline or the end).
size_t LineEnd(const std::string& text, size_t at) {
    size_t nl = text.find('\n', at);
    return nl == std::string::npos ? text.size() : nl;
}

// A line ending in an odd number of backslashes goes on in the next one.
bool Continues(const std::string& text, size_t lineStart, size_t lineEnd) {
    size_t n = 0;
    while (lineEnd > lineStart + n && text[lineEnd - 1 - n] == '\\') ++n;
    return n % 2 == 1;
}

// "programs", "*programs", "XScreenSaver.programs", "xscreensaver*programs": the list, whatever
// the prefix, as the resource manager matches it for xscreensaver.
bool IsProgramsName(const std::string& name) {
    const std::string want = "programs";
    if (name.size() < want.size() || name.compare(name.size() - want.size(), want.size(), want) != 0) return false;
    std::string prefix = name.substr(0, name.size() - want.size());
    if (prefix.empty()) return true;
    char sep = prefix.back();
    prefix.pop_back();
    if (sep != '*' && sep != '.') return false;
    return prefix.empty() || prefix == "XScreenSaver" || prefix == "xscreensaver";
}

std::optional<Resource> FindPrograms(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        Resource r;
        r.start = at;
        size_t end = LineEnd(text, at);
        while (end < text.size() && Continues(text, at, end)) {
            at = end + 1;
            end = LineEnd(text, at);
        }
        r.end = end;
        size_t i = r.start;
        while (i < end && Blank(text[i])) ++i;
        size_t colon = text.find(':', i);
        bool comment = i < end && (text[i] == '!' || text[i] == '#');
        if (!comment && colon != std::string::npos && colon < end) {
            size_t nameEnd = colon;
            while (nameEnd > i && Blank(text[nameEnd - 1])) --nameEnd;
            if (IsProgramsName(text.substr(i, nameEnd - i))) {
                r.valueStart = colon + 1;
                return r;
            }
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The value as the resource manager reads it: continuations joined.
std::string JoinedValue(const std::string& text, const Resource& r) {
    std::string value;
    for (size_t i = r.valueStart; i < r.end; ++i) {
        if (text[i] == '\\' && i + 1 < r.end && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        value += text[i];
    }
    return value;
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool EntryIsOrvanel(std::string entry) {
    size_t i = 0;
    while (i < entry.size() && (Blank(entry[i]) || entry[i] == '-')) ++i;
    entry = entry.substr(i);
    // A visual ("GL:", "default-n:") before the name or command.
    size_t colon = entry.find(':'), quote = entry.find('"'), space = entry.find_first_of(" \t");
    if (colon != std::string::npos && (quote == std::string::npos || colon < quote) &&
        (space == std::string::npos || colon < space))
        entry = entry.substr(colon + 1);
    size_t open = entry.find('"');
    size_t firstWord = entry.find_first_not_of(" \t");
    if (open != std::string::npos && open == firstWord) {
        size_t close = entry.find('"', open + 1);
        if (close == std::string::npos) return false;
        entry = entry.substr(close + 1);
    }
    std::vector<std::string> words = Words(entry);
    size_t w = 0;
    if (w < words.size() && words[w] == "env") {
        ++w;
        while (w < words.size() && words[w].find('=') != std::string::npos) ++w;
    }
    if (w >= words.size()) return false;
    const std::string& command = words[w];
    size_t slash = command.find_last_of('/');
    return command.substr(slash == std::string::npos ? 0 : slash + 1) == "orvanel";
}

// Adds `entry` after the last one of the resource, inserting only.
std::string AppendEntry(const std::string& text, const Resource& r, const std::string& entry) {
    size_t last = r.end;
    while (last > r.valueStart && text[last - 1] != '\n') --last;  // the last physical line
    if (last < r.valueStart) last = r.valueStart;
    size_t tail = r.end;
    while (tail > last && Blank(text[tail - 1])) --tail;
    std::string lastText = text.substr(last, tail - last);
    bool empty = JoinedValue(text, r).find_first_not_of(" \t") == std::string::npos;
    bool endsEntry = lastText.size() >= 2 && lastText.compare(lastText.size() - 2, 2, "\\n") == 0;
    std::string insert = (empty || endsEntry ? "" : "\\n") + std::string("\\\n") + entry;
    return text.substr(0, r.end) + insert + text.substr(r.end);
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Writes the file beside itself and renames it over, so that a daemon reading it meanwhile sees
// the old list or the new one.
bool WriteFile(const std::string& given, const std::string& bytes, std::string& error) {
    std::string path = given;
    char real[PATH_MAX];
    struct stat st;
    bool exists = lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode) && realpath(path.c_str(), real)) path = real;
    exists = stat(path.c_str(), &st) == 0;
    std::string temp = path + ".orvanel-new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = !exists || fchmod(fd, st.st_mode & 07777) == 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        error = path + ": " + std::strerror(errno);
        unlink(temp.c_str());
    }
    return ok;
}

// xscreensaver's daemon answers on this display.
bool DaemonRuns() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char name[] = "xscreensaver-command", version[] = "-version";
    char* argv[] = {name, version, nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, name, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string XscreensaverEntry(const std::string& command) { return "  \"Orvanel\"  " + command + " -s --root  \\n"; }

bool ListsOrvanel(const std::string& resourceFile) {
    std::optional<Resource> r = FindPrograms(resourceFile);
    if (!r) return false;
    std::string value = JoinedValue(resourceFile, *r);
    for (size_t at = 0;;) {
        size_t next = value.find("\\n", at);
        if (EntryIsOrvanel(value.substr(at, next == std::string::npos ? std::string::npos : next - at))) return true;
        if (next == std::string::npos) return false;
        at = next + 2;
    }
}

std::optional<std::string> AddToXscreensaverFile(const std::optional<std::string>& userFile,
                                                 const std::string& appDefaults, const std::string& entry,
                                                 std::string& error) {
    std::string text = userFile.value_or("");
    std::optional<Resource> programs = userFile ? FindPrograms(text) : std::nullopt;
    if (!programs) {
        std::optional<Resource> defaults = FindPrograms(appDefaults);
        if (!defaults) {
            error = "xscreensaver's defaults hold no list of programs";
            return std::nullopt;
        }
        if (!userFile)
            text = "# XScreenSaver Preferences File\n"
                   "# Made by orvanel --add-to-xscreensaver: xscreensaver's own list, with Orvanel at its end;\n"
                   "# every other setting is xscreensaver's default.\n\n";
        else if (!text.empty() && text.back() != '\n')
            text += '\n';
        text += "programs:" + appDefaults.substr(defaults->valueStart, defaults->end - defaults->valueStart) + "\n";
        programs = FindPrograms(text);
    }
    return AppendEntry(text, *programs, entry);
}

int AddToXscreensaver(const std::string& orvanelPath) {
    std::string home = HomeDirectory();
    if (home.empty()) {
        std::fprintf(stderr, "orvanel: no home directory to hold ~/.xscreensaver\n");
        return 1;
    }
    const std::string path = home + "/.xscreensaver";
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    std::optional<std::string> user = exists ? ReadFile(path) : std::nullopt;
    if (exists && (!S_ISREG(st.st_mode) || !user)) {
        std::fprintf(stderr, "orvanel: cannot read %s; it is unchanged\n", path.c_str());
        return 1;
    }
    if (user && ListsOrvanel(*user)) {
        std::printf("%s already lists Orvanel; nothing changed\n", path.c_str());
        return 0;
    }
    std::string defaults;
    if (!user || !FindPrograms(*user)) {
        for (const char* file : kAppDefaults) {
            if (std::optional<std::string> bytes = ReadFile(file)) {
                defaults = *bytes;
                break;
            }
        }
    }
    std::string error;
    std::optional<std::string> bytes = AddToXscreensaverFile(user, defaults, XscreensaverEntry(orvanelPath), error);
    if (!bytes) {
        std::fprintf(stderr, "orvanel: %s (is xscreensaver installed?); %s is unchanged\n", error.c_str(), path.c_str());
        return 1;
    }
    if (!WriteFile(path, *bytes, error)) {
        std::fprintf(stderr, "orvanel: cannot write %s\n", error.c_str());
        return 1;
    }
    std::printf("Orvanel added to the list in %s%s\n", path.c_str(), user ? "" : " (made from xscreensaver's defaults)");
    if (DaemonRuns())
        std::printf("xscreensaver is running: restart it (xscreensaver-command -restart) so that it lists Orvanel\n");
    return 0;
}

}  // namespace win16::session
