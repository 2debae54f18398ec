// The list box: single selection, sorted (LBS_SORT, Windows' case-insensitive order) or in the
// order of insertion, keyboard and mouse selection, LBN_ notifications and a vertical scroll
// bar drawn in its own client area for WS_VSCROLL (shown only when the items do not fit, as
// Windows 3.1 does).
#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "user/control_state.h"
#include "user/user.h"

namespace win16::user {
namespace {

// Implements the ListBox window class. The window procedure at the end looks up the window's state
// and passes each message to a handler, and the handlers share one item vector, one selection
// index and one top index. Adding, deleting and resetting items also adjust those two indexes, so
// they keep matching the vector. Mouse and keyboard choices go through UserSelect, which tells the
// parent, while selection by message stays silent. Handlers change the state and invalidate the
// window; drawing is left to the WM_PAINT handler.
struct Item {
    std::string text;
    // The application's own value, reached through LB_SETITEMDATA and LB_GETITEMDATA; the box
    // stores it but never interprets it.
    DWORD data = 0;
};

// Made in WM_NCCREATE, one for each window. After every change to the list, cur must be -1 or a
// valid index, and top must lie between 0 and MaxTop.
struct ListBoxState : ControlInfo {
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    std::vector<Item> items;
    int cur = -1;  // the selected item, -1 for none
    int top = 0;   // the first item shown
    // Stands until UpdateItemHeight has measured the font, and stays if measuring fails.
    int itemHeight = 16;
    bool focused = false;
    bool selecting = false;  // left button down over the items
    bool thumbDrag = false;  // left button down on the thumb
    // Distance from the thumb's top edge to the point where it was grabbed, so the thumb does not
    // jump to the pointer.
    int dragOffset = 0;
};

DWORD ListStyle(const ListBoxState* lb) { return WindowStyle(lb->hwnd); }
int Count(const ListBoxState* lb) { return static_cast<int>(lb->items.size()); }
bool ValidIndex(const ListBoxState* lb, int i) { return i >= 0 && i < Count(lb); }

// An index in a 16-bit WPARAM: 0xFFFF is -1.
int IndexArg(WPARAM wParam) { return static_cast<int16_t>(wParam); }

RECT Client(const ListBoxState* lb) {
    RECT rc;
    GetClientRect(lb->hwnd, &rc);
    return rc;
}

// Counts whole rows only: a client height of 100 with 16-pixel items gives 6, and the 4 pixels
// left over show part of a seventh. The result is at least 1, even in a box lower than one item,
// so paging always moves.
int FullyVisible(const ListBoxState* lb) {
    RECT rc = Client(lb);
    return std::max(1, (rc.bottom - rc.top) / std::max(1, lb->itemHeight));
}

// The highest top index that still fills the box: 10 items with 6 visible give 4. It is 0 when
// everything fits.
int MaxTop(const ListBoxState* lb) { return std::max(0, Count(lb) - FullyVisible(lb)); }

// Worked out from the current count and height on each call, so adding or deleting one item can
// make the bar appear or vanish and change the width of ItemArea.
bool HasScrollBar(const ListBoxState* lb) { return (ListStyle(lb) & WS_VSCROLL) && Count(lb) > FullyVisible(lb); }

RECT ItemArea(const ListBoxState* lb) {
    RECT rc = Client(lb);
    if (HasScrollBar(lb)) rc.right = static_cast<int16_t>(std::max<int>(rc.left, rc.right - GetSystemMetrics(SM_CXVSCROLL)));
    return rc;
}

// Lays the bar out afresh from top and MaxTop, so painting, hit testing and dragging share the
// same geometry without a cached copy to keep in step.
VScrollBar ScrollBarOf(const ListBoxState* lb) {
    RECT rc = Client(lb);
    RECT bar = rc;
    bar.left = static_cast<int16_t>(std::max<int>(rc.left, rc.right - GetSystemMetrics(SM_CXVSCROLL)));
    return LayoutVScroll(bar, lb->top, MaxTop(lb));
}

// Asks for no background erase, since the paint handler fills the item area itself.
void Redraw(ListBoxState* lb) { InvalidateRect(lb->hwnd, nullptr, FALSE); }

void Notify(ListBoxState* lb, UINT code) {
    if (ListStyle(lb) & LBS_NOTIFY) NotifyParent(lb->hwnd, code);
}

void UpdateItemHeight(ListBoxState* lb) {
    HDC hdc = GetDC(lb->hwnd);
    if (!hdc) return;
    {
        // The inner block ends the font scope before ReleaseDC, while the DC is still valid.
        FontScope font(hdc, lb->font);
        TEXTMETRIC tm{};
        if (GetTextMetrics(hdc, &tm) && tm.tmHeight > 0) lb->itemHeight = tm.tmHeight;
    }
    ReleaseDC(lb->hwnd, hdc);
}

// Clamps any request, so callers may pass top - 1 or top + page unchecked. It repaints only if the
// position really changes.
void SetTop(ListBoxState* lb, int top) {
    top = std::clamp(top, 0, MaxTop(lb));
    if (top != lb->top) {
        lb->top = top;
        Redraw(lb);
    }
}

// Scrolls no further than needed. With top 0 and 6 rows visible, index 8 gives top 8 - 6 + 1 = 3,
// which puts it in the last full row; an index above top becomes the first row.
void EnsureVisible(ListBoxState* lb, int index) {
    if (!ValidIndex(lb, index)) return;
    if (index < lb->top)
        SetTop(lb, index);
    else if (index >= lb->top + FullyVisible(lb))
        SetTop(lb, index - FullyVisible(lb) + 1);
}

// For changes to the items, the font or the size. It repaints even when top stays the same, which
// SetTop would not do.
void SetTopAfterChange(ListBoxState* lb) {
    lb->top = std::clamp(lb->top, 0, MaxTop(lb));
    Redraw(lb);
}

int InsertAt(ListBoxState* lb, int index, const char* text) {
    // An index out of range means append; LB_INSERTSTRING rejects indexes that are too large
    // before it gets here.
    if (index < 0 || index > Count(lb)) index = Count(lb);
    lb->items.insert(lb->items.begin() + index, Item{text ? text : "", 0});
    // Keeps the selection on the same item: with cur 2, inserting at 2 moves it to 3. A cur of -1
    // is never moved, because index is at least 0 here.
    if (lb->cur >= index) ++lb->cur;
    SetTopAfterChange(lb);
    return index;
}

// The user chose an item: it becomes the selection and the parent hears LBN_SELCHANGE.
void UserSelect(ListBoxState* lb, int index) {
    if (!ValidIndex(lb, index)) return;
    // Comes before the test for an unchanged selection, so choosing the selected item again
    // scrolls it back into view without a notification.
    EnsureVisible(lb, index);
    if (index == lb->cur) return;
    // Set before Notify, so a parent that asks for LB_GETCURSEL while handling LBN_SELCHANGE gets
    // the new item.
    lb->cur = index;
    Redraw(lb);
    Notify(lb, LBN_SELCHANGE);
}

// Takes y relative to the top of the item area: with top 3 and 16-pixel items, y 40 gives 3 + 2 =
// 5. The result can lie past the last item, so callers have to check or clamp it.
int ItemAtY(const ListBoxState* lb, int y) { return lb->top + y / std::max(1, lb->itemHeight); }

// ---- Handlers --------------------------------------------------------------------------------

LRESULT ListBox_OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ListBoxState* lb = MakeControlState<ListBoxState>(hwnd);
    // FALSE from WM_NCCREATE makes the creation of the window fail.
    if (!lb) return FALSE;  // no such window
    lb->font = DefaultControlFont();
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT ListBox_OnCreate(ListBoxState* lb) {
    UpdateItemHeight(lb);
    return 0;
}

// Without LBS_NOINTEGRALHEIGHT the box shrinks to show only whole items.
void FitIntegralHeight(ListBoxState* lb) {
    if (ListStyle(lb) & LBS_NOINTEGRALHEIGHT) return;
    RECT rc = Client(lb);
    int h = rc.bottom - rc.top;
    // A client height of 100 with 16-pixel items leaves 4 pixels over, and the box gives them up.
    int extra = h % std::max(1, lb->itemHeight);
    // A box lower than one item is left alone; otherwise its whole height would count as extra and
    // it would shrink to nothing.
    if (extra == 0 || h <= lb->itemHeight) return;
    RECT wr;
    GetWindowRect(lb->hwnd, &wr);
    // The excess was measured in the client area but is taken off the outer height, which works
    // because the frame keeps its size.
    SetWindowPos(lb->hwnd, nullptr, 0, 0, wr.right - wr.left, (wr.bottom - wr.top) - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT ListBox_OnPaint(ListBoxState* lb) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(lb->hwnd, &ps);
    if (!hdc) {
        EndPaint(lb->hwnd, &ps);
        return 0;
    }
    RECT area = ItemArea(lb);
    {
        // Covers the space below the last item too, as WM_ERASEBKGND paints nothing.
        SysBrush bg(COLOR_WINDOW);
        FillRect(hdc, &area, bg);
    }
    bool enabled = IsWindowEnabled(lb->hwnd);
    {  // the font goes back into the paint DC before EndPaint releases it
    FontScope font(hdc, lb->font);
    SetBkMode(hdc, TRANSPARENT);
    // Paired with RestoreDC below, which lifts the clipping again; otherwise the scroll bar, lying
    // outside the item area, would be cut off.
    SaveDC(hdc);
    IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    // Runs until y passes the bottom edge, so a last row that only partly fits is drawn as well
    // and clipped.
    for (int i = lb->top, y = area.top; i < Count(lb) && y < area.bottom; ++i, y += lb->itemHeight) {
        RECT row{area.left, static_cast<int16_t>(y), area.right, static_cast<int16_t>(y + lb->itemHeight)};
        bool selected = i == lb->cur;
        if (selected) {
            SysBrush hl(COLOR_HIGHLIGHT);
            FillRect(hdc, &row, hl);
        }
        // Disabled wins over selected: a selected row in a disabled box keeps its highlight bar
        // but has grey text.
        SetTextColor(hdc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::string& text = lb->items[static_cast<size_t>(i)].text;
        TextOut(hdc, row.left + 2, y, text.c_str(), static_cast<int>(text.size()));
        // With no selection the focus rectangle goes on item 0; an empty list gets one below,
        // where its first row would be.
        if (lb->focused && i == std::max(lb->cur, 0)) DrawFocusRect(hdc, &row);
    }
    if (lb->focused && Count(lb) == 0) {
        RECT row{area.left, area.top, area.right, static_cast<int16_t>(area.top + lb->itemHeight)};
        DrawFocusRect(hdc, &row);
    }
    RestoreDC(hdc, -1);
    }
    if (HasScrollBar(lb)) PaintVScroll(hdc, ScrollBarOf(lb), enabled);
    EndPaint(lb->hwnd, &ps);
    return 0;
}

LRESULT ListBox_OnAddString(ListBoxState* lb, LPARAM lParam) {
    const char* text = LPARAM_PTR(const char*, lParam);
    if (!(ListStyle(lb) & LBS_SORT)) return InsertAt(lb, Count(lb), text);
    // Sorted: after every item that does not come after it in lstrcmpi's order.
    const char* s = text ? text : "";
    // The binary search relies on the items already being in this order. upper_bound puts equal
    // texts after the existing ones: adding "bob" to "apple", "Bob", "cat" gives index 2.
    auto at = std::upper_bound(lb->items.begin(), lb->items.end(), s, [](const char* key, const Item& item) {
        return kernel::AnsiCompareNoCase(key, item.text.c_str()) < 0;
    });
    return InsertAt(lb, static_cast<int>(at - lb->items.begin()), s);
}

LRESULT ListBox_OnInsertString(ListBoxState* lb, WPARAM wParam, LPARAM lParam) {
    int index = IndexArg(wParam);
    // An index equal to the count is allowed and appends, as does any negative one.
    if (index > Count(lb)) return LB_ERR;
    return InsertAt(lb, index < 0 ? Count(lb) : index, LPARAM_PTR(const char*, lParam));
}

LRESULT ListBox_OnDeleteString(ListBoxState* lb, WPARAM wParam) {
    int index = IndexArg(wParam);
    if (!ValidIndex(lb, index)) return LB_ERR;
    lb->items.erase(lb->items.begin() + index);
    // Deleting the selected item clears the selection without telling the parent. Deleting an
    // earlier one shifts it: cur 5 becomes 4 when item 2 goes.
    if (lb->cur == index)
        lb->cur = -1;
    else if (lb->cur > index)
        --lb->cur;
    SetTopAfterChange(lb);
    return Count(lb);
}

LRESULT ListBox_OnResetContent(ListBoxState* lb) {
    lb->items.clear();
    lb->cur = -1;
    lb->top = 0;
    Redraw(lb);
    return 0;
}

LRESULT ListBox_OnGetText(ListBoxState* lb, WPARAM wParam, LPARAM lParam) {
    int index = IndexArg(wParam);
    char* out = LPARAM_PTR(char*, lParam);
    if (!ValidIndex(lb, index) || !out) return LB_ERR;
    const std::string& text = lb->items[static_cast<size_t>(index)].text;
    // The message carries no buffer size, so the caller must provide room for LB_GETTEXTLEN plus
    // one byte for the terminator. The returned length leaves the terminator out.
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = '\0';
    return static_cast<LRESULT>(text.size());
}

LRESULT ListBox_OnGetTextLen(ListBoxState* lb, WPARAM wParam) {
    int index = IndexArg(wParam);
    return ValidIndex(lb, index) ? static_cast<LRESULT>(lb->items[static_cast<size_t>(index)].text.size()) : LB_ERR;
}

LRESULT ListBox_OnSetCurSel(ListBoxState* lb, WPARAM wParam) {
    int index = IndexArg(wParam);
    // An index of -1 is the way to clear the selection, and it too answers LB_ERR.
    if (!ValidIndex(lb, index)) {
        if (lb->cur != -1) Redraw(lb);
        lb->cur = -1;
        return LB_ERR;
    }
    lb->cur = index;
    EnsureVisible(lb, index);
    // Needed because EnsureVisible repaints only when it scrolls, while the highlight has moved in
    // any case.
    Redraw(lb);
    return index;
}

LRESULT ListBox_OnFindString(ListBoxState* lb, WPARAM wParam, LPARAM lParam) {
    const char* prefix = LPARAM_PTR(const char*, lParam);
    int n = Count(lb);
    if (!prefix || n == 0) return LB_ERR;
    std::string p(prefix);
    int start = IndexArg(wParam);
    if (start < -1 || start >= n) start = -1;
    // Starts after start and wraps round, trying start itself last: with 5 items and start 3 the
    // order is 4, 0, 1, 2, 3. A start of -1 runs from 0 to the end.
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        const std::string& text = lb->items[static_cast<size_t>(i)].text;
        if (text.size() < p.size()) continue;
        // Compares only as many characters as the prefix has, ignoring case; an empty prefix
        // matches the first item tried.
        if (kernel::AnsiCompareNoCase(text.substr(0, p.size()).c_str(), p.c_str()) == 0) return i;
    }
    return LB_ERR;
}

LRESULT ListBox_OnSelectString(ListBoxState* lb, WPARAM wParam, LPARAM lParam) {
    LRESULT found = ListBox_OnFindString(lb, wParam, lParam);
    // Returns before ListBox_OnSetCurSel, which would clear the selection on LB_ERR; a failed
    // search leaves it as it was.
    if (found == LB_ERR) return LB_ERR;
    return ListBox_OnSetCurSel(lb, static_cast<WPARAM>(found));
}

LRESULT ListBox_OnSetTopIndex(ListBoxState* lb, WPARAM wParam) {
    int index = IndexArg(wParam);
    if (!ValidIndex(lb, index)) return LB_ERR;
    // A valid index may still be clamped: with 10 items and 6 visible, asking for 8 gives top 4
    // and still answers LB_OKAY.
    SetTop(lb, index);
    return LB_OKAY;
}

LRESULT ListBox_OnGetItemRect(ListBoxState* lb, WPARAM wParam, LPARAM lParam) {
    int index = IndexArg(wParam);
    RECT* out = LPARAM_PTR(RECT*, lParam);
    if (!ValidIndex(lb, index) || !out) return LB_ERR;
    RECT area = ItemArea(lb);
    // Not limited to the visible rows: with top 3 and 16-pixel items, index 1 lies at -32.
    int y = area.top + (index - lb->top) * lb->itemHeight;
    *out = RECT{area.left, static_cast<int16_t>(y), area.right, static_cast<int16_t>(y + lb->itemHeight)};
    return LB_OKAY;
}

LRESULT ListBox_OnItemData(ListBoxState* lb, WPARAM wParam, LPARAM lParam, bool set) {
    int index = IndexArg(wParam);
    if (!ValidIndex(lb, index)) return LB_ERR;
    Item& item = lb->items[static_cast<size_t>(index)];
    if (!set) return static_cast<LRESULT>(item.data);
    item.data = static_cast<DWORD>(lParam);
    return LB_OKAY;
}

LRESULT ListBox_OnGetSel(ListBoxState* lb, WPARAM wParam) {
    int index = IndexArg(wParam);
    if (!ValidIndex(lb, index)) return LB_ERR;
    return index == lb->cur ? 1 : 0;
}

void ScrollBy(ListBoxState* lb, ScrollHit hit) {
    // A page is one row less than the box shows, so one row stays in view as overlap: 6 visible
    // rows scroll by 5.
    int page = std::max(1, FullyVisible(lb) - 1);
    switch (hit) {
    case ScrollHit::LineUp: SetTop(lb, lb->top - 1); break;
    case ScrollHit::LineDown: SetTop(lb, lb->top + 1); break;
    case ScrollHit::PageUp: SetTop(lb, lb->top - page); break;
    case ScrollHit::PageDown: SetTop(lb, lb->top + page); break;
    default: break;
    }
}

LRESULT ListBox_OnLButtonDown(ListBoxState* lb, LPARAM lParam) {
    HWND hwnd = lb->hwnd;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // SetFocus runs other handlers, including the parent's for LBN_SETFOCUS, and these may destroy
    // the window. The state is therefore looked up again by handle.
    lb = ControlStateOf<ListBoxState>(hwnd);
    if (!lb) return 0;
    POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    if (HasScrollBar(lb)) {
        VScrollBar sb = ScrollBarOf(lb);
        ScrollHit hit = HitVScroll(sb, pt);
        if (hit == ScrollHit::Thumb) {
            lb->thumbDrag = true;
            lb->dragOffset = pt.y - sb.thumb.top;
            SetCapture(hwnd);
            return 0;
        }
        // Arrows and the shaft scroll once for each press, without capture and without touching
        // the selection.
        if (hit != ScrollHit::None) {
            ScrollBy(lb, hit);
            return 0;
        }
    }
    RECT area = ItemArea(lb);
    if (!PtInRect(&area, pt)) return 0;
    // Set even when the press falls below the last item, so dragging up from there still selects.
    lb->selecting = true;
    SetCapture(hwnd);
    int index = ItemAtY(lb, pt.y - area.top);
    if (ValidIndex(lb, index)) UserSelect(lb, index);
    return 0;
}

LRESULT ListBox_OnMouseMove(ListBoxState* lb, LPARAM lParam) {
    // The casts keep the sign: with the mouse captured, positions above or left of the client area
    // are negative.
    POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    if (lb->thumbDrag) {
        VScrollBar sb = ScrollBarOf(lb);
        // Turns the pointer back into the thumb's top edge: grabbed 5 pixels down and now at y 60,
        // the thumb belongs at 55.
        SetTop(lb, VScrollPosAt(sb, pt.y - lb->dragOffset, MaxTop(lb)));
        return 0;
    }
    if (!lb->selecting) return 0;
    RECT area = ItemArea(lb);
    int y = std::clamp<int>(pt.y - area.top, 0, std::max(0, area.bottom - area.top - 1));
    int index = std::clamp(ItemAtY(lb, y), 0, Count(lb) - 1);
    // Above the area, the item just before top is chosen, so UserSelect scrolls up one row for
    // each mouse move.
    if (pt.y < area.top) index = std::max(0, lb->top - 1);
    // Below it, the first item not fully shown is chosen: top 3 with 6 visible gives 9, and top
    // becomes 4.
    if (pt.y >= area.bottom) index = std::min(Count(lb) - 1, lb->top + FullyVisible(lb));
    if (ValidIndex(lb, index)) UserSelect(lb, index);
    return 0;
}

LRESULT ListBox_OnLButtonUp(ListBoxState* lb) {
    if (lb->selecting || lb->thumbDrag) {
        lb->selecting = lb->thumbDrag = false;
        // Released only while this window still holds the capture, so another window's capture is
        // not taken away.
        if (GetCapture() == lb->hwnd) ReleaseCapture();
    }
    return 0;
}

LRESULT ListBox_OnLButtonDblClk(ListBoxState* lb, LPARAM lParam) {
    POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    RECT area = ItemArea(lb);
    // With CS_DBLCLKS the second of two quick presses arrives as a double click; outside the items
    // it has to count as an ordinary press, or fast clicks on the scroll arrows would be lost.
    if (!PtInRect(&area, pt)) return ListBox_OnLButtonDown(lb, lParam);
    int index = ItemAtY(lb, pt.y - area.top);
    if (!ValidIndex(lb, index)) return 0;
    UserSelect(lb, index);
    Notify(lb, LBN_DBLCLK);
    return 0;
}

LRESULT ListBox_OnKeyDown(ListBoxState* lb, WPARAM vk) {
    int n = Count(lb);
    if (n == 0) return 0;
    int cur = lb->cur;
    int page = std::max(1, FullyVisible(lb) - 1);
    int to = cur;
    switch (vk) {
    // With nothing selected, every movement key but End goes to item 0.
    case VK_UP: to = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: to = cur < 0 ? 0 : cur + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = cur < 0 ? 0 : cur - page; break;
    case VK_NEXT: to = cur < 0 ? 0 : cur + page; break;
    default: return 0;
    }
    // Clamping makes Up on the first item choose that item again, which sends no notification.
    // With 20 items and a page of 5, Page Down from 18 stops at 19.
    UserSelect(lb, std::clamp(to, 0, n - 1));
    return 0;
}

// A letter selects the next item that starts with it.
LRESULT ListBox_OnChar(ListBoxState* lb, WPARAM ch) {
    // Leaves out the space and control characters such as Enter, Tab and Backspace.
    if (static_cast<unsigned char>(ch) <= ' ') return 0;
    char prefix[2] = {static_cast<char>(ch), 0};
    // The search begins after the current item, so pressing the same letter again steps through
    // the items that share it.
    LRESULT found = ListBox_OnFindString(lb, static_cast<WPARAM>(lb->cur), PTR_LPARAM(prefix));
    if (found != LB_ERR) UserSelect(lb, static_cast<int>(found));
    return 0;
}

LRESULT ListBox_OnSetFocus(ListBoxState* lb) {
    lb->focused = true;
    Redraw(lb);
    Notify(lb, LBN_SETFOCUS);
    return 0;
}

LRESULT ListBox_OnKillFocus(ListBoxState* lb) {
    lb->focused = false;
    // Losing the focus ends a selection or thumb drag in progress, as no button release may
    // follow.
    if (GetCapture() == lb->hwnd) ReleaseCapture();
    lb->selecting = lb->thumbDrag = false;
    Redraw(lb);
    Notify(lb, LBN_KILLFOCUS);
    return 0;
}

LRESULT ListBox_OnSetFont(ListBoxState* lb, WPARAM wParam, LPARAM lParam) {
    lb->font = FontFromWParam(wParam);
    // The order matters: the row height decides the box height, and both decide how far top may
    // go.
    UpdateItemHeight(lb);
    FitIntegralHeight(lb);
    SetTopAfterChange(lb);
    // The low word is the sender's redraw flag. When it is 0 this cancels the repaint just
    // requested, so it must come last.
    if (!LOWORD(lParam)) ValidateRect(lb->hwnd, nullptr);
    return 0;
}

LRESULT ListBox_OnSize(ListBoxState* lb) {
    SetTopAfterChange(lb);
    return 0;
}

LRESULT CALLBACK ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled before the lookup, because this message creates the state.
    if (msg == WM_NCCREATE) return ListBox_OnNcCreate(hwnd, wParam, lParam);
    ListBoxState* lb = ControlStateOf<ListBoxState>(hwnd);
    if (!lb) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: return ListBox_OnCreate(lb);
    case WM_PAINT: return ListBox_OnPaint(lb);
    // Claims the background is erased, which avoids flicker; the paint handler fills it.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: return ListBox_OnSize(lb);
    case WM_LBUTTONDOWN: return ListBox_OnLButtonDown(lb, lParam);
    case WM_LBUTTONDBLCLK: return ListBox_OnLButtonDblClk(lb, lParam);
    case WM_MOUSEMOVE: return ListBox_OnMouseMove(lb, lParam);
    case WM_LBUTTONUP: return ListBox_OnLButtonUp(lb);
    case WM_KEYDOWN: return ListBox_OnKeyDown(lb, wParam);
    case WM_CHAR: return ListBox_OnChar(lb, wParam);
    case WM_SETFOCUS: return ListBox_OnSetFocus(lb);
    case WM_KILLFOCUS: return ListBox_OnKillFocus(lb);
    case WM_SETFONT: return ListBox_OnSetFont(lb, wParam, lParam);
    case WM_GETFONT: return FontResult(lb->font);
    case WM_ENABLE: return Redraw(lb), 0;
    // Keeps the dialog manager from using arrow keys and characters for its own navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: return ListBox_OnAddString(lb, lParam);
    case LB_INSERTSTRING: return ListBox_OnInsertString(lb, wParam, lParam);
    case LB_DELETESTRING: return ListBox_OnDeleteString(lb, wParam);
    case LB_RESETCONTENT: return ListBox_OnResetContent(lb);
    case LB_GETCOUNT: return Count(lb);
    case LB_GETTEXT: return ListBox_OnGetText(lb, wParam, lParam);
    case LB_GETTEXTLEN: return ListBox_OnGetTextLen(lb, wParam);
    case LB_GETCURSEL: return lb->cur < 0 ? LB_ERR : lb->cur;
    case LB_SETCURSEL: return ListBox_OnSetCurSel(lb, wParam);
    case LB_GETSEL: return ListBox_OnGetSel(lb, wParam);
    case LB_FINDSTRING: return ListBox_OnFindString(lb, wParam, lParam);
    case LB_SELECTSTRING: return ListBox_OnSelectString(lb, wParam, lParam);
    case LB_GETTOPINDEX: return lb->top;
    case LB_SETTOPINDEX: return ListBox_OnSetTopIndex(lb, wParam);
    case LB_GETITEMRECT: return ListBox_OnGetItemRect(lb, wParam, lParam);
    case LB_GETITEMDATA: return ListBox_OnItemData(lb, wParam, lParam, false);
    case LB_SETITEMDATA: return ListBox_OnItemData(lb, wParam, lParam, true);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterListBoxClass() {
    WNDCLASS wc{};
    // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive, and so no LBN_DBLCLK would be sent.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "ListBox";
    RegisterClass(&wc);
}

}  // namespace win16::user
