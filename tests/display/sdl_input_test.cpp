// SDL's key events as display events: a key-down takes the text that follows it in SDL's queue,
// so a key and its character are one event; control keys and Alt's mnemonics get their
// character from the keyboard model; text no key-down took arrives as VK_PACKET presses.
#include <gtest/gtest.h>

#ifdef WIN16_HAVE_SDL
#include <SDL.h>

#include <cstring>
#include <deque>

#include "display/keyboard.h"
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

}  // namespace
}  // namespace win16::display

#else
TEST(SdlKeys, NeedsSdl) { GTEST_SKIP() << "built without SDL2"; }
#endif
