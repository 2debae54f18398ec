// The reveal's display time and the present cadence, on a virtual clock: how long each kind of
// output keeps the screen busy, when the presents come, and what a slow present does.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "display/pacing.h"

namespace win16::test {

using namespace win16::display;
namespace {

using Clock = Pacer::Clock;
using std::chrono::milliseconds;

class FakeOutput : public FrameOutput {
public:
    Clock::time_point Now() override { return now; }
    void SleepUntil(Clock::time_point when) override {
        if (when > now) now = when;
        ++sleeps;
    }
    void PresentFrame() override {
        presents.push_back(now);
        now += presentCost(presents.size());
    }
    void PumpEvents() override { ++pumps; }

    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    std::vector<Clock::time_point> presents;
    std::function<Clock::duration(size_t)> presentCost = [](size_t) { return Clock::duration{}; };
    int sleeps = 0;
    int pumps = 0;
};

constexpr Size kScreen{640, 480};
constexpr auto kFrame = std::chrono::microseconds(16667);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Output of one kind over the whole screen, as the program draws it.
void Columns(Pacer& pacer) {
    for (int x = 0; x < kScreen.width; ++x) pacer.Charge({x, 0, x + 1, kScreen.height}, Change::Strip);
}
void RowsTwice(Pacer& pacer) {
    for (int y = 0; y < kScreen.height; ++y)
        for (int twice = 0; twice < 2; ++twice) pacer.Charge({0, y, kScreen.width, y + 1}, Change::Strip);
}
void Wipe(Pacer& pacer) {
    for (int x = 0; x < kScreen.width; ++x) pacer.Charge({x, 0, x + 1, kScreen.height}, Change::Line);
}

TEST(Pacing, StripsAndTheWipeTakeTheirDisplayTimeAndNothingElseTakesAny) {
    const struct {
        const char* what;
        void (*draw)(Pacer&);
        double seconds;
    } cases[] = {
        {"a column reveal", Columns, 0.9},
        {"a row reveal", RowsTwice, 1.8},
        {"the wipe", Wipe, 0.675},
        {"fills, text and whole bitmaps",
         [](Pacer& p) {
             for (int i = 0; i < 50; ++i) p.Charge({0, 0, kScreen.width, kScreen.height}, Change::Drawn);
         },
         0.0},
        {"a longer line or two",
         [](Pacer& p) {
             for (int i = 0; i < 10; ++i) p.Charge({100, 100 + i, 200, 101 + i}, Change::Line);
         },
         0.0},
        {"a few short lines (a dialog's)",
         [](Pacer& p) {
             for (int i = 0; i < 10; ++i) p.Charge({100, 100 + i, 110, 101 + i}, Change::Line);
         },
         0.0},
    };
    for (const auto& c : cases) {
        FakeOutput output;
        Pacer pacer(output, kScreen, kFrame);
        const Clock::time_point start = output.now;
        c.draw(pacer);
        // Output owed before a present is drawn at once and appears at it: the time on the
        // screen is the display time to within a frame.
        EXPECT_NEAR(Seconds(output.now - start), c.seconds, Seconds(kFrame)) << c.what;
    }
}

TEST(Pacing, PresentsComeOnAFixedScheduleAtTheRefreshRate) {
    // However long a present takes (within a frame), the next is due one frame after the last
    // was due, not one frame after it ended.
    for (auto cost : {milliseconds(0), milliseconds(5), milliseconds(12)}) {
        FakeOutput output;
        output.presentCost = [cost](size_t) { return cost; };
        Pacer pacer(output, kScreen, kFrame);
        Columns(pacer);
        ASSERT_GE(output.presents.size(), 2u);
        for (size_t i = 1; i < output.presents.size(); ++i)
            ASSERT_EQ(output.presents[i] - output.presents[0], kFrame * static_cast<int>(i))
                << "present " << i << " with presents costing " << cost.count() << " ms";
        // 0.9 s of reveal at 60 a second.
        EXPECT_NEAR(static_cast<double>(output.presents.size()), 0.9 / Seconds(kFrame), 1.5) << cost.count() << " ms";
        EXPECT_GT(output.pumps, 0) << "the desktop's events are read meanwhile";
    }
}

TEST(Pacing, APresentThatFallsBehindSkipsToTheNextDueTime) {
    FakeOutput output;
    // The fifth present takes two and a half frames.
    output.presentCost = [](size_t n) { return n == 5 ? kFrame * 5 / 2 : Clock::duration{}; };
    Pacer pacer(output, kScreen, kFrame);
    Columns(pacer);
    ASSERT_GT(output.presents.size(), 8u);
    const Clock::time_point first = output.presents[0];
    for (size_t i = 1; i < output.presents.size(); ++i) {
        Clock::duration since = output.presents[i] - first;
        EXPECT_EQ(since % kFrame, Clock::duration{}) << "present " << i << " is on the schedule";
        EXPECT_GE(output.presents[i] - output.presents[i - 1], kFrame) << "present " << i << " does not pile up";
    }
    EXPECT_EQ(output.presents[5] - output.presents[4], kFrame * 3) << "the two missed due times are skipped";
    EXPECT_NEAR(Seconds(output.now - first), 0.9, 0.02) << "the reveal keeps its time";
}

TEST(Pacing, TheOutputBetweenTwoPresentsIsDrawnWithoutWaiting) {
    // A reveal sleeps once a frame, not once a strip: what is drawn before a present appears at
    // it whenever it was drawn.
    FakeOutput output;
    Pacer pacer(output, kScreen, kFrame);
    Columns(pacer);
    EXPECT_LE(output.sleeps, static_cast<int>(output.presents.size()) + 1);
    EXPECT_EQ(output.pumps, output.sleeps) << "the desktop's events are read at each wake-up";
}

TEST(Pacing, AFreshRevealOwesNothingFromBefore) {
    FakeOutput output;
    Pacer pacer(output, kScreen, kFrame);
    Columns(pacer);
    output.now += std::chrono::seconds(5);  // the slide's delay
    const Clock::time_point start = output.now;
    Columns(pacer);
    EXPECT_NEAR(Seconds(output.now - start), 0.9, Seconds(kFrame));
}

}  // namespace
}  // namespace win16::test
