// A display: where the screen's pixels go and where input comes from. USER reads raw events
// from it and turns them into messages. The core owns the screen's pixels and draws them; it
// tells the display what changed, one rectangle at a time, as SDL's and SerenityOS's cores push
// damage to their backends. Implementations: headless (memory, driven by a script or a test),
// sdl (a real window) and wayland (a Wayland compositor's surfaces, wayland_display.h).
//
// The screen's roles, each an interface below: the display is the screen's sink (told which
// pixels to read and what changed) and may be its lender (memory it shows as it is); whoever
// draws in lent memory is its borrower, asked to give it back; a display that paces output is
// a frame output to its pacer. docs/screen-and-presents.md follows a BitBlt through them to the
// present, and says who presents when.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace win16::display {

struct Size {
    int width = 0;
    int height = 0;
};

// The screen's pixels as a display reads them: 0x00RRGGBB, top row first, `pitch` pixels from
// one row to the next. The core owns and writes them; the display only reads. On a palette
// screen (256 or 16 colours) the pixels are indices and `colors` is the hardware palette, the
// colour each index shows at this moment: a display turns them into colours with ShownRow when
// it presents, and is told that the whole screen changed when the palette does.
// The core may hold output back for a while: a display calls Settle() before it reads or shows
// the pixels.
struct Framebuffer {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    const uint32_t* colors = nullptr;  // 256 entries; null for true colour
    void (*settle)() = nullptr;  // puts what the core holds back into the pixels
    const uint32_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
    void Settle() const {
        if (settle) settle();
    }
};

// `n` pixels of the screen from `src` as the monitor shows them now, 0x00RRGGBB, into `dst`.
inline void ShownRow(const Framebuffer& fb, const uint32_t* src, int n, uint32_t* dst) {
    if (!fb.colors) {
        for (int i = 0; i < n; ++i) dst[i] = src[i];
        return;
    }
    for (int i = 0; i < n; ++i) dst[i] = fb.colors[src[i] & 0xFF];
}

// Screen pixels, right and bottom excluded.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// What made a change, for a display that gives output the display time it had on the hardware
// of the time: a reveal's strips and the wipe's lines took visible time, everything else
// (fills, text, whole bitmaps) appeared at once.
enum class Change : uint8_t {
    Drawn,  // anything but the two below
    Strip,  // a copy one pixel wide or high
    Line,   // a line drawn with a pen
};

// Close: the desktop asks the screen's window to close (a window manager's close button or
// Alt+F4, another client's WM_DELETE_WINDOW). USER hands it to the program as a click on the
// close box would come, and the program decides.
enum class EventKind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Close };

struct Event {
    EventKind kind = EventKind::MouseMove;
    int x = 0, y = 0;     // screen pixels, for mouse events
    // For mouse events, (x, y) is how far the pointer travelled since the last report rather
    // than a place: USER alone keeps where the cursor is, and a button with no travel is pressed
    // there.
    bool relative = false;
    int button = 0;       // 0 left, 1 right, 2 middle
    uint16_t vk = 0;      // virtual key, for key events
    // For KeyDown, the Windows ANSI character the key types (0 for none). USER puts it in bits
    // 16-23 of the key message's lParam, where TranslateMessage finds it to make the
    // WM_CHAR/WM_SYSCHAR for the window that got the key: a key and its character travel
    // together, never apart.
    uint8_t ch = 0;
    bool alt = false;     // Alt held (key events become WM_SYSKEYDOWN/UP)
    // For KeyDown, a dead key: the next key's character completes what it began, and is typed
    // only where the dead key went (a dead key that woke the saver leaves the prompt empty).
    bool dead = false;
    uint32_t time = 0;    // platform clock when it happened
};

// The display as the core's output sees it. The core tells it which pixels are the screen and,
// as it draws, what changed; the display presents from them when it chooses (Wait, or its pacer
// within ScreenChanged) and never writes them.
class ScreenSink {
public:
    virtual ~ScreenSink() = default;

    // The core made the screen (or took it away: pixels null). The pixels stay valid until the
    // next call.
    virtual void AttachScreen(const Framebuffer& screen) = 0;

    // Output changed the screen within `changed` (clipped to the screen), in the order drawn. A
    // display that paces (FrameOutput) may present and sleep here before it returns: that is how
    // a reveal's strips take the time they took on the hardware of the time. One that only reads
    // the pixels when asked (headless) needs no news.
    virtual void ScreenChanged(const Rect& /*changed*/, Change /*how*/) {}
};

// Whoever draws the screen in memory a display lent (the core, through the session). The
// display owns that memory; when it needs it back (its window changed size) it calls
// ReturnScreen, from Wait only, so never in the middle of the core's drawing, and the borrower
// moves the screen into memory of its own and attaches that (AttachScreen) before it returns.
class ScreenBorrower {
public:
    virtual void ReturnScreen() = 0;

protected:
    ~ScreenBorrower() = default;
};

// A display that lends the memory it shows as it is (a window's own pixels) for the screen's
// pixels, so that a present copies nothing.
class ScreenLender {
public:
    virtual ~ScreenLender() = default;

    // ScreenSize() pixels, rows back to back; null when it has none to lend. The borrower makes
    // the screen there and attaches it. The memory stays the borrower's until it attaches other
    // pixels, or is asked to give it back (ScreenBorrower).
    virtual uint32_t* LendScreen(ScreenBorrower& /*borrower*/) { return nullptr; }
};

// What a pacer (pacing.h) drives: the display it paces, which presents frames on the pacer's
// schedule and sleeps between them while output owes display time.
class FrameOutput {
public:
    using Clock = std::chrono::steady_clock;

    virtual Clock::time_point Now() = 0;
    virtual void SleepUntil(Clock::time_point when) = 0;
    // Shows what changed since the last present; nothing when nothing did.
    virtual void PresentFrame() = 0;
    // Reads the desktop's events into the display's queue (read, not dispatched: input waits
    // there, as it did, until USER asks for it).
    virtual void PumpEvents() = 0;

protected:
    ~FrameOutput() = default;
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

class Display : public ScreenSink, public ScreenLender {
public:
    // The layers above, for what the display must ask of them; null when they go.
    virtual void SetHost(Host* /*host*/) {}

    // The screen's size, fixed for the run.
    virtual Size ScreenSize() const = 0;

    // USER's idle wait: presents what changed, then blocks until an event is waiting or the
    // platform clock reaches `deadline` (ms), whichever comes first; no deadline means wait for
    // input alone. Returns false when the run must stop (the window was closed, the script is
    // used up): the caller then ends the program.
    virtual bool Wait(std::optional<uint32_t> deadline) = 0;

    // Takes the next waiting event without blocking.
    virtual bool NextEvent(Event& event) = 0;

    // Where the pointer is as the platform starts, in screen pixels; false when the display
    // cannot say (USER then starts the cursor at the centre of the screen).
    virtual bool PointerPosition(int& /*x*/, int& /*y*/) { return false; }

    // The program moved or hid the cursor.
    virtual void CursorMoved(int /*x*/, int /*y*/) {}
    virtual void CursorShown(bool /*shown*/) {}

    // The part of the screen the program's top-level windows cover and the caption of the
    // topmost, for a display whose window is the program's window (the configuration dialog on
    // a desktop) rather than the whole screen. USER says so whenever either changes.
    virtual void ShowWindows(const Rect& /*covered*/, const std::string& /*caption*/) {}

    // The program ended with this exit code; the display says how the run ends. A display that
    // stopped the run (Wait returned false) gives its own code and reason; a scripted one
    // reports the steps it did not run.
    virtual RunEnd ProgramEnded(int exitCode) { return {exitCode, {}}; }
};

}  // namespace win16::display
