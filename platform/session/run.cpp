#include "session/run.h"

#include <cstdio>
#include <string>

#include "kernel/kernel_internal.h"
#include "session/open_display.h"
#include "session/program_forms.h"

namespace win16::session {

namespace {

// lpszCmdLine: the arguments alone, joined by single blanks, each kept as given.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// Another process of the program runs: any nonzero handle tells WinMain so.
HINSTANCE PreviousInstance(HINSTANCE instance) {
    if (kernel::ClaimModuleInstance("")) return nullptr;
    WORD other = static_cast<WORD>(HANDLE_WORD(instance) + 0x10);
    return WORD_HANDLE(HINSTANCE, other ? other : 0x10);
}

}  // namespace

int Run(int argc, char** argv, const ModuleImage& module, WinMainProc winMain) {
    std::string commandLine = CommandLine(argc, argv);
    DisplayChoice choice = OpenDisplay(kernel::Settings(), FormOf(commandLine) == ProgramForm::Saver);
    if (!choice.display) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return choice.exitCode;
    }
    PlatformSession session(std::move(choice.display), module);
    HINSTANCE instance = kernel::ModuleInstance();
    int result = winMain(instance, PreviousInstance(instance), commandLine.data(), SW_SHOWNORMAL);
    display::RunEnd end = session.End(result);
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    return end.exitCode & 0xFFFF;
}

}  // namespace win16::session
