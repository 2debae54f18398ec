// The screen's colours. True colour, as today's screens are, or one of the palette devices of
// 1994: a 256-colour screen whose system palette (the hardware's colour table) holds the 20
// static colours in its first and last ten entries and 236 free ones that foreground palettes
// take, or the VGA screen's 16 fixed colours. At a palette depth the screen and the bitmaps
// compatible with it hold indices, and the hardware palette turns them into colours only when
// the screen is shown: what was drawn earlier changes colour when the system palette does.
#pragma once

#include <array>
#include <cstdint>

namespace win16::gdi {

struct ScreenColors {
    int bits = 24;            // 24, 8 or 4
    uint32_t ones = 0xFFFFFF;  // a colour pixel with every bit set: white, what inversions flip
    // At a palette depth: what the monitor shows for each index (0x00RRGGBB), the flags of the
    // entry, and whether it is in use (a static colour or taken by a foreground palette).
    std::array<uint32_t, 256> hardware{};
    std::array<uint8_t, 256> flags{};
    std::array<bool, 256> inUse{};
    uint32_t version = 1;  // changes whenever the system palette or the depth does
    bool Palettized() const { return bits != 24; }
};

constexpr int kStaticColors = 20;
constexpr int kVgaColors = 16;
// Static colour k (0..19) as 0x00RRGGBB, and its entry in the 256-entry system palette.
uint32_t StaticColor(int k);
constexpr int StaticEntry(int k) { return k < 10 ? k : 236 + k; }
// VGA colour i (0..15), in the order of the VGA driver: inverting an index gives the inverse.
uint32_t VgaColor(int i);

// Squared distance of two 0x00RRGGBB colours, and the index of the first nearest of n colours.
inline long ColorDistance(uint32_t a, uint32_t b) {
    long dr = long(a >> 16 & 0xFF) - long(b >> 16 & 0xFF), dg = long(a >> 8 & 0xFF) - long(b >> 8 & 0xFF),
         db = long(a & 0xFF) - long(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}
template <typename ColorOf>
int NearestOf(uint32_t rgb, int n, ColorOf colorOf) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < n; ++i) {
        long d = ColorDistance(rgb, colorOf(i));
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return best;
}

// The device of `bits` (24, 8 or 4) in its first state: at 8 bits the static colours in place
// and the free entries black and unused; at 4 bits the 16 VGA colours.
void ResetScreenColors(ScreenColors& colors, int bits);
// The nearest entry in use (at 4 bits, of the 16).
uint8_t NearestInUse(const ScreenColors& colors, uint32_t rgb);

}  // namespace win16::gdi
