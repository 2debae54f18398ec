// The settings a run takes from the platform's options rather than from control.ini, and how
// this executable is named to xscreensaver.
#include "session/run_settings.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "kernel/profile_overlay.h"
#include "session/picture_folder.h"

namespace win16::session {
namespace {

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : std::string();
}

std::string ExecutablePath() { return RealPath("/proc/self/exe"); }

// `name` along PATH, or empty.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    for (size_t i = 0; i <= p.size();) {
        size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        std::string candidate = (j > i ? p.substr(i, j - i) : ".") + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        i = j + 1;
    }
    return {};
}

}  // namespace

std::string ListedCommand() {
    std::string self = ExecutablePath();
    std::string found = OnPath("orvanel");
    return !found.empty() && RealPath(found) == self ? "orvanel" : self;
}

namespace {

// orvanel-import beside this executable (installed, or in the build tree), else on PATH.
std::string ImportTool() {
    std::string self = ExecutablePath();
    std::string dir = self.substr(0, self.find_last_of('/'));
    for (const char* sibling : {"/orvanel-import", "/tools/import/orvanel-import"}) {
        if (access((dir + sibling).c_str(), X_OK) == 0) return dir + sibling;
    }
    std::string found = OnPath("orvanel-import");
    return found.empty() ? "orvanel-import" : found;
}

}  // namespace

// The program's own section and keys in control.ini.
void OverlaySettings(const PlatformOptions& options, display::Size screen) {
    std::map<std::string, std::string> values;
    if (options.delay) values["Speed"] = std::to_string(*options.delay);
    if (!options.pictures.empty()) {
        FolderRequest request;
        request.folder = options.pictures;
        request.recursive = options.recursive;
        request.inTurn = options.inTurn;
        request.width = screen.width;
        request.height = screen.height;
        request.importTool = ImportTool();
        FolderShow show = PrepareFolderShow(request);
        if (!show.names.empty()) {
            kernel::SetFirstSearchDirectory(show.directory);
            for (size_t i = 0; i < 15; ++i)
                values["BITMAP" + std::to_string(i + 1)] = i < show.names.size() ? show.names[i] : "";
        }
    }
    if (!values.empty()) kernel::SetProfileOverlay("control.ini", "ScreenSaver.ORVANEL", values);
}

}  // namespace win16::session
