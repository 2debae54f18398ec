// Bringing the platform up on a display and down again.
#include "session/platform_session.h"

#include "kernel/kernel.h"
#include "session/screen_bridge.h"
#include "user/user.h"

namespace win16::session {

// Order matters: the bridge asks the open display for its size and makes GDI's screen, and USER
// starts last, once the screen and host are in place. The body uses `display_` because the
// parameter has been moved from and is null.
PlatformSession::PlatformSession(std::unique_ptr<display::Display> display, const ModuleImage& module)
    : display_(std::move(display)) {
    if (module.name) kernel::SetModuleName(module.name);
    if (module.resources) kernel::SetModuleResources(module.resources, module.size);
    screen_ = std::make_unique<ScreenBridge>(*display_, kernel::Settings());
    display_->SetHost(this);
    user::Startup(*display_);
}

PlatformSession::~PlatformSession() {
    // Takes things down in the reverse of start-up. The bridge's destructor still calls the
    // display, so it must go while `display_` lives.
    user::Shutdown();
    display_->SetHost(nullptr);
    screen_.reset();
}

display::RunEnd PlatformSession::End(int programResult) { return display_->ProgramEnded(programResult); }

std::string PlatformSession::DumpWindows() { return user::DumpWindows(); }

}  // namespace win16::session
