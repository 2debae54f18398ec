// What WinMain sets up before either mode runs, for tests and fuzz targets that call the
// program's procedures themselves on a platform session they brought up: the module's instance
// and the saver's section name; with ProgramStrings::All also the strings both modes load first.
//
//   win16::test::HeadlessSession session;
//   win16::test::StartProgram();
//   CreateSaverWindow(AppInstance, nullptr);
//
// Header-only, so that the fuzz targets use it without the test-support library.
#pragma once

#include "kernel/kernel_internal.h"
#include "orvanel_ids.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "win16.h"

namespace win16::test {

enum class ProgramStrings { SectionOnly, All };

inline void StartProgram(ProgramStrings strings = ProgramStrings::SectionOnly) {
    AppInstance = win16::kernel::ModuleInstance();
    LoadString(AppInstance, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
    if (strings == ProgramStrings::All) LoadStrings();
}

}  // namespace win16::test
