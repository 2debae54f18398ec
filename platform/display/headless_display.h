// The headless display: the screen is a surface in memory, input comes from a script.
//
// Without a script the display has no input and the clock is the real one: Wait sleeps until
// the deadline, or for ever when there is none, so an idle program costs nothing until the
// process is stopped. With a script the clock is virtual and the steps run whenever the program
// goes idle (Wait with no event waiting): input steps queue events, `wait` moves the clock
// towards its target one due timer at a time, `shot` and `dump` write files.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "display.h"
#include "script.h"

namespace win16::display {

// When the script stops the run (used up, or a step that cannot be carried out), Wait returns
// false from then on and the program ends through its message loop; ProgramEnded then gives the
// stop's exit code and message.
class HeadlessDisplay final : public Display {
public:
    HeadlessDisplay(int width, int height, std::optional<Script> script);

    void SetHost(Host* host) override { host_ = host; }

    Size ScreenSize() const override { return size_; }
    void AttachScreen(const Framebuffer& screen) override { screen_ = screen; }
    bool Wait(std::optional<uint32_t> deadline) override;
    bool NextEvent(Event& event) override;
    void CursorShown(bool shown) override { cursorShown_ = shown; }
    RunEnd ProgramEnded(int exitCode) override;

    bool Scripted() const { return script_.has_value(); }
    // Steps not yet carried out in full (a `wait` under way counts as not run).
    int StepsLeft() const;
    // The line of the last step run, 0 before the first.
    int LastLine() const { return lastLine_; }
    bool Stopped() const { return stop_.has_value(); }
    // Why the script stopped the run: 124 used up, 2 a step that could not be carried out.
    const std::optional<RunEnd>& StopReason() const { return stop_; }
    bool CursorVisible() const { return cursorShown_; }

private:
    bool WaitScripted(std::optional<uint32_t> deadline);
    void WaitRealClock(std::optional<uint32_t> deadline);
    // Runs the next step; false when it stopped the run.
    bool RunStep(const Step& step);
    bool Stop(int exitCode, const std::string& message);

    Size size_;
    Framebuffer screen_;
    std::optional<Script> script_;
    size_t next_ = 0;                    // the step to run next
    std::optional<uint32_t> waitUntil_;  // the target of the `wait` under way
    std::optional<RunEnd> stop_;
    int lastLine_ = 0;
    std::deque<Event> events_;
    Host* host_ = nullptr;
    bool cursorShown_ = true;
};

}  // namespace win16::display
