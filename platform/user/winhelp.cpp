// WinHelp. This platform has no Windows Help. A request for a help topic shows the user what
// happened, in a message box owned by the caller with the caption "Windows Help" (as the real
// Help application shows its own "cannot open the file" box), and then returns TRUE: Help did
// answer the request, with that box. Returning FALSE would make a program add its own guess
// (the usual one being "Not enough memory to start Help"), which tells the user something
// false; TRUE gives one accurate message and the program's later HELP_QUIT is harmless.
// HELP_QUIT and HELP_SETINDEX show nothing and return TRUE. Every call is recorded.
#include <string>
#include <vector>

#include "user/user.h"

namespace win16::user {
namespace {

std::vector<WinHelpCall>& Calls() {
    static std::vector<WinHelpCall> calls;
    return calls;
}

std::string FileName(LPCSTR file) { return file && *file ? file : "the help file"; }

std::string RequestText(const std::string& file, UINT command, DWORD data) {
    switch (command) {
    case HELP_CONTEXT: return file + " (topic " + std::to_string(data) + ") cannot be shown.";
    case HELP_INDEX: return "The index of " + file + " cannot be shown.";
    case HELP_KEY: return "The keyword search in " + file + " cannot be shown.";
    case HELP_HELPONHELP: return "Help on using Help cannot be shown.";
    default: return file + " cannot be shown.";
    }
}

}  // namespace

const std::vector<WinHelpCall>& WinHelpCalls() { return Calls(); }
void ClearWinHelpCalls() { Calls().clear(); }

}  // namespace win16::user

using namespace win16::user;

extern "C" BOOL WINAPI WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData) {
    Calls().push_back(WinHelpCall{lpszHelpFile ? lpszHelpFile : "", fuCommand, dwData});
    if (fuCommand == HELP_QUIT || fuCommand == HELP_SETINDEX) return TRUE;
    std::string text = "Help is not installed on this system.\n\n" + RequestText(FileName(lpszHelpFile), fuCommand, dwData);
    MessageBox(hwnd && IsWindow(hwnd) ? hwnd : nullptr, text.c_str(), "Windows Help", MB_OK | MB_ICONINFORMATION);
    return TRUE;
}
