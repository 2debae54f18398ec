// Window classes and the atom table they share with registered window messages.
// A class belongs to the instance that registered it, unless the platform registered it (the
// controls, the dialog class) or it has CS_GLOBALCLASS; lookups try the instance's classes first.
#include <algorithm>

#include "kernel/kernel.h"
#include "user/state.h"

namespace win16::user {

namespace {
bool SameName(const std::string& a, const char* b) { return kernel::AnsiCompareNoCase(a.c_str(), b) == 0; }

std::string ClassNameOf(LPCSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) {
        WORD atom = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        State& s = S();
        if (atom >= 0xC000 && atom - 0xC000u < s.atoms.size()) return s.atoms[atom - 0xC000];
        return {};
    }
    return name;
}
}  // namespace

ATOM AddAtom(const char* name) {
    if (!name || !*name) return 0;
    State& s = S();
    for (size_t i = 0; i < s.atoms.size(); ++i)
        if (SameName(s.atoms[i], name)) return static_cast<ATOM>(0xC000 + i);
    if (s.atoms.size() >= 0x4000) return 0;
    s.atoms.emplace_back(name);
    return static_cast<ATOM>(0xC000 + s.atoms.size() - 1);
}

std::shared_ptr<WindowClass> FindClass(LPCSTR lpszName, HINSTANCE instance) {
    std::string name = ClassNameOf(lpszName);
    if (name.empty()) return nullptr;
    State& s = S();
    for (auto& c : s.classes)
        if (!c->global && c->wc.hInstance == instance && SameName(c->name, name.c_str())) return c;
    for (auto& c : s.classes)
        if (c->global && SameName(c->name, name.c_str())) return c;
    return nullptr;
}

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpwc) {
    if (!lpwc || !lpwc->lpszClassName || !lpwc->lpfnWndProc) return 0;
    std::string name = IS_INTRESOURCE(lpwc->lpszClassName) ? std::string() : std::string(lpwc->lpszClassName);
    if (name.empty() || lpwc->cbWndExtra < 0 || lpwc->cbClsExtra < 0 || lpwc->cbWndExtra > 0x7FFF) return 0;
    bool global = registeringSystemClasses || (lpwc->style & CS_GLOBALCLASS);
    State& s = S();
    for (auto& c : s.classes) {
        if (!SameName(c->name, name.c_str())) continue;
        if (global ? c->global : (!c->global && c->wc.hInstance == lpwc->hInstance)) return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = name;
    cls->wc = *lpwc;
    cls->wc.lpszClassName = cls->name.c_str();
    if (lpwc->lpszMenuName && !IS_INTRESOURCE(lpwc->lpszMenuName)) {
        cls->menuName = lpwc->lpszMenuName;
        cls->wc.lpszMenuName = cls->menuName.c_str();
    }
    cls->global = global;
    cls->atom = AddAtom(name.c_str());
    if (!cls->atom) return 0;
    s.classes.push_back(cls);
    return cls->atom;
}

BOOL WINAPI UnregisterClass(LPCSTR lpszClassName, HINSTANCE hinst) {
    State& s = S();
    auto cls = FindClass(lpszClassName, hinst);
    if (!cls || cls->windows > 0) return FALSE;
    if (!cls->global && cls->wc.hInstance != hinst) return FALSE;
    std::erase(s.classes, cls);
    return TRUE;
}

BOOL WINAPI GetClassInfo(HINSTANCE hinst, LPCSTR lpszClassName, WNDCLASS FAR* lpwc) {
    auto cls = FindClass(lpszClassName, hinst);
    if (!cls || !lpwc) return FALSE;
    *lpwc = cls->wc;
    return TRUE;
}

int WINAPI GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = Find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
    std::copy_n(w->cls->name.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

UINT WINAPI RegisterWindowMessage(LPCSTR lpsz) {
    if (!lpsz || IS_INTRESOURCE(lpsz)) return 0;
    return AddAtom(lpsz);
}

}  // extern "C"
