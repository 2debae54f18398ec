// The rectangle functions of USER. Empty means no area: right <= left or bottom <= top.
#include <algorithm>

#include "user/state.h"

using namespace win16::user;

extern "C" {

void WINAPI SetRect(RECT FAR* r, int left, int top, int right, int bottom) {
    if (!r) return;
    r->left = static_cast<int16_t>(left);
    r->top = static_cast<int16_t>(top);
    r->right = static_cast<int16_t>(right);
    r->bottom = static_cast<int16_t>(bottom);
}

void WINAPI SetRectEmpty(RECT FAR* r) { SetRect(r, 0, 0, 0, 0); }

void WINAPI CopyRect(RECT FAR* dst, const RECT FAR* src) {
    if (dst && src) *dst = *src;
}

BOOL WINAPI IsRectEmpty(const RECT FAR* r) { return !r || Empty(*r); }

BOOL WINAPI PtInRect(const RECT FAR* r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

void WINAPI OffsetRect(RECT FAR* r, int x, int y) {
    if (r) *r = Offset(*r, x, y);
}

void WINAPI InflateRect(RECT FAR* r, int x, int y) {
    if (!r) return;
    SetRect(r, r->left - x, r->top - y, r->right + x, r->bottom + y);
}

BOOL WINAPI IntersectRect(RECT FAR* dst, const RECT FAR* a, const RECT FAR* b) {
    if (!dst) return FALSE;
    if (!a || !b) {
        *dst = RECT{};
        return FALSE;
    }
    RECT r;
    BOOL any = Intersect(r, *a, *b);
    *dst = r;
    return any;
}

BOOL WINAPI UnionRect(RECT FAR* dst, const RECT FAR* a, const RECT FAR* b) {
    if (!dst) return FALSE;
    RECT ra = a ? *a : RECT{}, rb = b ? *b : RECT{};
    *dst = Bounds(ra, rb);
    if (Empty(*dst)) {
        *dst = RECT{};
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI EqualRect(const RECT FAR* a, const RECT FAR* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // extern "C"
