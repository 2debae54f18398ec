// What the program's top-level windows cover, for a display whose window is the program's own
// (the configuration dialog on a desktop): the bounding rectangle of the visible ones, so that a
// dialog or message box over the first is shown whole, and the caption of the bottom one, the
// window the others are over.
#include <algorithm>

#include "user/state.h"
#include "user/user.h"

namespace win16::user {

void TellDisplayShownWindows() {
    State& s = S();
    if (!s.display) return;
    bool any = false;
    RECT covered{};
    std::string caption;
    for (HWND hwnd : TopLevelWindows()) {
        const Window* w = Peek(hwnd);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        RECT r = WindowRectScreen(*w);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        if (!any) {
            covered = r;
        } else {
            covered.left = std::min(covered.left, r.left);
            covered.top = std::min(covered.top, r.top);
            covered.right = std::max(covered.right, r.right);
            covered.bottom = std::max(covered.bottom, r.bottom);
        }
        any = true;
        if ((w->style & WS_CAPTION) == WS_CAPTION) caption = w->text;
    }
    if (!any) return;  // between windows: the last ones stay shown
    if (EqualRect(&covered, &s.shownCovered) && caption == s.shownCaption) return;
    s.shownCovered = covered;
    s.shownCaption = caption;
    s.display->ShowWindows({covered.left, covered.top, covered.right, covered.bottom}, caption);
}

}  // namespace win16::user
