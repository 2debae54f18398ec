// Hears what GDI tells of the screen while it lives, in place of whatever observer was there (a
// session's display), which it puts back when it goes.
#pragma once

#include <functional>
#include <utility>

#include "gdi/gdi.h"
#include "win16.h"

namespace win16::test {

class ScreenChangeWatch final : private gdi::ScreenObserver {
public:
    using Heard = std::function<void(const RECT& touched, gdi::ScreenWrite how)>;
    explicit ScreenChangeWatch(Heard heard) : heard_(std::move(heard)), before_(gdi::SetScreenObserver(this)) {}
    ~ScreenChangeWatch() { gdi::SetScreenObserver(before_); }
    ScreenChangeWatch(const ScreenChangeWatch&) = delete;
    ScreenChangeWatch& operator=(const ScreenChangeWatch&) = delete;

private:
    void ScreenWritten(const RECT& touched, gdi::ScreenWrite how) override { heard_(touched, how); }

    Heard heard_;
    gdi::ScreenObserver* before_;
};

}  // namespace win16::test
