// The static colours, the VGA colours and the system palette's first state.
#include "system_palette.h"

namespace win16::gdi {

namespace {

// The static colours of Windows 3.1: the first ten entries of the system palette, then the last
// ten.
constexpr uint32_t kStatic[kStaticColors] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr uint32_t kVga[kVgaColors] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

}  // namespace

uint32_t StaticColor(int k) { return kStatic[k]; }
uint32_t VgaColor(int i) { return kVga[i]; }

void ResetScreenColors(ScreenColors& colors, int bits) {
    // The assignment below puts every field back to its default, version included, so the next
    // number is taken first; otherwise a second reset would leave version at 1 again and look like
    // no change.
    const uint32_t version = colors.version + 1;
    colors = ScreenColors{};
    colors.version = version;
    colors.bits = bits;
    if (bits == 8) {
        // Pixels are indices here, so the inversion mask covers just the index bits instead of the
        // 24 colour bits.
        colors.ones = 0xFF;
        for (int k = 0; k < kStaticColors; ++k) {
            // StaticEntry leaves the middle free: k = 9 goes to entry 9, k = 10 to 246 and k = 19
            // to 255.
            colors.hardware[StaticEntry(k)] = kStatic[k];
            colors.inUse[StaticEntry(k)] = true;
        }
    } else if (bits == 4) {
        colors.ones = 0x0F;
        for (int i = 0; i < kVgaColors; ++i) {
            colors.hardware[i] = kVga[i];
            colors.inUse[i] = true;
        }
    }
}

// Unused entries are skipped because their black would otherwise match dark colours. On a tie the
// lowest index wins, and with no entry in use the result is 0.
uint8_t NearestInUse(const ScreenColors& colors, uint32_t rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        if (!colors.inUse[i]) continue;
        long d = ColorDistance(rgb, colors.hardware[i]);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace win16::gdi
