// The settings a run takes from the platform's options rather than from control.ini, and how
// this executable is named to xscreensaver.
#include "session/run_settings.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "kernel/kernel.h"
#include "kernel/profile_overlay.h"
#include "orvanel_ids.h"
#include "session/picture_folder.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "win16.h"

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

// The program's own section and keys in its settings file, named as the program names them: the
// section and the file by its string resources, the keys by its settings header.
void OverlaySettings(const PlatformOptions& options, display::Size screen) {
    std::map<std::string, std::string> values;
    if (options.delay) values[SPEED_KEY] = std::to_string(*options.delay);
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
            for (size_t i = 0; i < BITMAP_COUNT; ++i) {
                char key[BITMAP_KEY_SIZE];
                std::snprintf(key, sizeof key, BITMAP_KEY_FORMAT, static_cast<int>(i + 1));
                values[key] = i < show.names.size() ? show.names[i] : "";
            }
        }
    }
    if (values.empty()) return;
    char section[sizeof SaverSection], file[sizeof SettingsFile];
    LoadString(kernel::ModuleInstance(), IDS_SAVERSECTION, section, sizeof section);
    LoadString(kernel::ModuleInstance(), IDS_SETTINGSFILE, file, sizeof file);
    kernel::SetProfileOverlay(file, section, values);
}

}  // namespace win16::session
