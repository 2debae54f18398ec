// A control's own state, kept on its window as Wine keeps a control's info pointer in the window:
// the window owns it and frees it when it goes, so no table beside the window table holds it.
#pragma once

#include <memory>

#include "win16.h"

namespace win16::user {

// What every control's state struct derives from.
struct ControlInfo {
    virtual ~ControlInfo() = default;
};

// The state the window `hwnd` holds; null when it holds none or there is no such window.
ControlInfo* ControlInfoOf(HWND hwnd);
// Gives the window `hwnd` the state `info` (null drops the one it holds); false when there is
// no such window, and `info` is then freed.
bool SetControlInfo(HWND hwnd, std::unique_ptr<ControlInfo> info);

// A new state of kind T on the window (T derives from ControlInfo and names its window in
// `hwnd`); null when there is no such window.
template <typename T>
T* MakeControlState(HWND hwnd) {
    auto state = std::make_unique<T>();
    state->hwnd = hwnd;
    T* made = state.get();
    return SetControlInfo(hwnd, std::move(state)) ? made : nullptr;
}

// The window's state if it is of kind T, else null: a window procedure called for a window of
// another class (CallWindowProc) finds none.
template <typename T>
T* ControlStateOf(HWND hwnd) {
    return dynamic_cast<T*>(ControlInfoOf(hwnd));
}

}  // namespace win16::user
