// The platform's own command-line options, taken off the command line wherever they stand, as X
// toolkits take theirs (xscreensaver puts its own after the program's "/s"); every other argument
// reaches the program unchanged, joined by single blanks as lpszCmdLine.
//
//   --window-id ID, -window-id ID (or =ID)   draw into that X window (hex 0x... or decimal)
//   --root, -root                             draw into the screen's root window (xscreensaver's
//                                             virtual root when it hands one in)
//   --help, --version                         say so and exit, with no display
//   --add-to-xscreensaver                     add the saver to ~/.xscreensaver's list and exit
//   --delay SECONDS                           this run's delay between pictures (10 to 60)
//   --pictures FOLDER, --recursive, --in-turn this run shows photos of that folder (and its
//                                             subfolders), a new set at each start, picked at
//                                             random or in turn
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win16::session {

struct PlatformOptions {
    std::string programLine;           // what the program receives
    std::optional<uint32_t> windowId;  // --window-id
    bool root = false;                 // --root
    bool help = false;
    bool version = false;
    bool addToXscreensaver = false;    // --add-to-xscreensaver
    std::optional<int> delay;          // --delay, seconds
    std::string pictures;              // --pictures: a folder of photos
    bool recursive = false;            // --recursive: its subfolders too
    bool inTurn = false;               // --in-turn: the next photos, not a random pick
};

// `arguments` without the program's name. Returns one line for stderr when an option is missing
// its argument or names no window; the run then ends with 2.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& arguments, PlatformOptions& options);

// An X window id as given on a command line or in WIN16_WINDOW: hex with 0x, or decimal, nonzero
// and within 32 bits.
std::optional<uint32_t> ParseWindowId(const std::string& text);

}  // namespace win16::session
