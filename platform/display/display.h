// A display: where the screen's pixels go and where input comes from. USER reads raw events
// from it and turns them into messages; GDI draws into its surface. Two implementations:
// headless (memory, driven by a script or a test) and sdl (a real window).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gdi/surface.h"

namespace win16::display {

// Close: the desktop asks the screen's window to close (a window manager's close button or
// Alt+F4, another client's WM_DELETE_WINDOW). USER hands it to the program as a click on the
// close box would come, and the program decides.
enum class EventKind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Close };

struct Event {
    EventKind kind = EventKind::MouseMove;
    int x = 0, y = 0;     // screen pixels, for mouse events
    int button = 0;       // 0 left, 1 right, 2 middle
    uint16_t vk = 0;      // virtual key, for key events
    // For KeyDown, the Windows ANSI character the key types (0 for none). USER puts it in bits
    // 16-23 of the key message's lParam, where TranslateMessage finds it to make the
    // WM_CHAR/WM_SYSCHAR for the window that got the key: a key and its character travel
    // together, never apart.
    uint8_t ch = 0;
    bool alt = false;     // Alt held (key events become WM_SYSKEYDOWN/UP)
    uint32_t time = 0;    // platform clock when it happened
};

// What a display may ask of the layers above it (the window dump of the headless driver). The
// platform's composition root is the host; a display never reaches above it otherwise.
class Host {
public:
    virtual ~Host() = default;
    virtual std::string DumpWindows() = 0;
};

// How a run ends: the process's exit code and, when there is something to say, one line for
// stderr.
struct RunEnd {
    int exitCode = 0;
    std::string message;
};

class Display {
public:
    virtual ~Display() = default;

    // The layers above, for what the display must ask of them; null when they go.
    virtual void SetHost(Host* /*host*/) {}

    virtual gdi::Surface& Screen() = 0;

    // Blocks until an event is waiting or the platform clock reaches `deadline` (ms), whichever
    // comes first; no deadline means wait for input alone. Returns false when the run must stop
    // (the window was closed, the script is used up): the caller then ends the program.
    virtual bool Wait(std::optional<uint32_t> deadline) = 0;

    // Takes the next waiting event without blocking.
    virtual bool NextEvent(Event& event) = 0;

    // Where the pointer is as the platform starts, in screen pixels; false when the display
    // cannot say (USER then starts the cursor at the centre of the screen).
    virtual bool PointerPosition(int& /*x*/, int& /*y*/) { return false; }

    // The program moved or hid the cursor.
    virtual void CursorMoved(int /*x*/, int /*y*/) {}
    virtual void CursorShown(bool /*shown*/) {}

    // Something was drawn on the screen surface within this rectangle.
    virtual void ScreenChanged(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}

    // The program ended with this exit code; the display says how the run ends. A display that
    // stopped the run (Wait returned false) gives its own code and reason; a scripted one
    // reports the steps it did not run.
    virtual RunEnd ProgramEnded(int exitCode) { return {exitCode, {}}; }
};

}  // namespace win16::display
