// The screen between GDI and a display that lends its own memory for the screen's pixels: GDI
// draws there, the display is told of each change, and when the display takes the memory back the
// screen moves out whole and drawing goes on elsewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "display/display.h"
#include "gdi/gdi_internal.h"
#include "session/screen_link.h"
#include "win16.h"

namespace win16::test {
namespace {

constexpr int kW = 40, kH = 30;

class LendingDisplay : public display::Display {
public:
    explicit LendingDisplay(bool lends) : lends_(lends) {}
    display::Size ScreenSize() const override { return {kW, kH}; }
    uint32_t* LendScreen(std::function<void()> giveBack) override {
        if (!lends_) return nullptr;
        giveBack_ = std::move(giveBack);
        return memory.data();
    }
    void AttachScreen(const display::Framebuffer& screen) override { attached = screen; }
    bool Wait(std::optional<uint32_t>) override { return false; }
    bool NextEvent(display::Event&) override { return false; }
    void ScreenChanged(const display::Rect& r, display::Change) override { changes.push_back(r); }

    void TakeBack() { std::exchange(giveBack_, nullptr)(); }

    // Poisoned, so that a screen that starts from it unwritten shows.
    std::vector<uint32_t> memory = std::vector<uint32_t>(static_cast<size_t>(kW) * kH, 0xDEADBEEFu);
    display::Framebuffer attached;
    std::vector<display::Rect> changes;

private:
    bool lends_;
    std::function<void()> giveBack_;
};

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

TEST(ScreenLink, ALentScreenIsDrawnInTheDisplaysMemoryAndMovesOutWholeWhenTakenBack) {
    LendingDisplay display(true);
    session::ConnectScreen(display);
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

    session::DisconnectScreen(display);
}

TEST(ScreenLink, ALentScreenGoesWhenTheLinkDoes) {
    LendingDisplay display(true);
    session::ConnectScreen(display);
    session::DisconnectScreen(display);
    EXPECT_EQ(gdi::Screen(), nullptr) << "GDI keeps a screen in memory the display is about to free";
    EXPECT_EQ(display.attached.pixels, nullptr);
}

}  // namespace
}  // namespace win16::test
