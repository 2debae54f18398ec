// The headless display and the script driver.
#include "headless_display.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "kernel/kernel.h"
#include "png_file.h"

namespace win16::display {

namespace {

// a is at or after b on the 32-bit millisecond clock, which may wrap.
bool AtOrAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    std::string temporary = path + ".part" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = std::strerror(errno);
            return false;
        }
        out << text;
        out.flush();
        if (!out) {
            error = "write failed";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

HeadlessDisplay::HeadlessDisplay(int width, int height, std::optional<Script> script)
    : size_{width, height}, script_(std::move(script)) {}

bool HeadlessDisplay::NextEvent(Event& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    bool pointer = event.kind == EventKind::MouseMove || event.kind == EventKind::ButtonDown || event.kind == EventKind::ButtonUp;
    if (pointer && event.x == kWhereTheCursorIs) {  // no travel: where USER has the cursor
        event.relative = true;
        event.x = event.y = 0;
    }
    return true;
}

bool HeadlessDisplay::Wait(std::optional<uint32_t> deadline) {
    if (!events_.empty()) return true;
    if (stop_) return false;
    if (script_) return WaitScripted(deadline);
    WaitRealClock(deadline);
    return true;
}

void HeadlessDisplay::WaitRealClock(std::optional<uint32_t> deadline) {
    if (!deadline) {
        // Nothing will ever come: sleep until a signal ends the process.
        for (;;) pause();
    }
    for (;;) {
        uint32_t now = kernel::Now();
        if (AtOrAfter(now, *deadline)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(*deadline - now));
    }
}

bool HeadlessDisplay::WaitScripted(std::optional<uint32_t> deadline) {
    for (;;) {
        if (!events_.empty()) return true;
        uint32_t now = kernel::Now();
        if (deadline && AtOrAfter(now, *deadline)) return true;  // a timer is due already
        if (waitUntil_) {
            uint32_t target = *waitUntil_;
            if (deadline && AtOrAfter(target, *deadline)) {
                // A timer falls due before the wait is over (or just as it ends): deliver it.
                kernel::AdvanceClockTo(*deadline);
                if (*deadline == target) {
                    waitUntil_.reset();
                    ++next_;
                }
                return true;
            }
            kernel::AdvanceClockTo(target);
            waitUntil_.reset();
            ++next_;
            continue;
        }
        if (next_ >= script_->steps.size()) {
            int line = script_->endLine ? script_->endLine : lastLine_;
            return Stop(124, "orvanel: script used up while the program waits (after line " + std::to_string(line) + ")");
        }
        const Step& step = script_->steps[next_];
        lastLine_ = step.line;
        if (!RunStep(step)) return false;
    }
}

bool HeadlessDisplay::RunStep(const Step& step) {
    std::string error;
    switch (step.kind) {
    case StepKind::Wait:
        waitUntil_ = kernel::Now() + step.ms;
        return true;  // completes in WaitScripted once the clock reaches it
    case StepKind::Input:
        for (Event e : step.events) {
            e.time = kernel::Now();
            events_.push_back(e);
        }
        break;
    case StepKind::Shot:
        if (!WritePng(screen_, step.file, error))
            return Stop(2, "script line " + std::to_string(step.line) + ": cannot write '" + step.file + "': " + error);
        break;
    case StepKind::Dump:
        if (!host_) return Stop(2, "script line " + std::to_string(step.line) + ": nothing to dump the windows");
        if (!WriteText(step.file, host_->DumpWindows(), error))
            return Stop(2, "script line " + std::to_string(step.line) + ": cannot write '" + step.file + "': " + error);
        break;
    }
    ++next_;
    return true;
}

bool HeadlessDisplay::Stop(int exitCode, const std::string& message) {
    stop_ = RunEnd{exitCode, message};
    return false;
}

int HeadlessDisplay::StepsLeft() const {
    if (!script_) return 0;
    return static_cast<int>(script_->steps.size() - next_);
}

RunEnd HeadlessDisplay::ProgramEnded(int exitCode) {
    if (stop_) return *stop_;
    int left = StepsLeft();
    if (left > 0)
        return {exitCode, "orvanel: program ended with " + std::to_string(exitCode) + "; " + std::to_string(left) + " script steps not run"};
    return {exitCode, {}};
}

}  // namespace win16::display
