// Pixel memory for bitmaps, kept for reuse. A slideshow deletes its off-screen bitmap after each
// picture and makes one of the same size for the next; giving it fresh memory every time would
// cost a page fault per 4 KB on first touch, more than the conversion itself. So the pixels of a
// large bitmap that is deleted are kept (a few per size, up to a byte cap) and handed to the next
// bitmap of that size, zeroed as fresh memory would be. The objects and their counts are not
// affected: a deleted bitmap is deleted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "surface.h"

namespace win16::gdi {

// `count` pixels: all 0, or, when `uncleared` comes back true, reused memory the caller must
// clear before anything reads it. New memory starts `lead` bytes past its boundary.
PixelVector TakePixels(size_t count, bool& uncleared, size_t lead = 0);
// The pixels of a bitmap being deleted; kept when large enough to be worth it.
void GivePixels(PixelVector&& pixels);
// Pixels for a bitmap of `count` pixels, written now and kept, so that the first bitmap of that
// size (a slideshow's first off-screen bitmap, of the screen's size) finds its pages there
// instead of faulting them in between the wipe and the reveal.
void KeepAhead(size_t count, size_t lead);

struct PixelPoolStats {
    size_t kept = 0;        // vectors held now
    size_t keptBytes = 0;
    long reused = 0;        // TakePixels served from the pool
};
PixelPoolStats PixelPoolState();

}  // namespace win16::gdi
