// Another program's X window that the display draws into (xscreensaver's, or its settings
// preview): the saver lives as long as the window does. A second X connection watches the window's
// structure; when the window is destroyed, or unmapped and not mapped again within half a second,
// the run is over. While the watch is in force, X errors about that window (the host's to own)
// mean the window went away under us: the run then ends quietly, without a log line.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct _XDisplay;

namespace win16::display {

class X11WindowWatch {
public:
    // How often the display should look while it waits, so that the end is seen within a second.
    static constexpr int kPollMs = 100;

    // Null when the X display cannot be opened (then nothing is watched). One at a time.
    static std::unique_ptr<X11WindowWatch> Start(uint32_t window);
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Reads the window's news without blocking; true once the window is gone for good.
    bool Gone();
    // What the last look found, without looking again.
    bool SeenGone() const { return gone_; }

    // An X error (on any connection of the process) about `resource`: ours to swallow?
    bool Swallows(unsigned long resource, int errorCode);

private:
    X11WindowWatch(_XDisplay* connection, uint32_t window) : connection_(connection), window_(window) {}

    _XDisplay* connection_;
    uint32_t window_;
    bool gone_ = false;
    std::optional<std::chrono::steady_clock::time_point> unmappedAt_;
};

}  // namespace win16::display
