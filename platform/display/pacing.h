// Display time for a reveal. A strip copy on a 1994 display took visible time; on a modern one a
// whole reveal takes a millisecond. So the strips and lines the core reports owe display time in
// proportion to their pixels, at a rate that makes one full-screen pass of strips take about a
// second, and the pacer waits the debt off while the screen is presented at the refresh rate.
// Everything else (fills, text, whole bitmaps) owes nothing and appears at once.
//
// Two schedules, both stepping from their own previous due time, not from when the work ended:
// the output's (so the cost of presenting and sleeping does not add up) and the frames' (so
// presents come at the refresh rate, and one that falls behind skips to the next due time
// instead of piling up).
#pragma once

#include "display.h"

namespace win16::display {

// A display's own part: it charges the changes it is told of (ScreenSink::ScreenChanged) and, when
// they owe more than the next frame holds, presents and sleeps through its FrameOutput before
// the change returns to the drawing call.
class Pacer {
public:
    using Clock = FrameOutput::Clock;

    // `screen` pixels pass in `passMs` of display time; frames come every `frame`.
    Pacer(FrameOutput& output, Size screen, Clock::duration frame, double passMs = 900.0);

    // The display time a change owes, in milliseconds: strips at the full rate, the wipe's lines a
    // little faster, anything else nothing.
    double Owed(const Rect& changed, Change how) const;

    // Charges a change. Output owed before the next present is drawn on at once (it appears at
    // that present either way); beyond it, the pacer waits, presenting on the frame schedule,
    // until the debt falls within the next frame.
    void Charge(const Rect& changed, Change how);

    // The frame schedule's next due time (for tests and the bench).
    Clock::time_point FrameDue() const { return frameDue_; }

private:
    void WaitUntil(Clock::time_point until);

    FrameOutput& output_;
    double pixelsPerMs_;
    Clock::duration frame_;
    Clock::time_point outputDue_{};  // when the output charged so far has had its time
    Clock::time_point frameDue_{};
};

}  // namespace win16::display
