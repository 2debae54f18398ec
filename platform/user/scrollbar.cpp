// The vertical scroll bar that a control draws in its own client area: two arrow boxes, the
// track and a thumb that shows the position. The list box uses it for WS_VSCROLL.
#include <algorithm>

#include "user/control_state.h"

namespace win16::user {
namespace {

RECT Rect(int l, int t, int r, int b) {
    return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

void Arrow(HDC hdc, const RECT& box, bool up, COLORREF color) {
    // A solid triangle, one row at a time.
    SysBrush brush(color, true);
    int w = box.right - box.left, h = box.bottom - box.top;
    int rows = std::max(2, std::min(w, h) / 4 + 1);
    int cx = box.left + w / 2, top = box.top + (h - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        int half = up ? i : rows - 1 - i;
        RECT row = Rect(cx - half, top + i, cx + half + 1, top + i + 1);
        FillRect(hdc, &row, brush);
    }
}

}  // namespace

VScrollBar LayoutVScroll(const RECT& bar, int pos, int maxPos) {
    VScrollBar sb;
    sb.bar = bar;
    int w = bar.right - bar.left, h = bar.bottom - bar.top;
    int arrow = std::min(w, h / 2);
    sb.up = Rect(bar.left, bar.top, bar.right, bar.top + arrow);
    sb.down = Rect(bar.left, bar.bottom - arrow, bar.right, bar.bottom);
    sb.trackTop = bar.top + arrow;
    sb.trackHeight = std::max(0, h - 2 * arrow);
    sb.thumbHeight = std::min(arrow, sb.trackHeight);
    if (sb.thumbHeight >= 4 && maxPos > 0) {
        int room = sb.trackHeight - sb.thumbHeight;
        int top = sb.trackTop + static_cast<int>(static_cast<long>(room) * std::clamp(pos, 0, maxPos) / maxPos);
        sb.thumb = Rect(bar.left, top, bar.right, top + sb.thumbHeight);
    }
    return sb;
}

void PaintVScroll(HDC hdc, const VScrollBar& sb, bool enabled) {
    {
        SysBrush track(COLOR_SCROLLBAR);
        FillRect(hdc, &sb.bar, track);
    }
    SysBrush frame(COLOR_WINDOWFRAME);
    SysBrush face(COLOR_BTNFACE);
    for (const RECT* box : {&sb.up, &sb.down, &sb.thumb}) {
        if (box->bottom <= box->top) continue;
        FillRect(hdc, box, face);
        FrameRect(hdc, box, frame);
    }
    COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    Arrow(hdc, sb.up, true, ink);
    Arrow(hdc, sb.down, false, ink);
    RECT left = Rect(sb.bar.left, sb.bar.top, sb.bar.left + 1, sb.bar.bottom);
    FillRect(hdc, &left, frame);
}

ScrollHit HitVScroll(const VScrollBar& sb, POINT pt) {
    if (!PtInRect(&sb.bar, pt)) return ScrollHit::None;
    if (PtInRect(&sb.up, pt)) return ScrollHit::LineUp;
    if (PtInRect(&sb.down, pt)) return ScrollHit::LineDown;
    if (sb.thumb.bottom > sb.thumb.top) {
        if (PtInRect(&sb.thumb, pt)) return ScrollHit::Thumb;
        return pt.y < sb.thumb.top ? ScrollHit::PageUp : ScrollHit::PageDown;
    }
    return ScrollHit::None;
}

int VScrollPosAt(const VScrollBar& sb, int thumbTop, int maxPos) {
    int room = sb.trackHeight - sb.thumbHeight;
    if (room <= 0 || maxPos <= 0) return 0;
    int offset = std::clamp(thumbTop - sb.trackTop, 0, room);
    return (offset * maxPos + room / 2) / room;
}

}  // namespace win16::user
