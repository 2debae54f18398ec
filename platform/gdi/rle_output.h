// Where a run-length decoder puts its rows (rle.cpp, rle_wide.cpp): the destination's rows for
// the stream's rows, the columns that land inside it, and what is cleared of what the stream skips.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dib.h"
#include "surface.h"

namespace win16::gdi {

// Where the decoded rows go.
struct RleOutput {
    const DibInfo& info;
    UINT first, lines;
    Surface& dst;
    int ox, oy;
    int lo, hi;  // the DIB's columns that land inside dst
    // What the stream skips is cleared: the picture covers dst exactly, and dst is reused memory
    // that nothing cleared ahead (objects.h, the lazy clear).
    bool clearSkipped = false;
    bool stream = false;  // rows stored past the caches

    // Clears the stream's row `r` from column `from` up to `to` (cut to the width).
    void Skipped(int r, int from, int to) const {
        if (!clearSkipped || r < 0 || r >= info.height) return;
        to = std::min(to, info.width);
        if (from < to) std::fill(dst.Row(info.height - 1 - r) + from, dst.Row(info.height - 1 - r) + to, 0u);
    }
    // What a delta from (x, y) by (dx, dy) jumps over, with `far` the stream's right edge and
    // `height` its rows.
    void SkippedByDelta(int x, int y, int dx, int dy, int far, int height) const {
        if (!clearSkipped) return;
        if (dy) {
            Skipped(y, x, far);
            for (int r = y + 1; r < std::min(y + dy, height); ++r) Skipped(r, 0, far);
            Skipped(y + dy, 0, x + dx);
        } else {
            Skipped(y, x, x + dx);
        }
    }
    // Everything from (x, y) on: the rest of row y and every row after it.
    void SkippedFrom(int x, int y) const {
        if (!clearSkipped) return;
        Skipped(y, x, info.width);
        for (int r = std::max(y + 1, 0); r < info.height; ++r) Skipped(r, 0, info.width);
    }

    // The destination row of the stream's row `r` (counted from the bottom); null when that row
    // is not drawn. The DIB's column x lands on its pixel ox + x.
    uint32_t* Row(int r) const {
        if (r < 0 || static_cast<UINT>(r) >= lines) return nullptr;
        long long scan = static_cast<long long>(first) + r;
        long long y = oy + (info.height - 1 - scan);
        if (scan >= info.height || y < 0 || y >= dst.height) return nullptr;
        return dst.Row(static_cast<int>(y));
    }

    // The decoded columns [from, to) of a row, from the row buffer of indices to `out` (a Row()).
    template <typename Pixels>
    void Drawn(const Pixels& pixels, uint32_t* out, const uint8_t* decoded, int from, int to) const {
        from = std::max(from, lo), to = std::min(to, hi);
        if (out && from < to) pixels.Convert(decoded + from, to - from, stream, out + (ox + from));
    }
};

// Where a decoder stopped: the stream's column and row.
struct RleStop {
    int x, y;
};

}  // namespace win16::gdi
