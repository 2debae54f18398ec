// Logical palettes inside GDI, and colours turned into the device's pixels.
#pragma once

#include <memory>
#include <vector>

#include "objects.h"

namespace win16::gdi {

// The 20 static colours of the default palette.
std::unique_ptr<PaletteObj> MakeDefaultPalette();
// The palette selected in the DC (the default palette when none), and the default palette.
const PaletteObj& SelectedPalette(const DCObj& dc);
const PaletteObj& DefaultPalette();

// The screen's depth (24, 8 or 4) from now on: the system palette starts afresh and every
// palette counts as never realised.
void SetScreenBits(int bits);
inline bool Palettized() { return State().colors.Palettized(); }

// At a palette depth: the system palette entry each entry of `pal` maps to, as last realised
// (for a palette never realised, the nearest entries in use now).
const std::vector<uint8_t>& Mapping(const PaletteObj& pal);
// The device pixel of entry i of `pal` (0 beyond it): its mapped entry; at 4 bits the nearest of
// the 16 colours.
uint32_t EntryPixel(const PaletteObj& pal, unsigned i);
// The device pixel for a colour (0x00RRGGBB) drawn with `pal` selected: the nearest of the
// palette's colours as realised; at 4 bits the nearest of the 16.
uint32_t MatchColor(const PaletteObj& pal, uint32_t rgb);
// The colour a pixel of the screen or a colour bitmap shows now (0x00RRGGBB).
inline uint32_t ShownColor(uint32_t pixel) {
    const ScreenColors& c = State().colors;
    return c.Palettized() ? c.hardware[pixel & 0xFF] : pixel;
}

// MatchColor for many colours against one palette (a picture's pixels), each colour worked out
// once.
class ColorMatch {
public:
    explicit ColorMatch(const PaletteObj& pal);
    uint32_t operator()(uint32_t rgb);
    void Row(uint32_t* pixels, size_t n) {
        for (size_t i = 0; i < n; ++i) pixels[i] = (*this)(pixels[i]);
    }

private:
    std::vector<uint32_t> colors_;  // the colours the device offers, first nearest wins
    std::vector<uint8_t> pixels_;   // and the pixel of each
    std::vector<uint32_t> keys_;    // a direct-mapped cache: colour | kKnown, and its pixel
    std::vector<uint8_t> values_;
};

}  // namespace win16::gdi
