// The columns held back (pending_strips.h). Every held piece writes a rectangle of GDI's own
// screen that no other held piece writes, and reads only its own rectangle or another surface
// (the source bitmap), which no held piece writes: so pieces can land in any order, and each
// lands exactly as its columns would have, one after another.
#include "pending_strips.h"

#include <cstring>

#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"

namespace win16::gdi {

namespace {

struct Piece {
    bool copy = true;  // a copy from `src`, or a pen's line
    Surface* dst = nullptr;
    const Surface* src = nullptr;
    long long ox = 0, oy = 0;  // copy: destination (x, y) comes from source (x + ox, y + oy)
    uint32_t pen = 0;          // line: the pen's pixel, its raster operation, the target's format
    int rop2 = 0;
    bool mono = false;
    IRect rect;
};

// Two fronts at most (a reveal from both edges), and room for a copy and a line side by side.
constexpr int kMostPieces = 4;

struct Held {
    Piece pieces[kMostPieces];
    int count = 0;
    bool holding = true;
};

Held& TheHeld() {
    static Held held;
    return held;
}

void Carry(const Piece& p) {
    const IRect& r = p.rect;
    if (p.copy) {
        const size_t n = static_cast<size_t>(r.right - r.left) * sizeof(uint32_t);
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(p.dst->Row(y) + r.left, p.src->Row(static_cast<int>(y + p.oy)) + (r.left + p.ox), n);
        return;
    }
    // The same fill a line makes, over the whole rectangle.
    const RectList clip{r};
    Target t;
    t.surface = p.dst;
    t.mono = p.mono;
    t.clip = &clip;
    FillDeviceRop2(t, r, p.pen, p.rop2, nullptr);
}

void RemoveAt(Held& h, int i) {
    for (int j = i + 1; j < h.count; ++j) h.pieces[j - 1] = h.pieces[j];
    State().held = --h.count;
}

void LandAt(Held& h, int i) {
    Carry(h.pieces[i]);
    RemoveAt(h, i);
}

bool Overlaps(const IRect& a, const IRect& b) { return !Intersect(a, b).Empty(); }

// Holds `piece` (one column): grows a held piece it continues, or starts one. What it writes
// over lands first, so that the later write stays the later.
bool Hold(const Piece& piece, bool (*continues)(const Piece& held, const Piece& next)) {
    Held& h = TheHeld();
    GdiState& s = State();
    if (!h.holding || piece.dst != s.ownScreen.get() || piece.dst != s.screen) return false;
    const IRect& r = piece.rect;
    for (int i = h.count; i-- > 0;)
        if (Overlaps(h.pieces[i].rect, r)) LandAt(h, i);
    for (int i = 0; i < h.count; ++i) {
        Piece& p = h.pieces[i];
        if (p.copy != piece.copy || p.rect.top != r.top || p.rect.bottom != r.bottom || !continues(p, piece)) continue;
        if (r.left == p.rect.right)
            p.rect.right = r.right;
        else if (r.right == p.rect.left)
            p.rect.left = r.left;
        else
            continue;
        if (p.rect.right - p.rect.left >= kLandWidth) LandAt(h, i);
        return true;
    }
    if (h.count == kMostPieces) LandAt(h, 0);
    h.pieces[h.count] = piece;
    s.held = ++h.count;
    return true;
}

}  // namespace

bool HeldClip(const RectList& clip, const IRect& r, IRect& piece) {
    piece = {};
    for (const IRect& c : clip) {
        IRect i = Intersect(c, r);
        if (i.Empty()) continue;
        if (!piece.Empty()) return false;
        piece = i;
    }
    return true;
}

bool HoldColumnCopy(Surface* dst, const Surface* src, const IRect& r, long long ox, long long oy) {
    Piece piece;
    piece.dst = dst;
    piece.src = src;
    piece.ox = ox;
    piece.oy = oy;
    piece.rect = r;
    return Hold(piece, [](const Piece& p, const Piece& n) { return p.src == n.src && p.ox == n.ox && p.oy == n.oy; });
}

bool HoldColumnLine(Surface* dst, const IRect& r, uint32_t pen, int rop2, bool mono) {
    Piece piece;
    piece.copy = false;
    piece.dst = dst;
    piece.pen = pen;
    piece.rop2 = rop2;
    piece.mono = mono;
    piece.rect = r;
    return Hold(piece, [](const Piece& p, const Piece& n) { return p.pen == n.pen && p.rop2 == n.rop2 && p.mono == n.mono; });
}

void LandHeld(const Surface* involving) {
    if (!State().held) return;
    Held& h = TheHeld();
    for (int i = h.count; i-- > 0;) {
        const Piece& p = h.pieces[i];
        if (!involving || p.dst == involving || p.src == involving) LandAt(h, i);
    }
}

void HoldOutput(bool hold) {
    LandHeld(nullptr);
    TheHeld().holding = hold;
}

}  // namespace win16::gdi
