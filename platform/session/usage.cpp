#include "session/usage.h"

#include "session/program_forms.h"

namespace win16::session {

namespace {

// Where control.ini and the pictures are looked for when nothing else is said: the one place the
// usage text names it.
constexpr char kSettingsLocation[] = "$WIN16_WINDIR, else $XDG_CONFIG_HOME/orvanel (~/.config/orvanel)";

}  // namespace

std::string UsageText() {
    std::string text = "Usage: orvanel [/s | /c] [--window-id ID | --root] [--delay S] [--pictures DIR [--recursive] [--in-turn]]\n"
                       "       orvanel --add-to-xscreensaver\n"
                       "A slideshow screen saver for Windows 3.1, on Orvanel's own Windows 3.1 platform.\n\n"
                       "The program's own forms:\n";
    text += ProgramFormsUsage();
    text += "\nPlatform options (taken off the command line wherever they stand):\n"
            "  --window-id ID    draw into the X window ID (0x... or decimal); also -window-id\n"
            "  --root            draw into the root window, or xscreensaver's window; also -root\n"
            "  --delay S         the saver's delay between pictures for this run (10 to 60 seconds)\n"
            "  --pictures DIR    the saver shows up to 15 photos of DIR, a new set at each start,\n"
            "                    converted into $XDG_CACHE_HOME/orvanel (control.ini's list is kept)\n"
            "  --recursive       with --pictures: its subfolders too\n"
            "  --in-turn         with --pictures: the next photos in name order, not a random pick\n"
            "  --add-to-xscreensaver  add Orvanel to the list in ~/.xscreensaver and exit\n"
            "  --help            show this text and exit\n"
            "  --version         show the version and exit\n"
            "\nPlatform settings (environment):\n"
            "  WIN16_WINDIR      the Windows directory: control.ini and the pictures\n"
            "  WIN16_SYSDIR      the system directory (default: $WIN16_WINDIR/system)\n"
            "  WIN16_DISPLAY     wayland (native), sdl (a real window) or headless\n"
            "  WIN16_SCREEN      the screen size, WxH; WxHx8 or WxHx4 a 256- or 16-colour screen\n"
            "  WIN16_SCRIPT      a headless run's script of input steps\n"
            "  WIN16_PACE        0 turns off the pacing of window drawing\n"
            "  WIN16_WINDOW      an X window id to draw into (also XSCREENSAVER_WINDOW)\n"
            "  WIN16_BLTLOG      a file that logs every copy to the screen\n"
            "  WIN16_MEMORY      the global memory limit in bytes\n"
            "\nSettings live in control.ini in ";
    text += kSettingsLocation;
    text += ".\nThe saver exits with 0, the configuration dialog with 1.\n";
    return text;
}

std::string VersionText() { return std::string("orvanel ") + ORVANEL_VERSION + "\n"; }

}  // namespace win16::session
