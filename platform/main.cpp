// The process entry of the Linux build: the program's module image handed to the platform's
// start-up, which runs WinMain as the Windows loader would call it.
#include "session/run.h"

extern "C" const unsigned char orvanel_module_res[], orvanel_module_res_end[];

int main(int argc, char** argv) {
    win16::session::ModuleImage module;
    module.resources = orvanel_module_res;
    module.size = static_cast<size_t>(orvanel_module_res_end - orvanel_module_res);
    module.name = ORVANEL_MODULE_NAME;
    return win16::session::Run(argc, argv, module, WinMain);
}
