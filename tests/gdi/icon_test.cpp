// Icons: RT_ICON bits (a 4-bit DIB of double height with its AND mask) drawn with DrawIcon,
// transparent where the mask is 1; the system icons drawn by code; DestroyIcon's accounting.
#include "gdi/gdi_fixture.h"

using namespace win16::test;

namespace {

class IconTest : public ScreenTest {};

// A 32 x 32 4-bit icon: left half colour 1 (red), right half colour 2 (blue); the AND mask is 1
// (transparent) for the top 8 rows.
std::vector<uint8_t> MakeIconBits() {
    Dib dib = MakeHeader(32, 64, 4, 16);
    std::vector<Rgb> table(16, Rgb{0, 0, 0});
    table[1] = {255, 0, 0};
    table[2] = {0, 0, 255};
    AddColors(dib, table);
    std::vector<std::vector<uint32_t>> grid(32, std::vector<uint32_t>(32));
    std::vector<std::vector<uint32_t>> mask(32, std::vector<uint32_t>(32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool transparent = y < 8;
            grid[y][x] = transparent ? 0 : (x < 16 ? 1 : 2);
            mask[y][x] = transparent ? 1 : 0;
        }
    std::vector<uint8_t> out = dib.info;
    std::vector<uint8_t> xorBits = PackRows(grid, 4, false), andBits = PackRows(mask, 1, false);
    out.insert(out.end(), xorBits.begin(), xorBits.end());
    out.insert(out.end(), andBits.begin(), andBits.end());
    return out;
}

TEST_F(IconTest, ResourceIconDrawsThroughItsMask) {
    const long before = win16::gdi::Counts().icons;
    std::vector<uint8_t> bits = MakeIconBits();
    HICON icon = win16::gdi::CreateIconFromResourceBits(bits.data(), bits.size());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(win16::gdi::Counts().icons, before + 1);
    ASSERT_TRUE(DrawIcon(sdc, 20, 10, icon));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int sx = 20 + x, sy = 10 + y;
            if (sx >= kW || sy >= kH) continue;
            uint32_t expect = y < 8 ? 0x123456u : (x < 16 ? 0xFF0000u : 0x0000FFu);
            ASSERT_EQ(At(sx, sy), expect) << x << "," << y;
        }
    ExpectUntouchedOutside(20, 10, kW, kH);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(win16::gdi::Counts().icons, before);
    const long doubles = win16::gdi::Counts().doubleDeletes;
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(win16::gdi::Counts().doubleDeletes, doubles + 1);
}

TEST_F(IconTest, TruncatedIconResourcesAreRefused) {
    std::vector<uint8_t> bits = MakeIconBits();
    for (size_t cut : {size_t{0}, size_t{10}, size_t{40}, bits.size() - 1})
        EXPECT_EQ(win16::gdi::CreateIconFromResourceBits(bits.data(), cut), nullptr) << cut;
}

struct SystemCase {
    LPCSTR id;
    const char* name;
    uint32_t dominant;  // the colour most of the icon is drawn in
};

TEST_F(IconTest, SystemIconsAreDrawnAndRecognisable) {
    const SystemCase cases[] = {{IDI_HAND, "hand", 0xFF0000},
                                {IDI_EXCLAMATION, "exclamation", 0xFFFF00},
                                {IDI_ASTERISK, "asterisk", 0xFFFFFF},
                                {IDI_QUESTION, "question", 0xFFFFFF},
                                {IDI_APPLICATION, "application", 0xFFFFFF}};
    const long icons = win16::gdi::Counts().icons;
    for (const SystemCase& c : cases) {
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
        HICON icon = LoadIcon(nullptr, c.id);
        ASSERT_NE(icon, nullptr) << c.name;
        EXPECT_EQ(LoadIcon(nullptr, c.id), icon) << c.name;
        DrawIcon(sdc, 0, 0, icon);
        long dominant = 0, other = 0, untouched = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                uint32_t p = At(x, y);
                if (p == c.dominant) ++dominant;
                else if (p == 0x123456u) ++untouched;
                else ++other;
            }
        EXPECT_GT(dominant, 200) << c.name;
        EXPECT_GT(other, 20) << c.name;  // the symbol and the outline
        EXPECT_GT(untouched, 0) << c.name;  // the corners stay transparent
        ExpectUntouchedOutside(0, 0, 32, 32);
        EXPECT_TRUE(DestroyIcon(icon));  // stock: nothing happens
        EXPECT_NE(LoadIcon(nullptr, c.id), nullptr);
    }
    EXPECT_EQ(win16::gdi::Counts().icons, icons);
}

}  // namespace
