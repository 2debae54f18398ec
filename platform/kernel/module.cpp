// The program's module: its instance handle and name, procedure instances, and the entry
// points GetProcAddress knows of.
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

constexpr uint16_t kModuleInstance = 0x1F0E;

struct ModuleState {
    std::string name = "ORVANEL";
    std::map<std::pair<uint16_t, std::string>, FARPROC> exports;
    std::map<FARPROC, long> procInstances;  // live instances of each procedure
    HandleCounts procCounts;
};

ModuleState& Module() {
    static ModuleState state;
    return state;
}

std::string Upper(const char* s) {
    std::string out;
    for (; *s; ++s) out += AnsiToUpper(*s);
    return out;
}

// "#12" for an ordinal, else the name in upper case: entry points match without case.
std::string ExportKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    return Upper(name);
}

}  // namespace

HINSTANCE ModuleInstance() { return WORD_HANDLE(HINSTANCE, kModuleInstance); }

const char* ModuleName() { return Module().name.c_str(); }

void SetModuleName(const char* name) {
    if (name && *name) Module().name = name;
}

void SetModuleExport(HINSTANCE module, const char* name, FARPROC proc) {
    if (!name) return;
    auto key = std::make_pair(HANDLE_WORD(module), ExportKey(name));
    if (proc) Module().exports[key] = proc;
    else Module().exports.erase(key);
}

HandleCounts ProcInstanceCounts() {
    HandleCounts c = Module().procCounts;
    c.live = 0;
    for (const auto& [proc, n] : Module().procInstances) c.live += n;
    return c;
}

}  // namespace win16::kernel

using namespace win16::kernel;

extern "C" {

// Memory is flat and there is one data segment, so a procedure instance is the procedure
// itself; only the count of live instances is kept.
FARPROC WINAPI MakeProcInstance(FARPROC lpProc, HINSTANCE hinst) {
    if (!lpProc) return nullptr;
    ++Module().procInstances[lpProc];
    ++Module().procCounts.created;
    return lpProc;
}

void WINAPI FreeProcInstance(FARPROC lpProc) {
    auto& live = Module().procInstances;
    auto it = live.find(lpProc);
    if (it == live.end()) {
        ++Module().procCounts.doubleFrees;
        return;
    }
    if (--it->second == 0) live.erase(it);
    ++Module().procCounts.freed;
}

// A module handle of 0 names no module (an extension that is not loaded): nothing is found.
FARPROC WINAPI GetProcAddress(HINSTANCE hinst, LPCSTR lpszProcName) {
    if (!hinst || !lpszProcName) return nullptr;
    auto& exports = Module().exports;
    auto it = exports.find(std::make_pair(HANDLE_WORD(hinst), ExportKey(lpszProcName)));
    return it == exports.end() ? nullptr : it->second;
}

// The module's own name, with or without a directory and extension ("ORVANEL", "orvanel.scr").
HMODULE WINAPI GetModuleHandle(LPCSTR lpszModuleName) {
    if (!lpszModuleName || IS_INTRESOURCE(lpszModuleName)) return nullptr;
    std::string name = lpszModuleName;
    size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return Upper(name.c_str()) == Upper(ModuleName()) ? ModuleInstance() : nullptr;
}

// The executable's path on the host, cut to the buffer (cbFileName - 1 characters and a NUL).
int WINAPI GetModuleFileName(HINSTANCE hinst, LPSTR lpszFilename, int cbFileName) {
    if (!lpszFilename || cbFileName <= 0) return 0;
    lpszFilename[0] = '\0';
    if (hinst != ModuleInstance()) return 0;
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n < 0) return 0;
    size_t len = static_cast<size_t>(n) < static_cast<size_t>(cbFileName - 1) ? static_cast<size_t>(n)
                                                                                : static_cast<size_t>(cbFileName - 1);
    std::memcpy(lpszFilename, path, len);
    lpszFilename[len] = '\0';
    return static_cast<int>(len);
}

}
