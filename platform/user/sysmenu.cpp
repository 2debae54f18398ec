// The system menu: one standard menu and, per window, the copy GetSystemMenu(hwnd, FALSE)
// hands out for changing (EnableMenuItem greys Close in the password prompt). There is no
// pull-down: the caption's box only shows that the menu exists.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/handle_table.h"
#include "user/control_state.h"
#include "user/user.h"

namespace win16::user {
namespace {

struct MenuEntry {
    UINT id = 0;  // 0 for a separator
    std::string text;
    UINT flags = 0;
};

struct Menu {
    HWND owner = nullptr;
    std::vector<MenuEntry> entries;
};

struct SystemMenus {
    HandleTable<Menu> menus{0x4001, 2};
    std::map<WORD, WORD> byWindow;  // window -> its copy
};

SystemMenus& Menus() {
    static SystemMenus menus;
    return menus;
}

constexpr UINT kNotFound = 0xFFFF;

// The standard entries, greyed where the window's style has no use for them.
std::vector<MenuEntry> StandardMenu(HWND hwnd) {
    DWORD style = WindowStyle(hwnd);
    bool sizable = (style & WS_THICKFRAME) != 0;
    bool minBox = !(style & WS_CHILD) && (style & WS_MINIMIZEBOX) && (style & WS_CAPTION) == WS_CAPTION;
    bool maxBox = !(style & WS_CHILD) && (style & WS_MAXIMIZEBOX) && (style & WS_CAPTION) == WS_CAPTION;
    UINT grey = MF_GRAYED;
    return {
        {SC_RESTORE, "&Restore", grey},
        {SC_MOVE, "&Move", 0},
        {SC_SIZE, "&Size", static_cast<UINT>(sizable ? 0 : grey)},
        {SC_MINIMIZE, "Mi&nimize", static_cast<UINT>(minBox ? 0 : grey)},
        {SC_MAXIMIZE, "Ma&ximize", static_cast<UINT>(maxBox ? 0 : grey)},
        {0, "", MF_SEPARATOR},
        {SC_CLOSE, "&Close\tAlt+F4", 0},
        {0, "", MF_SEPARATOR},
        {SC_TASKLIST, "S&witch To...\tCtrl+Esc", 0},
    };
}

void PurgeDeadWindows() {
    auto& m = Menus();
    for (auto it = m.byWindow.begin(); it != m.byWindow.end();) {
        if (!IsWindow(WORD_HANDLE(HWND, it->first))) {
            m.menus.Remove(it->second);
            it = m.byWindow.erase(it);
        } else {
            ++it;
        }
    }
}

MenuEntry* FindEntry(Menu& menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) return item < menu.entries.size() ? &menu.entries[item] : nullptr;
    for (MenuEntry& e : menu.entries)
        if (e.id == item && !(e.flags & MF_SEPARATOR)) return &e;
    return nullptr;
}

}  // namespace

UINT SystemMenuState(HWND hwnd, UINT command) {
    auto& m = Menus();
    auto it = m.byWindow.find(HANDLE_WORD(hwnd));
    if (it != m.byWindow.end())
        if (Menu* menu = m.menus.Peek(it->second))
            if (MenuEntry* e = FindEntry(*menu, command, MF_BYCOMMAND)) return e->flags;
    for (const MenuEntry& e : StandardMenu(hwnd))
        if (e.id == command) return e.flags;
    return kNotFound;
}

void ForgetSystemMenu(HWND hwnd) {
    auto& m = Menus();
    auto it = m.byWindow.find(HANDLE_WORD(hwnd));
    if (it == m.byWindow.end()) return;
    m.menus.Remove(it->second);
    m.byWindow.erase(it);
}

}  // namespace win16::user

using namespace win16::user;

extern "C" {

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL fRevert) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    PurgeDeadWindows();
    auto& m = Menus();
    if (fRevert) {
        ForgetSystemMenu(hwnd);
        return nullptr;
    }
    auto it = m.byWindow.find(HANDLE_WORD(hwnd));
    if (it != m.byWindow.end()) return WORD_HANDLE(HMENU, it->second);
    auto menu = std::make_unique<Menu>();
    menu->owner = hwnd;
    menu->entries = StandardMenu(hwnd);
    WORD h = m.menus.Add(std::move(menu));
    if (!h) return nullptr;
    m.byWindow[HANDLE_WORD(hwnd)] = h;
    return WORD_HANDLE(HMENU, h);
}

BOOL WINAPI EnableMenuItem(HMENU hmenu, UINT idEnableItem, UINT uEnable) {
    Menu* menu = Menus().menus.Get(HANDLE_WORD(hmenu));
    if (!menu) return -1;
    MenuEntry* e = FindEntry(*menu, idEnableItem, uEnable);
    if (!e) return -1;
    UINT previous = e->flags & (MF_GRAYED | MF_DISABLED);
    e->flags = (e->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

UINT WINAPI GetMenuState(HMENU hmenu, UINT idItem, UINT fuFlags) {
    Menu* menu = Menus().menus.Get(HANDLE_WORD(hmenu));
    if (!menu) return kNotFound;
    MenuEntry* e = FindEntry(*menu, idItem, fuFlags);
    return e ? e->flags : kNotFound;
}

}  // extern "C"
