// The script language of the headless driver: what parses, what is refused (with its line), and
// the key events that keys and typed text turn into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/keyboard.h"
#include "display/script.h"
#include "win16.h"

namespace win16::test {

using namespace win16::display;
namespace {

using Lines = std::vector<std::string>;

// Fixes the screen at 640x480, which is why 640 and 480 are the first positions refused in the
// cases below.
std::optional<ScriptError> Parse(const Lines& lines, Script& script) { return ParseScript(lines, 640, 480, script); }

struct BadScript {
    Lines lines;
    int line;              // the line the error names
    const char* fragment;  // part of the message after "script line N: "
};

TEST(ScriptParse, RefusesALineThatDoesNotParseAndNamesIt) {
    // In each case the faulty line is the last one. Some sit just past a limit: 99999999999 is
    // more than 32 bits can hold, and column 640 is one beyond the last, 639. The bytes E4 B8 AD
    // are valid UTF-8, 0x4000 + 0xE00 + 0x2D = U+4E2D, so that line is refused for its character
    // and not for its encoding.
    const BadScript cases[] = {
        {{"wait 100", "clik 10 10"}, 2, "unknown step 'clik'"},
        {{"# comment", "", "wait"}, 3, "wait needs a number"},
        {{"wait -5"}, 1, "wait needs a number"},
        {{"wait 10ms"}, 1, "wait needs a number"},
        {{"wait 99999999999"}, 1, "wait needs a number"},
        {{"mouse 10"}, 1, "mouse needs a position"},
        {{"mouse 640 10"}, 1, "outside the 640x480 screen"},
        {{"mouse 10 480"}, 1, "outside the 640x480 screen"},
        {{"mouse 1 2 3"}, 1, "too many words"},
        {{"click 1 2 sideways"}, 1, "unknown mouse button 'sideways'"},
        {{"key"}, 1, "key needs a key name"},
        {{"key RETRUN"}, 1, "unknown key 'RETRUN'"},
        {{"key F13"}, 1, "unknown key"},
        {{"key ALT+"}, 1, "unknown key"},
        {{"key ALT+ALT+H"}, 1, "unknown key"},
        {{"key H+ALT"}, 1, "unknown key"},
        {{"key RETURN ESCAPE"}, 1, "too many words"},
        {{"type"}, 1, "type needs text"},
        {{"type "}, 1, "type needs text"},
        {{"type caf\xC3"}, 1, "not UTF-8"},
        {{"type \xE2\x82"}, 1, "not UTF-8"},
        {{"type \xC0\xA0"}, 1, "not UTF-8"},  // an overlong form of a blank
        {{"type \xE4\xB8\xAD"}, 1, "U+4E2D is not in the Windows character set"},
        {{"type a\x01"}, 1, "control character"},
        {{"shot"}, 1, "shot needs a file name"},
        {{"shot screen.bmp"}, 1, "must end in .png"},
        {{"dump   "}, 1, "dump needs a file name"},
        {{"end now"}, 1, "end takes nothing"},
    };
    for (const BadScript& c : cases) {
        Script script;
        std::optional<ScriptError> error = Parse(c.lines, script);
        std::string shown = c.lines.back();
        // The checks after this one read through the optional, so a script that was wrongly
        // accepted has to end the test here.
        ASSERT_TRUE(error.has_value()) << shown;
        EXPECT_EQ(error->line, c.line) << shown;
        std::string prefix = "script line " + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix. The fragment below may stand anywhere in the message, which leaves the remaining
        // wording free to change.
        EXPECT_EQ(error->message.rfind(prefix, 0), 0u) << error->message;
        EXPECT_NE(error->message.find(c.fragment), std::string::npos) << shown << " gave: " << error->message;
    }
}

TEST(ScriptParse, ReadsEveryStepAndStopsAtEnd) {
    Script script;
    Lines lines = {
        "# a comment and a blank line are skipped",
        "",
        "  WAIT 1500\r",  // step names in any case, DOS line ends
        "mouse 639 479",
        "click 5 6 right",
        "key alt+f4",
        "type  two  blanks ",
        "shot out/first shot.png",
        "dump windows.txt",
        "end",
        "this line is never read",
    };
    ASSERT_FALSE(Parse(lines, script).has_value());
    // Comments, blank lines and end produce no step. What remains is wait, mouse, click, key,
    // type, shot and dump.
    ASSERT_EQ(script.steps.size(), 7u);
    EXPECT_EQ(script.endLine, 10);

    EXPECT_EQ(script.steps[0].kind, StepKind::Wait);
    EXPECT_EQ(script.steps[0].ms, 1500u);
    EXPECT_EQ(script.steps[0].line, 3);

    // 639,479 is the last position inside a 640x480 screen, the counterpart of the refused 640 and
    // 480.
    const Step& mouse = script.steps[1];
    ASSERT_EQ(mouse.events.size(), 1u);
    EXPECT_EQ(mouse.events[0].kind, EventKind::MouseMove);
    EXPECT_EQ(mouse.events[0].x, 639);
    EXPECT_EQ(mouse.events[0].y, 479);

    const Step& click = script.steps[2];
    ASSERT_EQ(click.events.size(), 3u);
    EXPECT_EQ(click.events[0].kind, EventKind::MouseMove);
    EXPECT_EQ(click.events[1].kind, EventKind::ButtonDown);
    EXPECT_EQ(click.events[2].kind, EventKind::ButtonUp);
    // The move and the press carry the position. The release does not, so the loop stops before
    // it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(click.events[i].x, 5);
        EXPECT_EQ(click.events[i].y, 6);
    }
    EXPECT_EQ(click.events[2].x, kWhereTheCursorIs);  // released where the cursor then is
    EXPECT_EQ(click.events[1].button, 1);
    EXPECT_EQ(click.events[2].button, 1);

    EXPECT_EQ(script.steps[3].events.size(), 4u);  // Alt down, F4 down, F4 up, Alt up

    // The text is the rest of the line after one blank: a second blank and a trailing one are
    // typed.
    const Step& type = script.steps[4];
    // Only key-downs with a character add to the text: key-ups carry 0, so no letter is counted
    // twice.
    std::string typed;
    for (const Event& e : type.events)
        if (e.kind == EventKind::KeyDown && e.ch) typed += static_cast<char>(e.ch);
    EXPECT_EQ(typed, " two  blanks ");

    EXPECT_EQ(script.steps[5].kind, StepKind::Shot);
    // The file name is the rest of the line, so a blank inside it is kept and needs no quotes.
    EXPECT_EQ(script.steps[5].file, "out/first shot.png");
    EXPECT_EQ(script.steps[6].kind, StepKind::Dump);
    EXPECT_EQ(script.steps[6].file, "windows.txt");
}

TEST(ScriptParse, ClickDefaultsToTheLeftButton) {
    Script script;
    ASSERT_FALSE(Parse({"click 1 1", "click 1 1 LEFT", "click 1 1 middle"}, script).has_value());
    // Event 1 is the press, after the move. The buttons are numbered 0 for left, 1 for right and 2
    // for middle, and the name is accepted in either case.
    EXPECT_EQ(script.steps[0].events[1].button, 0);
    EXPECT_EQ(script.steps[1].events[1].button, 0);
    EXPECT_EQ(script.steps[2].events[1].button, 2);
}

// The limits come from the size passed in and not from a fixed screen: 1023,767 fits 1024x768,
// while 320,200 is just outside 320x200 and the message quotes that size.
TEST(ScriptParse, PositionsAreCheckedAgainstTheScreenSize) {
    Script script;
    EXPECT_FALSE(ParseScript({"mouse 1023 767"}, 1024, 768, script).has_value());
    std::optional<ScriptError> error = ParseScript({"mouse 320 200"}, 320, 200, script);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("320x200"), std::string::npos) << error->message;
}

// ---- Keys ----

struct Expected {
    EventKind kind;
    uint16_t vk;
    // The Windows ANSI character the press produces, or 0 when it produces none. Releases carry 0
    // in all the tables here.
    uint8_t ch;
    // Whether Alt is held at this event, which decides between the system and the ordinary key
    // messages.
    bool alt;
};

// Compares kind, key, character and Alt flag as text, one event per line, so a failure shows both
// sequences in full. Time and position are not compared.
void ExpectEvents(const std::vector<Event>& got, const std::vector<Expected>& want, const std::string& what) {
    auto show = [](EventKind k, uint16_t vk, uint8_t ch, bool alt) {
        // Any other kind prints as a question mark, so a stray mouse event makes the comparison
        // fail and does not pass as a key.
        const char* kind = k == EventKind::KeyDown ? "down" : k == EventKind::KeyUp ? "up" : "?";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s vk=0x%02X ch=0x%02X%s", kind, vk, ch, alt ? " alt" : "");
        return std::string(buf);
    };
    std::string gotText, wantText;
    for (const Event& e : got) gotText += show(e.kind, e.vk, e.ch, e.alt) + "\n";
    for (const Expected& e : want) wantText += show(e.kind, e.vk, e.ch, e.alt) + "\n";
    EXPECT_EQ(gotText, wantText) << what;
}

constexpr auto D = EventKind::KeyDown;
constexpr auto U = EventKind::KeyUp;

TEST(ScriptKeys, ChordsPressModifiersAroundTheKey) {
    struct Case {
        const char* name;
        std::vector<Expected> events;
    };
    // Modifiers go down in the order named and come up in reverse, so the key itself is always
    // innermost. The character depends on the chord: Escape gives 0x1B alone but 0 under Ctrl, and
    // Return gives 0 under Alt while a letter keeps its character. Alt pressed alone is released
    // with the flag still set, unlike Alt released after another key.
    const Case cases[] = {
        {"RETURN", {{D, VK_RETURN, '\r', false}, {U, VK_RETURN, 0, false}}},
        {"escape", {{D, VK_ESCAPE, 0x1B, false}, {U, VK_ESCAPE, 0, false}}},
        {"BACK", {{D, VK_BACK, 8, false}, {U, VK_BACK, 0, false}}},
        {"TAB", {{D, VK_TAB, '\t', false}, {U, VK_TAB, 0, false}}},
        {"SPACE", {{D, VK_SPACE, ' ', false}, {U, VK_SPACE, 0, false}}},
        {"DELETE", {{D, VK_DELETE, 0, false}, {U, VK_DELETE, 0, false}}},
        {"F1", {{D, VK_F1, 0, false}, {U, VK_F1, 0, false}}},
        {"F12", {{D, VK_F12, 0, false}, {U, VK_F12, 0, false}}},
        {"LEFT", {{D, VK_LEFT, 0, false}, {U, VK_LEFT, 0, false}}},
        {"h", {{D, 'H', 'h', false}, {U, 'H', 0, false}}},
        {"7", {{D, '7', '7', false}, {U, '7', 0, false}}},
        {"SHIFT+H", {{D, VK_SHIFT, 0, false}, {D, 'H', 'H', false}, {U, 'H', 0, false}, {U, VK_SHIFT, 0, false}}},
        {"SHIFT+1", {{D, VK_SHIFT, 0, false}, {D, '1', '!', false}, {U, '1', 0, false}, {U, VK_SHIFT, 0, false}}},
        {"SHIFT+TAB", {{D, VK_SHIFT, 0, false}, {D, VK_TAB, '\t', false}, {U, VK_TAB, 0, false}, {U, VK_SHIFT, 0, false}}},
        // Alt: every key of the chord is a system key while Alt is held; the character of a
        // letter still comes (WM_SYSCHAR, for mnemonics); Alt's own release is an ordinary key-up.
        {"ALT+H", {{D, VK_MENU, 0, true}, {D, 'H', 'h', true}, {U, 'H', 0, true}, {U, VK_MENU, 0, false}}},
        {"ALT+F4", {{D, VK_MENU, 0, true}, {D, VK_F4, 0, true}, {U, VK_F4, 0, true}, {U, VK_MENU, 0, false}}},
        {"ALT+RETURN", {{D, VK_MENU, 0, true}, {D, VK_RETURN, 0, true}, {U, VK_RETURN, 0, true}, {U, VK_MENU, 0, false}}},
        {"ALT", {{D, VK_MENU, 0, true}, {U, VK_MENU, 0, true}}},
        {"CTRL+ESCAPE",
         {{D, VK_CONTROL, 0, false}, {D, VK_ESCAPE, 0, false}, {U, VK_ESCAPE, 0, false}, {U, VK_CONTROL, 0, false}}},
        {"CTRL+ALT+DELETE",
         {{D, VK_CONTROL, 0, false},
          {D, VK_MENU, 0, true},
          {D, VK_DELETE, 0, true},
          {U, VK_DELETE, 0, true},
          {U, VK_MENU, 0, false},
          {U, VK_CONTROL, 0, false}}},
    };
    // The name is passed as the label too, so a failure says which chord went wrong.
    for (const Case& c : cases) ExpectEvents(KeyPressEvents(c.name), c.events, c.name);
}

TEST(ScriptKeys, TypingPressesTheKeysOfAUsKeyboard) {
    // Shift is pressed and released for each character on its own, so Z followed by ? gives two
    // full Shift pairs and not one held across both.
    ExpectEvents(TypingEvents("aZ?"),
                 {{D, 'A', 'a', false},
                  {U, 'A', 0, false},
                  {D, VK_SHIFT, 0, false},
                  {D, 'Z', 'Z', false},
                  {U, 'Z', 0, false},
                  {U, VK_SHIFT, 0, false},
                  {D, VK_SHIFT, 0, false},
                  {D, 0xBF, '?', false},
                  {U, 0xBF, 0, false},
                  {U, VK_SHIFT, 0, false}},
                 "aZ?");
    // The digit and the dollar sign share the key '4' and differ only in Shift and the character
    // carried. The blank has a key of its own and needs no Shift.
    ExpectEvents(TypingEvents("4$ "),
                 {{D, '4', '4', false},
                  {U, '4', 0, false},
                  {D, VK_SHIFT, 0, false},
                  {D, '4', '$', false},
                  {U, '4', 0, false},
                  {U, VK_SHIFT, 0, false},
                  {D, VK_SPACE, ' ', false},
                  {U, VK_SPACE, 0, false}},
                 "4$ ");
}

// The two strings are paired by index, plain[i] with the symbol on the same key under Shift. The
// loop ends with plain, so a symbol added to one string needs its partner at the same place in the
// other.
TEST(ScriptKeys, PunctuationUsesTheOemKeysWithShiftForTheUpperSymbol) {
    const char* plain = ";=,-./`[\\]'";
    const char* shifted = ":+<_>?~{|}\"";
    for (int i = 0; plain[i]; ++i) {
        std::vector<Event> p = TypingEvents(std::string(1, plain[i]));
        std::vector<Event> s = TypingEvents(std::string(1, shifted[i]));
        // A plain symbol is one press and one release; a shifted one has Shift's press and release
        // around them. The key to compare is therefore event 0 in the first list and event 1 in
        // the second.
        ASSERT_EQ(p.size(), 2u) << plain[i];
        ASSERT_EQ(s.size(), 4u) << shifted[i];
        EXPECT_EQ(p[0].vk, s[1].vk) << plain[i] << " and " << shifted[i] << " share a key";
        // 0xBA is VK_OEM_1, the lowest of the punctuation keys. A smaller code would mean that the
        // symbol was mapped to a letter, digit or control key.
        EXPECT_GE(p[0].vk, 0xBA) << plain[i];
        EXPECT_EQ(p[0].ch, static_cast<uint8_t>(plain[i]));
        EXPECT_EQ(s[0].vk, VK_SHIFT);
        EXPECT_EQ(s[1].ch, static_cast<uint8_t>(shifted[i]));
    }
}

TEST(ScriptKeys, CharactersBeyondAsciiArriveAsKeyPressesCarryingTheirWindowsAnsiCharacter) {
    Script script;
    // "é€" in UTF-8: é is 0xE9 and the euro sign 0x80 in Windows ANSI.
    ASSERT_FALSE(Parse({"type \xC3\xA9\xE2\x82\xAC!"}, script).has_value());
    // The bytes C3 A9 decode to 0xC0 + 0x29 = 0xE9, which is the same in Windows ANSI. E2 82 AC
    // decode to U+20AC, which has to be mapped to 0x80. Both travel on kVkPacket without Shift,
    // while the ! after them goes back to the ordinary key 1 with Shift.
    ExpectEvents(script.steps[0].events,
                 {{D, kVkPacket, 0xE9, false},
                  {U, kVkPacket, 0, false},
                  {D, kVkPacket, 0x80, false},
                  {U, kVkPacket, 0, false},
                  {D, VK_SHIFT, 0, false},
                  {D, '1', '!', false},
                  {U, '1', 0, false},
                  {U, VK_SHIFT, 0, false}},
                 "type é€!");
}

TEST(ScriptSteps, AClickReleasesWhereTheCursorIsAndCloseIsADesktopRequest) {
    Script script;
    ASSERT_FALSE(Parse({"click 10 20 right", "close"}, script).has_value());
    const std::vector<Event>& click = script.steps[0].events;
    ASSERT_EQ(click.size(), 3u);
    EXPECT_EQ(click[1].kind, EventKind::ButtonDown);
    EXPECT_EQ(click[1].x, 10);
    EXPECT_EQ(click[1].y, 20);
    EXPECT_EQ(click[1].button, 1);
    EXPECT_EQ(click[2].kind, EventKind::ButtonUp);
    // The marker stands in for a position that is settled only when the release is delivered, so a
    // program that moves the cursor on the press gets the release at the new place.
    EXPECT_EQ(click[2].x, kWhereTheCursorIs);
    EXPECT_EQ(click[2].button, 1);
    ASSERT_EQ(script.steps[1].events.size(), 1u);
    // Close is one event of its own kind and not a key chord such as Alt+F4, so it does not depend
    // on the keyboard state.
    EXPECT_EQ(script.steps[1].events[0].kind, EventKind::Close);
    // Like end, close takes no words after it, and extra ones are refused rather than ignored.
    EXPECT_TRUE(Parse({"close now"}, script).has_value());
}

}  // namespace
}  // namespace win16::test
