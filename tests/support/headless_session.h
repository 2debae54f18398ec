// The platform on a headless display inside the test process: the same driver and script
// language as a headless run of the executable, with the test's code in place of WinMain.
//
//   win16::test::HeadlessSession session({.script = {"key RETURN", "end"}});
//   int result = DialogBox(kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CONFIGURE), NULL, TestDlgProc);
//   EXPECT_EQ(...);  session.Screen(), session.Dump(), session.Counts()...
//
// The script's steps run whenever the code under test goes idle (a modal loop or GetMessage
// with nothing to do). When the steps are used up while the code still waits, the run stops:
// Wait reports it to USER (GetMessage and the modal loops then end) and ScriptStop() says so.
// End() then gives the exit code and message the executable would end with.
//
// The layers' state is process-wide, so only one session may exist at a time. USER starts
// afresh with each session; the kernel keeps its clock (virtual, never moving back) and GDI its
// counters between sessions, so compare counts taken within one session. For full isolation run
// the test body with RunIsolated, which runs it in a child process and reports its failures.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/headless_display.h"
#include "session/platform_session.h"
#include "gdi/gdi.h"
#include "kernel/handle_table.h"
#include "support/temp_dir.h"

namespace win16::test {

struct SessionOptions {
    int width = 640;
    int height = 480;
    int bits = 24;                    // the screen's depth: 24, 8 (256-colour palette) or 4 (VGA)
    std::vector<std::string> script;  // lines of the script language
    std::string windowsDir;           // empty: a fresh temporary directory, removed afterwards
    bool moduleResources = true;      // the program's compiled resources (dialogs, strings, icon)
};

// The platform's accounting at one moment.
struct Accounting {
    gdi::ObjectCounts gdi;
    HandleCounts globalBlocks;
    HandleCounts localBlocks;
    HandleCounts windows;
    HandleCounts files;          // _lopen/OpenFile/_lcreat against _lclose
    HandleCounts procInstances;  // MakeProcInstance against FreeProcInstance
    HandleCounts resources;      // LoadResource against FreeResource
    long globalUnlockErrors = 0;
    long localUnlockErrors = 0;
    long timers = 0;
    long hooks = 0;
};

class HeadlessSession {
public:
    // Fails with std::invalid_argument ("script line N: ...") when a script line does not parse.
    explicit HeadlessSession(SessionOptions options = {});
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // The Windows directory of the run (where "control.ini" lives) and a path in it.
    const std::string& WindowsDir() const { return windowsDir_; }
    std::string PathInWindowsDir(const std::string& name) const { return windowsDir_ + "/" + name; }

    display::HeadlessDisplay& Display() { return *display_; }
    gdi::Surface& Screen() { return *gdi::Screen(); }
    // 0x00RRGGBB as shown: at a palette depth through the hardware palette as it is now.
    uint32_t Pixel(int x, int y) {
        const uint32_t p = Screen().Row(y)[x];
        const uint32_t* colors = gdi::HardwareColors();
        return colors ? colors[p & 0xFF] : p;
    }
    std::string Dump();
    Accounting Counts() const;
    const std::vector<gdi::BltRecord>& BltLog() const;

    // How the script stopped the run: 124 used up, 2 a step that could not be carried out.
    std::optional<int> ScriptStop() const;
    std::string ScriptStopMessage() const;
    int StepsLeft() const { return display_->StepsLeft(); }
    // The code under test returned `programResult`: how the executable's run would end.
    display::RunEnd End(int programResult) { return platform_->End(programResult); }

private:
    std::unique_ptr<TempDir> tempDir_;
    std::string windowsDir_;
    display::HeadlessDisplay* display_ = nullptr;
    std::unique_ptr<session::PlatformSession> platform_;
};

// Runs `body` in a child process and reports its test failures (and a crash, a sanitizer's
// report or an unexpected exit) as failures of the calling test.
void RunIsolated(const std::function<void()>& body);

}  // namespace win16::test
