// The screen between GDI and a display, across the session's bridge: GDI draws in memory the
// display lends, the display's sink is told of each change and of its kind, and when the display
// takes the memory back the screen moves out whole and drawing goes on elsewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "display/display.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "session/screen_bridge.h"
#include "win16.h"

namespace win16::test {
namespace {

constexpr int kW = 40, kH = 30;

class LendingDisplay : public display::Display {
public:
    explicit LendingDisplay(bool lends) : lends_(lends) {}
    display::Size ScreenSize() const override { return {kW, kH}; }
    uint32_t* LendScreen(display::ScreenBorrower& borrower) override {
        if (!lends_) return nullptr;
        borrower_ = &borrower;
        return memory.data();
    }
    void AttachScreen(const display::Framebuffer& screen) override { attached = screen; }
    bool Wait(std::optional<uint32_t>) override { return false; }
    bool NextEvent(display::Event&) override { return false; }
    void ScreenChanged(const display::Rect& r, display::Change how) override { changes.push_back({r, how}); }

    void TakeBack() { std::exchange(borrower_, nullptr)->ReturnScreen(); }
    bool Lent() const { return borrower_ != nullptr; }

    // Poisoned, so that a screen that starts from it unwritten shows.
    std::vector<uint32_t> memory = std::vector<uint32_t>(static_cast<size_t>(kW) * kH, 0xDEADBEEFu);
    display::Framebuffer attached;
    struct Changed {
        display::Rect r;
        display::Change how;
    };
    std::vector<Changed> changes;

private:
    bool lends_;
    display::ScreenBorrower* borrower_ = nullptr;
};

kernel::PlatformSettings Depth(int bits) {
    kernel::PlatformSettings settings = kernel::Settings();
    settings.screenBits = bits;
    settings.bltLog.clear();
    return settings;
}

uint32_t Px(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

void Fill(int16_t l, int16_t t, int16_t r, int16_t b, COLORREF colour) {
    HDC dc = gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect{l, t, r, b};
    FillRect(dc, &rect, brush);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
    gdi::DestroyScreenDC(dc);
}

uint32_t At(const display::Framebuffer& fb, int x, int y) { return fb.Row(y)[x]; }

TEST(ScreenBridge, ALentScreenIsDrawnInTheDisplaysMemoryAndMovesOutWholeWhenTakenBack) {
    LendingDisplay display(true);
    session::ScreenBridge bridge(display, Depth(24));
    ASSERT_EQ(display.attached.pixels, display.memory.data()) << "the screen is not drawn in the lent memory";
    EXPECT_EQ(display.attached.pitch, kW);
    EXPECT_EQ(display.memory[0], 0u) << "a new screen is black";

    Fill(2, 3, 12, 8, RGB(255, 0, 0));
    EXPECT_EQ(display.memory[3 * kW + 2], Px(255, 0, 0));
    ASSERT_FALSE(display.changes.empty());

    display.TakeBack();
    ASSERT_NE(display.attached.pixels, nullptr);
    ASSERT_NE(display.attached.pixels, display.memory.data()) << "the screen stayed in memory given back";
    EXPECT_EQ(gdi::Screen()->pixels.data(), display.attached.pixels);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(At(display.attached, x, y), display.memory[static_cast<size_t>(y) * kW + x]) << x << "," << y;

    // Drawing goes on in the screen's own memory and leaves what was given back alone.
    const std::vector<uint32_t> given = display.memory;
    Fill(0, 0, kW, kH, RGB(0, 0, 255));
    EXPECT_EQ(At(display.attached, 5, 5), Px(0, 0, 255));
    EXPECT_EQ(display.memory, given);
}

TEST(ScreenBridge, ALentScreenGoesWithTheBridge) {
    LendingDisplay display(true);
    { session::ScreenBridge bridge(display, Depth(24)); }
    EXPECT_EQ(gdi::Screen(), nullptr) << "GDI keeps a screen in memory the display is about to free";
    EXPECT_EQ(display.attached.pixels, nullptr);
    Fill(0, 0, kW, kH, RGB(0, 0, 255));
    EXPECT_TRUE(display.changes.empty()) << "the display is told of output after the bridge went";
}

// Lent memory is borrowed only where the screen's pixels are what the display shows: a palette
// screen holds indices, and a display that lends nothing gets GDI's own screen.
TEST(ScreenBridge, OnlyATrueColourScreenBorrows) {
    const struct {
        bool lends;
        int bits;
        bool borrowed;
    } cases[] = {{true, 24, true}, {true, 8, false}, {true, 4, false}, {false, 24, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lends ? "lends" : "lends nothing") << ", " << c.bits << " bits");
        LendingDisplay display(c.lends);
        session::ScreenBridge bridge(display, Depth(c.bits));
        ASSERT_NE(display.attached.pixels, nullptr);
        EXPECT_EQ(display.attached.pixels == display.memory.data(), c.borrowed);
        EXPECT_EQ(display.attached.colors != nullptr, c.bits != 24) << "a palette screen comes with its colours";
        EXPECT_EQ(display.attached.width, kW);
        EXPECT_EQ(display.attached.height, kH);
    }
    gdi::AttachScreen(nullptr);  // and back to true colour
}

// What GDI says of each output reaches the sink as the kind the display paces by: a strip of a
// bitmap and a pen's line owe display time, anything else appears at once.
TEST(ScreenBridge, TheSinkIsToldEachChangeWithItsKind) {
    LendingDisplay display(false);
    session::ScreenBridge bridge(display, Depth(24));
    HDC screen = gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ kept = SelectObject(memory, reinterpret_cast<HGDIOBJ>(picture));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(screen, reinterpret_cast<HGDIOBJ>(pen));
    const struct {
        const char* what;
        std::function<void()> draw;
        display::Change how;
        display::Rect r;
    } cases[] = {
        {"a column", [&] { BitBlt(screen, 5, 1, 1, 8, memory, 3, 0, SRCCOPY); }, display::Change::Strip, {5, 1, 6, 9}},
        {"a row", [&] { BitBlt(screen, 1, 9, 8, 1, memory, 0, 2, SRCCOPY); }, display::Change::Strip, {1, 9, 9, 10}},
        {"a line", [&] { MoveTo(screen, 20, 0); LineTo(screen, 20, kH); }, display::Change::Line, {20, 0, 21, kH}},
        {"a whole bitmap", [&] { BitBlt(screen, 10, 10, 8, 8, memory, 0, 0, SRCCOPY); }, display::Change::Drawn, {10, 10, 18, 18}},
        {"a fill", [&] { Fill(2, 2, 30, 20, RGB(0, 128, 0)); }, display::Change::Drawn, {2, 2, 30, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display.changes.clear();
        c.draw();
        ASSERT_EQ(display.changes.size(), 1u);
        EXPECT_EQ(display.changes[0].how, c.how);
        const display::Rect& r = display.changes[0].r;
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{c.r.left, c.r.top, c.r.right, c.r.bottom}));
    }
    SelectObject(screen, oldPen);
    DeleteObject(reinterpret_cast<HGDIOBJ>(pen));
    SelectObject(memory, kept);
    DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
    DeleteDC(memory);
    gdi::DestroyScreenDC(screen);
}

}  // namespace
}  // namespace win16::test
