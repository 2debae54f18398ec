// One-pixel columns held back. A column reveal copies one column at a time and the line wipe
// draws one vertical line at a time: each walks both surfaces at a whole row's stride, a cache
// line and often a page a pixel. Columns drawn side by side into GDI's own screen, from the same
// source at the same offset (or by the same pen), are held as one rectangle and carried out row
// by row, at the cost of the rectangle. Held output lands before anything else reads or writes the
// surfaces it involves, before anyone outside GDI reads the screen (Screen(), SettleScreen, which
// the displays call before they present), and once the rectangle is kLandWidth columns wide.
// Every call is still logged and reported to the screen's observer as it is made; only the
// pixels wait. The rule is written out in docs/performance.md.
#pragma once

#include <cstdint>

#include "device_rect.h"
#include "surface.h"

namespace win16::gdi {

// Held rectangles that reach this many columns land at once: the rows are then long enough to
// copy at the speed of memory, and little is left waiting for the next present.
constexpr int kLandWidth = 64;

// The one piece of `clip` that `r` meets, clipped (empty when none): false when it meets more.
bool HeldClip(const RectList& clip, const IRect& r, IRect& piece);
// The column copy of `r` (one pixel wide, inside the destination's clip and the source) from
// `src` pixel (x + ox, y + oy) into `dst`: true when it is held, false when the caller must
// carry it out now (it then lands what involves either surface first).
bool HoldColumnCopy(Surface* dst, const Surface* src, const IRect& r, long long ox, long long oy);
// The vertical line `r` (one pixel wide, inside the clip) drawn with `pen` by `rop2`; as above.
bool HoldColumnLine(Surface* dst, const IRect& r, uint32_t pen, int rop2, bool mono);

}  // namespace win16::gdi
