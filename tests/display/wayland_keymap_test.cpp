// The Wayland display's keys: a keymap as a compositor sends it (the XKB text of a layout),
// the modifier state the compositor reports, and the display events a key press makes, with the
// character the layout types. Checked for the US layout and for a German one, where the same
// key codes type other characters.
#include <gtest/gtest.h>

#ifdef WIN16_HAVE_WAYLAND
#include <xkbcommon/xkbcommon.h>

#include <deque>
#include <string>

#include "display/keyboard.h"
#include "display/wayland_keymap.h"

namespace win16::display {
namespace {

// evdev key codes.
constexpr uint32_t kKeyA = 30, kKeyZ = 44, kKeyY = 21, kKey1 = 2, kKeyEnter = 28, kKeyEsc = 1, kKeyBackspace = 14,
                   kKeySemicolon = 39, kKeyF5 = 63, kKeyLeftShift = 42, kKeyCapsLock = 58,
                   kKeyDelete = 111, kKeyTab = 15;

// The keymap text a compositor would send for `layout`, and the modifier masks in it.
struct Layout {
    std::string text;
    uint32_t shift = 0, ctrl = 0, alt = 0;
};

// Builds the keymap in-process with libxkbcommon and serialises it, so the tests need no
// compositor. If the layout cannot be compiled, the text stays empty and the masks stay 0; the
// press test checks for empty text before it loads anything. The masks are valid only with this
// text, because they come from its own modifier indices: index 0 becomes mask 1, index 2 becomes
// mask 4.
Layout Compile(const char* layout) {
    Layout out;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{nullptr, "pc105", layout, nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        // The library allocates this string and the caller must free it, so it is copied into the
        // result first.
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        out.text = text;
        free(text);
        out.shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
        out.ctrl = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
        out.alt = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_ALT);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return out;
}

struct PressCase {
    const char* layout;
    uint32_t key;
    bool shift, ctrl, alt;
    uint16_t vk;   // the key-down's virtual key (kVkPacket for text alone)
    // 0 where the key types nothing, as for F5, Delete or Ctrl+A.
    uint8_t ch;    // the character it carries
    bool altFlag;  // the key-down comes as a system key
};

class WaylandKeymapPress : public testing::TestWithParam<PressCase> {};

// Each row runs against a fresh keymap: load, set modifiers, press, lift the modifiers, release.
// The times 7 and 9 are arbitrary, but 7 must come back on the key-down.
TEST_P(WaylandKeymapPress, KeyDownCarriesTheLayoutsCharacter) {
    const PressCase& c = GetParam();
    Layout layout = Compile(c.layout);
    ASSERT_FALSE(layout.text.empty()) << "no " << c.layout << " keymap (xkb-data)";
    WaylandKeymap keymap;
    std::string error;
    ASSERT_TRUE(keymap.Load(layout.text, error)) << error;
    // The arguments are the held, latched and locked modifiers and then the layout group, in the
    // order Wayland reports them. Only held ones are set here, and this must come before the
    // press, which reads the state to choose the character.
    keymap.Modifiers((c.shift ? layout.shift : 0) | (c.ctrl ? layout.ctrl : 0) | (c.alt ? layout.alt : 0), 0, 0, 0);
    std::deque<Event> out;
    keymap.Press(c.key, 7, out);
    ASSERT_FALSE(out.empty());
    // Only the first event is checked, so a press may queue more behind it.
    EXPECT_EQ(out.front().kind, EventKind::KeyDown);
    EXPECT_EQ(out.front().vk, c.vk);
    EXPECT_EQ(out.front().ch, c.ch);
    EXPECT_EQ(out.front().alt, c.altFlag);
    EXPECT_EQ(out.front().time, 7u);
    // The modifiers go up before the key does, so the key-up must name the same virtual key
    // without their help: Shift+1 goes down as '1' carrying '!' and must still come up as '1'.
    keymap.Modifiers(0, 0, 0, 0);
    out.clear();
    keymap.Release(c.key, 9, out);
    // For a key that was text alone, what the release queues is left open.
    if (c.vk != kVkPacket) {
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front().kind, EventKind::KeyUp);
        EXPECT_EQ(out.front().vk, c.vk);
    }
}

// Modifiers change the character, not the virtual key: key 2 with Shift stays '1' but carries '!'.
// The layout can change both: key 44 is 'Z' on the US layout and 'Y' on the German one.
INSTANTIATE_TEST_SUITE_P(
    Keys, WaylandKeymapPress,
    testing::Values(PressCase{"us", kKeyA, false, false, false, 'A', 'a', false},
                    PressCase{"us", kKeyA, true, false, false, 'A', 'A', false},
                    PressCase{"us", kKey1, true, false, false, '1', '!', false},
                    PressCase{"us", kKeySemicolon, false, false, false, kVkOem1, ';', false},
                    PressCase{"us", kKeyEnter, false, false, false, VK_RETURN, '\r', false},
                    PressCase{"us", kKeyEsc, false, false, false, VK_ESCAPE, 0x1B, false},
                    PressCase{"us", kKeyBackspace, false, false, false, VK_BACK, '\b', false},
                    PressCase{"us", kKeyF5, false, false, false, VK_F1 + 4, 0, false},
                    PressCase{"us", kKeyDelete, false, false, false, VK_DELETE, 0, false},  // xkb says DEL
                    PressCase{"us", kKeyTab, false, false, false, VK_TAB, '\t', false},
                    PressCase{"us", kKeyA, false, true, false, 'A', 0, false},   // Ctrl types nothing
                    PressCase{"us", kKeyA, false, false, true, 'A', 'a', true},  // a mnemonic
                    PressCase{"us", kKeyLeftShift, false, false, false, VK_SHIFT, 0, false},
                    // German: Y and Z change places, and the key right of L types ö.
                    PressCase{"de", kKeyZ, false, false, false, 'Y', 'y', false},
                    PressCase{"de", kKeyY, false, false, false, 'Z', 'z', false},
                    PressCase{"de", kKeySemicolon, false, false, false, kVkPacket, 0xF6, false}),
    [](const testing::TestParamInfo<PressCase>& info) {
        const PressCase& c = info.param;
        // Gives names such as us_key30_shift. GoogleTest wants them unique and made of letters,
        // digits and underscores, so two rows with the same layout, key and modifiers would clash.
        return std::string(c.layout) + "_key" + std::to_string(c.key) + (c.shift ? "_shift" : "") + (c.ctrl ? "_ctrl" : "") +
               (c.alt ? "_alt" : "");
    });

TEST(WaylandKeymap, AKeymapSentAgainReplacesTheOldOneAndABadOneKeepsIt) {
    WaylandKeymap keymap;
    std::string error;
    ASSERT_TRUE(keymap.Load(Compile("us").text, error)) << error;
    std::deque<Event> out;
    keymap.Press(kKeyZ, 0, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().ch, 'z');

    EXPECT_FALSE(keymap.Load("xkb_keymap { this is not a keymap", error));
    EXPECT_FALSE(error.empty());
    // Emptied before each press, so that the front event is the new one and not a leftover 'z'.
    out.clear();
    keymap.Press(kKeyZ, 0, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().ch, 'z') << "a keymap that does not compile took the good one's place";

    ASSERT_TRUE(keymap.Load(Compile("de").text, error)) << error;
    out.clear();
    keymap.Press(kKeyZ, 0, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().ch, 'y');
}

TEST(WaylandKeymap, CapsLockFromTheCompositorsLockedModifiers) {
    Layout layout = Compile("us");
    WaylandKeymap keymap;
    std::string error;
    ASSERT_TRUE(keymap.Load(layout.text, error)) << error;
    // Layout carries no Caps Lock mask, so the same text is compiled once more to find its index;
    // the mask then fits the keymap loaded above.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* compiled = xkb_keymap_new_from_string(context, layout.text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    const uint32_t caps = 1u << xkb_keymap_mod_get_index(compiled, XKB_MOD_NAME_CAPS);
    xkb_keymap_unref(compiled);
    xkb_context_unref(context);
    // Caps Lock goes in as locked, with nothing held, so the capital 'A' below can come only from
    // the lock.
    keymap.Modifiers(0, 0, caps, 0);
    std::deque<Event> out;
    keymap.Press(kKeyA, 0, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().ch, 'A');
    out.clear();
    keymap.Press(kKeyCapsLock, 0, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().vk, VK_CAPITAL);
}

// Key events before the first successful Load must be harmless: press and release queue nothing,
// and no key is said to repeat.
TEST(WaylandKeymap, NoKeymapYetMakesNoEvents) {
    WaylandKeymap keymap;
    std::deque<Event> out;
    keymap.Press(kKeyA, 0, out);
    keymap.Release(kKeyA, 0, out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(keymap.Repeats(kKeyA));
}

}  // namespace
}  // namespace win16::display

#else
TEST(WaylandKeymap, NotBuilt) { GTEST_SKIP() << "this build has no Wayland display"; }
#endif
