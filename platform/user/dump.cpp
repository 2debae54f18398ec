// The window dump of the headless driver's `dump` step: line-oriented, one key=value list a line.
//
//   window hwnd=0x0102 class="WindowsScreenSaverClass" text="" rect=0,0,640,480 style=0x90000000
//          exstyle=0x00000008 enabled=1 visible=1 topmost=1 active=1 focus=0 owner=0x0000
//   (one line; children follow indented by two spaces a level, in creation order, with id=N;
//    buttons add check=N default=0|1, dialogs ("#32770") defid=N, list boxes count=N sel=N and
//    one line per item:  item index=N text="...")
//   cursor X Y shown=0|1
//   counts windows=N timers=N hooks=N dcs=N bitmaps=N brushes=N pens=N fonts=N palettes=N
//          icons=N doubleDeletes=N selectedDeletes=N staleGdi=N globals=N locals=N
//          globalDoubleFrees=N localDoubleFrees=N globalUnlockErrors=N    (one line)
//
// Top-level windows come in z-order from the top. rect is the window rectangle in screen
// coordinates (left,top,right,bottom). Texts are in double quotes with \" \\ \n escapes; the text
// of an ES_PASSWORD edit shows as one '*' a character, as on the screen.
#include <cstdio>
#include <string>

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/state.h"
#include "user/user.h"

namespace win16::user {

namespace {

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out + "\"";
}

std::string Hex(unsigned v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

bool ClassIs(const Window& w, const char* name) { return kernel::AnsiCompareNoCase(w.cls->name.c_str(), name) == 0; }

std::string TextOf(HWND hwnd) {
    char buffer[1024];
    int n = GetWindowText(hwnd, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

void DumpWindow(std::string& out, HWND hwnd, int depth) {
    State& s = S();
    Window* w = Peek(hwnd);
    if (!w) return;
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    std::string text = TextOf(hwnd);
    if (!(w = Peek(hwnd))) return;
    if (ClassIs(*w, "Edit") && (w->style & ES_PASSWORD)) text.assign(text.size(), '*');
    RECT r = WindowRectScreen(*w);
    out += indent + "window hwnd=" + Hex(HANDLE_WORD(hwnd), 4) + " class=" + Quote(w->cls->name) + " text=" + Quote(text) +
           " rect=" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + " style=" + Hex(w->style, 8) + " exstyle=" + Hex(w->exStyle, 8) +
           " enabled=" + (w->style & WS_DISABLED ? "0" : "1") + " visible=" + (IsVisibleDeep(hwnd) ? "1" : "0");
    if (IsTopLevel(*w)) {
        out += std::string(" topmost=") + (w->exStyle & WS_EX_TOPMOST ? "1" : "0") + " active=" + (s.active == hwnd ? "1" : "0");
    }
    out += std::string(" focus=") + (s.focus == hwnd ? "1" : "0");
    if (IsTopLevel(*w)) out += " owner=" + Hex(HANDLE_WORD(w->owner), 4);
    else out += " id=" + std::to_string(static_cast<int16_t>(w->id));
    std::vector<std::string> items;
    if (ClassIs(*w, "Button")) {
        DWORD type = w->style & BS_TYPEMASK;
        out += " check=" + std::to_string(SendMessage(hwnd, BM_GETCHECK, 0, 0));
        out += std::string(" default=") + (type == BS_DEFPUSHBUTTON ? "1" : "0");
    } else if (ClassIs(*w, "#32770")) {
        LRESULT def = SendMessage(hwnd, DM_GETDEFID, 0, 0);
        out += " defid=" + std::to_string(HIWORD(def) == DC_HASDEFID ? static_cast<int16_t>(LOWORD(def)) : 0);
    } else if (ClassIs(*w, "ListBox")) {
        LRESULT count = SendMessage(hwnd, LB_GETCOUNT, 0, 0);
        out += " count=" + std::to_string(count) + " sel=" + std::to_string(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
        for (LRESULT i = 0; i < count && i < 0x7FFF; ++i) {
            LRESULT len = SendMessage(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            std::string item(static_cast<size_t>(len > 0 ? len : 0) + 1, '\0');
            LRESULT got = SendMessage(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), PTR_LPARAM(item.data()));
            item.resize(got > 0 ? static_cast<size_t>(got) : 0);
            items.push_back(indent + "  item index=" + std::to_string(i) + " text=" + Quote(item) + "\n");
        }
    }
    out += "\n";
    for (const std::string& line : items) out += line;
    if (!(w = Peek(hwnd))) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) DumpWindow(out, c, depth + 1);
}

}  // namespace

std::string DumpWindows() {
    State& s = S();
    std::string out;
    for (HWND t : TopLevelWindows()) DumpWindow(out, t, 0);
    out += "cursor " + std::to_string(s.cursor.x) + " " + std::to_string(s.cursor.y) +
           " shown=" + (s.showCount >= 0 && s.cursorShape ? "1" : "0") + "\n";
    gdi::ObjectCounts g = gdi::Counts();
    HandleCounts globals = kernel::GlobalBlockCounts(), locals = kernel::LocalBlockCounts();
    out += "counts windows=" + std::to_string(s.windows.Counts().live) + " timers=" + std::to_string(s.timers.size()) +
           " hooks=" + std::to_string(s.hooks.size()) + " dcs=" + std::to_string(g.dcs) +
           " bitmaps=" + std::to_string(g.bitmaps) + " brushes=" + std::to_string(g.brushes) +
           " pens=" + std::to_string(g.pens) + " fonts=" + std::to_string(g.fonts) +
           " palettes=" + std::to_string(g.palettes) + " icons=" + std::to_string(g.icons) +
           " doubleDeletes=" + std::to_string(g.doubleDeletes) + " selectedDeletes=" + std::to_string(g.selectedDeletes) +
           " staleGdi=" + std::to_string(g.staleUses) + " globals=" + std::to_string(globals.live) +
           " locals=" + std::to_string(locals.live) + " globalDoubleFrees=" + std::to_string(globals.doubleFrees) +
           " localDoubleFrees=" + std::to_string(locals.doubleFrees) +
           " globalUnlockErrors=" + std::to_string(kernel::GlobalUnlockErrors()) + "\n";
    return out;
}

}  // namespace win16::user
