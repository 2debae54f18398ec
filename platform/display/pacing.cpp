#include "pacing.h"

#include <algorithm>

namespace win16::display {

namespace {
using Ms = std::chrono::duration<double, std::milli>;

// Output this long after the last debt ran out starts a new reveal: nothing is owed from before.
constexpr std::chrono::milliseconds kFresh{50};
}  // namespace

Pacer::Pacer(FrameOutput& output, Size screen, Clock::duration frame, double passMs)
    : output_(output),
      pixelsPerMs_(std::max(1.0, static_cast<double>(screen.width) * screen.height / passMs)),
      frame_(std::max<Clock::duration>(frame, std::chrono::milliseconds(1))) {}

double Pacer::Owed(const Rect& changed, Change how) const {
    if (changed.Empty()) return 0;
    const double w = changed.right - changed.left, h = changed.bottom - changed.top;
    switch (how) {
    case Change::Strip: return w * h / pixelsPerMs_;
    case Change::Line: return std::max(w, h) / pixelsPerMs_ * 0.75;  // a line touches its longer side's pixels
    case Change::Drawn: break;
    }
    return 0;
}

void Pacer::Charge(const Rect& changed, Change how) {
    const double ms = Owed(changed, how);
    if (ms <= 0) return;
    const Clock::time_point now = output_.Now();
    if (outputDue_ < now - kFresh) {
        // A new reveal: its schedules start now, the first frame at once.
        outputDue_ = now;
        frameDue_ = now;
    }
    outputDue_ += std::chrono::duration_cast<Clock::duration>(Ms(ms));
    // What is drawn before the next present appears at it, however early: draw on until the
    // debt reaches it, then wait for it. One wake-up a frame, not one a strip.
    if (outputDue_ <= frameDue_) return;
    WaitUntil(outputDue_);
}

void Pacer::WaitUntil(Clock::time_point until) {
    for (;;) {
        Clock::time_point now = output_.Now();
        if (now >= frameDue_) {
            output_.PresentFrame();
            // The next frame is due one period after this one was due; a present that fell
            // behind skips to the first due time still ahead.
            frameDue_ += frame_;
            now = output_.Now();
            if (frameDue_ <= now) frameDue_ += frame_ * ((now - frameDue_) / frame_ + 1);
        }
        // Paid by the next present: the output drawn meanwhile appears at it all the same.
        if (until <= frameDue_) return;
        output_.PumpEvents();
        output_.SleepUntil(frameDue_);
    }
}

}  // namespace win16::display
