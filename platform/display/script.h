// The headless driver's script: one step a line, read whole before the program starts so that a
// mistake is reported at once with its line number instead of halfway through a run.
//
//   wait MS                    let MS milliseconds of platform time pass
//   mouse X Y                  move the cursor to screen position (X, Y)
//   click X Y [left|right|middle]
//   key NAME                   press and release a key: RETURN, F1, A, 7, ALT+H, SHIFT+TAB...
//   type TEXT                  the rest of the line after one blank, typed as characters
//   close                      the desktop asks the screen's window to close
//   shot FILE.png              the screen as it is now
//   dump FILE                  the windows as text
//   end                        stop reading: the lines after it are not read
//
// Blank lines and lines starting with '#' are skipped. Step names and key names are not case
// sensitive; file names and typed text are taken as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"

namespace win16::display {

enum class StepKind { Wait, Input, Shot, Dump };

struct Step {
    StepKind kind = StepKind::Input;
    int line = 0;               // 1-based line of the script
    uint32_t ms = 0;            // Wait
    std::vector<Event> events;  // Input: the events in order (time is set when the step runs)
    std::string file;           // Shot, Dump
};

struct Script {
    std::vector<Step> steps;
    int endLine = 0;  // line of the `end` step, 0 when the script has none
};

struct ScriptError {
    int line = 0;
    std::string message;  // "script line N: ..."
};

// The position of a click's release: where the cursor is when the release is read, so that a
// move the program makes on the press (the saver's nudge) shows.
constexpr int kWhereTheCursorIs = -1;

// Parses a whole script for a screen of the given size (mouse positions must lie on it).
// Returns the error of the first line that does not parse.
std::optional<ScriptError> ParseScript(const std::vector<std::string>& lines, int screenWidth, int screenHeight,
                                       Script& out);

// The lines of a script file; false with a reason when the file cannot be read.
bool ReadScriptLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// A key as a script names it ("RETURN", "ALT+H", "SHIFT+TAB"): the events of pressing and
// releasing it, with the modifiers pressed before it and released after it. Empty when the name
// is not a key.
std::vector<Event> KeyPressEvents(std::string_view name);

// The events that type `text` (Windows ANSI) on a US keyboard: a key press per character, with
// SHIFT held around capitals and shifted symbols; characters no key types arrive as presses of
// kVkPacket carrying them.
// Empty when the text holds a control character that no key types.
std::vector<Event> TypingEvents(std::string_view text);

}  // namespace win16::display
