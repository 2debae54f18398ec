// The process entry of the Linux build: the platform comes up on the display the platform
// settings choose, then the program's WinMain runs as the Windows loader would call it.
#include <cstdio>
#include <string>

#include "display/platform_session.h"
#include "kernel/kernel_internal.h"
#include "win16.h"

extern "C" const unsigned char orvanel_module_res[], orvanel_module_res_end[];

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

// A saver run covers the screen; a real display then opens full screen.
bool SaverRun(const std::string& commandLine) {
    return commandLine == "/s" || commandLine == "/S" || commandLine == "-s" || commandLine == "-S" ||
           commandLine == "s" || commandLine == "S";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace win16;
    std::string commandLine = CommandLine(argc, argv);
    display::DisplayChoice choice = display::OpenDisplay(kernel::Settings(), SaverRun(commandLine));
    if (!choice.display) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return choice.exitCode;
    }
    display::ModuleImage module;
    module.resources = orvanel_module_res;
    module.size = static_cast<size_t>(orvanel_module_res_end - orvanel_module_res);
    module.name = ORVANEL_MODULE_NAME;
    display::PlatformSession session(std::move(choice.display), module);

    HINSTANCE instance = kernel::ModuleInstance();
    HINSTANCE previous = nullptr;
    if (!kernel::ClaimModuleInstance("")) {
        // Another process of the program runs: any nonzero handle tells WinMain so.
        WORD other = static_cast<WORD>(HANDLE_WORD(instance) + 0x10);
        previous = WORD_HANDLE(HINSTANCE, other ? other : 0x10);
    }
    int result = WinMain(instance, previous, commandLine.data(), SW_SHOWNORMAL);
    session.GetDisplay().ProgramEnded(result);
    return result & 0xFFFF;
}
