// SDL's key events as display events: a key-down takes the text that follows it in SDL's queue,
// so a key and its character are one event; control keys and Alt's mnemonics get their
// character from the keyboard model; text no key-down took arrives as VK_PACKET presses.
#include <gtest/gtest.h>

#ifdef WIN16_HAVE_SDL
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "display/keyboard.h"
#include "display/letterbox.h"
#include "display/sdl_input.h"

namespace win16::display {
namespace {

class SdlKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // The key-down as SDL hands it over, with the text SDL queued behind it (if any).
    std::deque<Event> Press(SDL_Keycode key, Uint16 mod, const char* text) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (text) PushText(text);
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = key;
        down.key.keysym.mod = mod;
        std::deque<Event> out;
        EXPECT_TRUE(input_.Take(down, out));
        return out;
    }
    static void PushText(const char* text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strncpy(t.text.text, text, sizeof t.text.text - 1);
        SDL_PushEvent(&t);
    }
    static int Queued() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }

    SdlInput input_{nullptr, 640, 480};
};

TEST_F(SdlKeys, AKeyDownCarriesTheTextTypedWithIt) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
        const char* text;  // what SDL queued behind the key-down
        uint16_t vk;
        uint8_t ch;
        bool alt;
    };
    const Case cases[] = {
        {"a letter", SDLK_a, KMOD_NONE, "a", 'A', 'a', false},
        {"a capital", SDLK_q, KMOD_LSHIFT, "Q", 'Q', 'Q', false},
        {"what the layout typed, not the US character", SDLK_2, KMOD_LSHIFT, "\xC3\xA9", '2', 0xE9, false},
        {"Space", SDLK_SPACE, KMOD_NONE, " ", VK_SPACE, ' ', false},
        {"Return, which SDL types nothing for", SDLK_RETURN, KMOD_NONE, nullptr, VK_RETURN, '\r', false},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, nullptr, VK_ESCAPE, 0x1B, false},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, VK_BACK, 8, false},
        {"F1", SDLK_F1, KMOD_NONE, nullptr, VK_F1, 0, false},
        {"Alt with a letter: the mnemonic", SDLK_h, KMOD_LALT, "h", 'H', 'h', true},
        {"Alt with F4", SDLK_F4, KMOD_LALT, nullptr, VK_F4, 0, true},
        {"Ctrl with a letter types nothing", SDLK_c, KMOD_LCTRL, nullptr, 'C', 0, false},
        {"punctuation", SDLK_SLASH, KMOD_LSHIFT, "?", kVkOem2, '?', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::deque<Event> out = Press(c.key, c.mod, c.text);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, EventKind::KeyDown);
        EXPECT_EQ(out[0].vk, c.vk);
        EXPECT_EQ(out[0].ch, c.ch);
        EXPECT_EQ(out[0].alt, c.alt);
        EXPECT_EQ(Queued(), 0) << "the text was taken with its key";
    }
}

TEST_F(SdlKeys, OnlyTheTextRightBehindTheKeyIsItsOwn) {
    // F1 types nothing; the text queued after another event belongs to a later key.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_F1;
    SDL_PushEvent(&up);
    PushText("b");
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_F1;
    std::deque<Event> out;
    input_.Take(down, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].ch, 0);
    EXPECT_EQ(Queued(), 2) << "the key-up and the text stay queued";
}

// Keys of other layouts, as SDL reports them on X11 (a key's text queued right behind it): each
// press is one key-down with a code and the layout's character in the Windows character set.
TEST_F(SdlKeys, LayoutsTypeTheirOwnCharactersOnce) {
    struct Key {
        SDL_Keycode sym;
        SDL_Scancode code;
        Uint16 mod;
        const char* text;  // null: SDL queued none
    };
    struct Down {
        uint16_t vk;
        uint8_t ch;
        bool alt;
        bool dead;
    };
    struct Case {
        const char* what;
        std::vector<Key> presses;
        std::vector<Down> downs;  // the key-downs that come of them, in order
    };
    const uint16_t kVkUnnamed = 0xFF;
    const Case cases[] = {
        {"de: AltGr+Q types @, not a menu chord",
         {{SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, nullptr}, {SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "@"}},
         {{'Q', '@', false, false}}},
        {"de: AltGr+E types the euro sign",
         {{SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, nullptr}, {SDLK_e, SDL_SCANCODE_E, KMOD_RALT, "\xE2\x82\xAC"}},
         {{'E', 0x80, false, false}}},
        {"us: right Alt is Alt, its letter a mnemonic",
         {{SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, nullptr}, {SDLK_h, SDL_SCANCODE_H, KMOD_RALT, "h"}},
         {{VK_MENU, 0, false, false}, {'H', 'h', true, false}}},
        {"de: o umlaut, a key with no code of its own, takes the code of its place",
         {{0xF6, SDL_SCANCODE_SEMICOLON, KMOD_NONE, "\xC3\xB6"}},
         {{kVkOem1, 0xF6, false, false}}},
        {"de: sharp s", {{0xDF, SDL_SCANCODE_MINUS, KMOD_NONE, "\xC3\x9F"}}, {{kVkOemMinus, 0xDF, false, false}}},
        {"fr: a dead key SDL names by nothing, then the letter it completes",
         {{SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN), SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, nullptr},
          {SDLK_e, SDL_SCANCODE_E, KMOD_NONE, "\xC3\xAA"}},
         {{kVkOem4, 0, false, true}, {'E', 0xEA, false, false}}},
        {"de: a dead key under AltGr",
         {{SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, nullptr}, {0xE4, SDL_SCANCODE_APOSTROPHE, KMOD_RALT, nullptr}},
         {{kVkOem7, 0, false, true}}},
        {"a character the Windows character set lacks types nothing, not a stand-in",
         {{0x142, SDL_SCANCODE_L, KMOD_NONE, "\xC5\x82"}},
         {{'L', 0, false, false}}},
        {"Super chords type nothing", {{SDLK_e, SDL_SCANCODE_E, KMOD_LGUI, "e"}}, {{'E', 0, false, false}}},
        {"Super, Menu, Print, Num Lock, Pause and a media key each come as a press",
         {{SDLK_LGUI, SDL_SCANCODE_LGUI, KMOD_NONE, nullptr},
          {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, KMOD_NONE, nullptr},
          {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, nullptr},
          {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, nullptr},
          {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_NONE, nullptr},
          {SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, KMOD_NONE, nullptr},
          {SDLK_AC_BOOKMARKS, SDL_SCANCODE_AC_BOOKMARKS, KMOD_NONE, nullptr}},
         {{0x5B, 0, false, false},
          {0x5D, 0, false, false},
          {0x2C, 0, false, false},
          {0x90, 0, false, false},
          {0x13, 0, false, false},
          {0xAD, 0, false, false},
          {kVkUnnamed, 0, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlInput input(nullptr, 640, 480);
        std::deque<Event> out;
        for (const Key& k : c.presses) {
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            if (k.text) PushText(k.text);
            SDL_Event down{};
            down.type = SDL_KEYDOWN;
            down.key.keysym.sym = k.sym;
            down.key.keysym.scancode = k.code;
            down.key.keysym.mod = k.mod;
            ASSERT_TRUE(input.Take(down, out));
            EXPECT_EQ(Queued(), 0) << "the text was taken with its key";
        }
        std::vector<Event> downs;
        for (const Event& e : out)
            if (e.kind == EventKind::KeyDown) downs.push_back(e);
        ASSERT_EQ(downs.size(), c.downs.size());
        for (size_t i = 0; i < downs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(downs[i].vk, c.downs[i].vk);
            EXPECT_EQ(downs[i].ch, c.downs[i].ch);
            EXPECT_EQ(downs[i].alt, c.downs[i].alt);
            EXPECT_EQ(downs[i].dead, c.downs[i].dead);
        }
    }
}

// AltGr alone, pressed and let go, is a key press too; the wheel and the side buttons are
// presses of the middle button.
TEST_F(SdlKeys, EveryPressIsOne) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::deque<Event> out;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RALT;
    e.key.keysym.mod = KMOD_RALT;
    input_.Take(e, out);
    e.type = SDL_KEYUP;
    e.key.keysym.mod = KMOD_NONE;
    input_.Take(e, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, EventKind::KeyDown);
    EXPECT_EQ(out[0].vk, VK_MENU);
    EXPECT_EQ(out[1].kind, EventKind::KeyUp);

    for (Uint8 button : {Uint8(SDL_BUTTON_X1), Uint8(SDL_BUTTON_X2)}) {
        out.clear();
        SDL_Event b{};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.button = button;
        input_.Take(b, out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().kind, EventKind::ButtonDown);
        EXPECT_EQ(out.back().button, 2);
    }
    out.clear();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    input_.Take(wheel, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, EventKind::ButtonDown);
    EXPECT_EQ(out[0].button, 2);
    EXPECT_EQ(out[1].kind, EventKind::ButtonUp);
}

TEST_F(SdlKeys, TextNoKeyTookArrivesAsPacketPresses) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xC3\xA9\xE2\x82\xAC");  // "é€" from an input method
    std::deque<Event> out;
    ASSERT_TRUE(input_.Take(text, out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, EventKind::KeyDown);
    EXPECT_EQ(out[0].vk, kVkPacket);
    EXPECT_EQ(out[0].ch, 0xE9);
    EXPECT_EQ(out[1].kind, EventKind::KeyUp);
    EXPECT_EQ(out[2].ch, 0x80);  // the euro sign in Windows ANSI
    EXPECT_EQ(out[3].kind, EventKind::KeyUp);
}

// The pointer as travel: its place read through the window's size (here from a probe standing
// for the desktop), measured from one reading to the next in screen pixels. Run on SDL's dummy
// driver, which has no desktop coordinates (as Wayland).
class SdlPointer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no dummy video: " << SDL_GetError();
    }
    void TearDown() override {
        input_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void Open(int windowWidth, int windowHeight) {
        window_ = SDL_CreateWindow("pointer", 0, 0, windowWidth, windowHeight, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window_) << SDL_GetError();
        input_ = std::make_unique<SdlInput>(window_, 640, 480);
        input_->SetProbe([this](SDL_Window*, int& x, int& y) {
            x = wx_;
            y = wy_;
            return true;
        });
    }
    // The pointer is at window point (x, y) and SDL says it moved: what is reported.
    std::deque<Event> MoveTo(int x, int y) {
        wx_ = x;
        wy_ = y;
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        std::deque<Event> out;
        EXPECT_TRUE(input_->Take(motion, out));
        input_->Flush(out);
        return out;
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlInput> input_;
    int wx_ = 0, wy_ = 0;
};

TEST_F(SdlPointer, TravelIsMeasuredInScreenPixelsFromTheLastReading) {
    enum class Do { Move, Warp, Rebase, Enter };
    struct Step {
        Do what;
        int x, y;          // window point (Move, Rebase, Enter), screen pixel (Warp)
        int dx = 0, dy = 0;
        bool travel = false;  // a move is reported, of (dx, dy)
    };
    struct Case {
        const char* what;
        int windowWidth, windowHeight;
        int startX, startY;  // where the pointer is as USER starts
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a window twice the screen's size: two window points a pixel", 1280, 960, 400, 300,
         {{Do::Move, 401, 301}, {Do::Move, 402, 301, 1, 0, true}, {Do::Move, 300, 501, -51, 100, true}}},
        {"a window of the screen's shape in bars: the bars read as the nearest edge", 1280, 480, 640, 240,
         {{Do::Move, 100, 240, -320, 0, true}, {Do::Move, 50, 240}, {Do::Move, 330, 240, 10, 0, true}}},
        {"a warp reads back as its own pixel where two pixels share a window point", 320, 240, 160, 120,
         // (51, 26): the window point the warp to (101, 51) goes to, which shows pixel (102, 52)
         {{Do::Warp, 101, 51}, {Do::Move, 51, 26}, {Do::Move, 52, 26, 3, 1, true}}},
        {"the pointer's place changed without travel (a window resized under it)", 640, 480, 10, 10,
         {{Do::Rebase, 600, 100}, {Do::Move, 600, 100}, {Do::Move, 602, 103, 2, 3, true}}},
        {"an enter where the driver has no desktop coordinates is no travel", 640, 480, 10, 10,
         {{Do::Enter, 300, 300}, {Do::Move, 304, 300, 4, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.windowWidth, c.windowHeight);
        if (HasFatalFailure()) return;
        wx_ = c.startX;
        wy_ = c.startY;
        int x = -1, y = -1;
        ASSERT_TRUE(input_->Pointer(x, y));
        const Letterbox box = Letterbox::Fit({640, 480}, c.windowWidth, c.windowHeight);
        EXPECT_EQ(x, box.ScreenX(c.startX));
        EXPECT_EQ(y, box.ScreenY(c.startY));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            std::deque<Event> out;
            switch (step.what) {
            case Do::Move: out = MoveTo(step.x, step.y); break;
            case Do::Warp: input_->Warp(step.x, step.y); break;
            case Do::Rebase:
                wx_ = step.x;
                wy_ = step.y;
                input_->Rebase();
                input_->Flush(out);
                break;
            case Do::Enter:
                input_->Entered();
                out = MoveTo(step.x, step.y);
                break;
            }
            ASSERT_EQ(out.size(), step.travel ? 1u : 0u);
            if (!step.travel) continue;
            EXPECT_EQ(out[0].kind, EventKind::MouseMove);
            EXPECT_TRUE(out[0].relative);
            EXPECT_EQ(out[0].x, step.dx);
            EXPECT_EQ(out[0].y, step.dy);
        }
        input_.reset();
        SDL_DestroyWindow(std::exchange(window_, nullptr));
    }
}

// An enter before USER starts (a compositor's, while the pointer rests) says nothing of where
// the cursor is: USER starts it at the centre, and travel is measured from the enter's place.
TEST_F(SdlPointer, AnEnterBeforeTheStartPlacesNoCursor) {
    Open(640, 480);
    if (HasFatalFailure()) return;
    wx_ = 20;
    wy_ = 30;
    input_->Entered();
    int x = -1, y = -1;
    EXPECT_FALSE(input_->Pointer(x, y));
    std::deque<Event> out = MoveTo(25, 30);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 5);
    EXPECT_EQ(out[0].y, 0);
}

}  // namespace
}  // namespace win16::display

#else
TEST(SdlKeys, NeedsSdl) { GTEST_SKIP() << "built without SDL2"; }
#endif
