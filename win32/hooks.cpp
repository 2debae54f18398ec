// Windows 3.1 hooks on the Win32 hook chain. A Windows 3.1 program names a hook by its procedure
// when it removes it; Win32 wants the handle SetWindowsHookEx gave, so the few installed hooks are
// remembered by kind and procedure.
#include "win16.h"

namespace {

struct InstalledHook {
    int kind;
    HOOKPROC proc;
    HHOOK handle;
};

// One program installs a handful of hooks at most.
InstalledHook installedHooks[8];

} // namespace

extern "C" HOOKPROC WINAPI Win16SetWindowsHook(int idHook, HOOKPROC proc)
{
    for (InstalledHook& slot : installedHooks) {
        if (slot.handle != nullptr)
            continue;
        HHOOK handle = SetWindowsHookExA(idHook, proc, nullptr, GetCurrentThreadId());
        if (handle == nullptr)
            return nullptr;
        slot = InstalledHook{idHook, proc, handle};
        // What the program keeps as its "previous hook" and hands to DefHookProc, which passes it to
        // CallNextHookEx.
        return reinterpret_cast<HOOKPROC>(handle);
    }
    return nullptr;
}

extern "C" BOOL WINAPI Win16UnhookWindowsHook(int idHook, HOOKPROC proc)
{
    for (InstalledHook& slot : installedHooks) {
        if (slot.handle == nullptr || slot.kind != idHook || slot.proc != proc)
            continue;
        BOOL removed = UnhookWindowsHookEx(slot.handle);
        slot = InstalledHook{};
        return removed;
    }
    return FALSE;
}
