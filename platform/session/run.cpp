#include "session/run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <limits.h>
#include <unistd.h>

#include <map>

#include "kernel/kernel_internal.h"
#include "kernel/profile_overlay.h"
#include "session/command_line.h"
#include "session/picture_folder.h"
#include "session/xscreensaver_list.h"
#include "session/instance_scope.h"
#include "session/open_display.h"
#include "session/program_forms.h"
#include "session/usage.h"

namespace win16::session {

namespace {

// Another process of the program runs on the same screen: any nonzero handle tells WinMain so.
HINSTANCE PreviousInstance(HINSTANCE instance, const std::string& scope) {
    if (kernel::ClaimModuleInstance(scope)) return nullptr;
    WORD other = static_cast<WORD>(HANDLE_WORD(instance) + 0x10);
    return WORD_HANDLE(HINSTANCE, other ? other : 0x10);
}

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

// How xscreensaver should name this executable: "orvanel" when that is what PATH finds.
std::string ListedCommand() {
    std::string self = ExecutablePath();
    std::string found = OnPath("orvanel");
    return !found.empty() && RealPath(found) == self ? "orvanel" : self;
}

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

// The saver's settings the platform's options stand in for, for this run: the program's own
// section and keys in control.ini.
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

}  // namespace

int Run(int argc, char** argv, const ModuleImage& module, WinMainProc winMain) {
    PlatformOptions options;
    if (std::optional<std::string> error = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs((options.help ? UsageText() : VersionText()).c_str(), stdout);
        return 0;
    }
    if (options.addToXscreensaver) return AddToXscreensaver(ListedCommand());

    DisplayRequest request;
    request.fullScreen = FormOf(options.programLine) == ProgramForm::Saver;
    request.window = WindowRequest{options.windowId, options.root};
    DisplayChoice choice = OpenDisplay(kernel::Settings(), request);
    if (!choice.display) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return choice.exitCode;
    }
    // The screen's root is the screen: a saver there and a full-screen one see each other.
    uint32_t window = choice.screenRoot ? 0 : choice.window;
    std::string scope = InstanceScope(choice.headless, window, choice.wayland ? nullptr : std::getenv("DISPLAY"),
                                      std::getenv("WAYLAND_DISPLAY"));
    if (request.fullScreen) OverlaySettings(options, choice.display->ScreenSize());
    PlatformSession session(std::move(choice.display), module);
    HINSTANCE instance = kernel::ModuleInstance();
    int result = winMain(instance, PreviousInstance(instance, scope), options.programLine.data(), SW_SHOWNORMAL);
    display::RunEnd end = session.End(result);
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    return end.exitCode & 0xFFFF;
}

}  // namespace win16::session
