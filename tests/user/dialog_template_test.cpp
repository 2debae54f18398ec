// Dialog templates: the program's four compiled dialogs come up with their controls, fonts and
// sizes; broken templates fail as DialogBox fails (-1), without a crash or a leftover window.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kernel.h"
#include "support/headless_session.h"
#include "user/dialog_harness.h"
#include "user/user.h"

using namespace win16::test;

namespace {

// Opens dialogs from the program's resources and from templates built in memory, and checks what
// the dialog procedures stored in the shared record seen. RecordingProc keeps its dialog open
// until a scripted Esc, while EndAtInit closes it during WM_INITDIALOG and so needs no keys. Tests
// that read seen clear it first, since it survives from one dialog to the next. A live window
// count of 0 afterwards shows that success and failure alike clean up.
struct Seen {
    int children = 0;
    int firstTabId = 0;
    int focusAtCancel = 0;
    RECT client{};
    RECT mapped{};
    bool visibleAtCancel = false;
    int initCount = 0;
};
Seen seen;
// The template's size in dialog units, set by the test before DialogBox and read in WM_INITDIALOG.
int templateCx = 0, templateCy = 0;

BOOL CALLBACK RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        ++seen.initCount;
        // Walks the sibling chain, so it counts the direct children, labels included.
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++seen.children;
        // In WM_INITDIALOG wParam carries the control that gets the focus if the procedure returns
        // TRUE.
        HWND first = WORD_HANDLE(HWND, wParam);
        seen.firstTabId = first ? static_cast<int16_t>(GetWindowWord(first, GWW_ID)) : 0;
        GetClientRect(dlg, &seen.client);
        seen.mapped = RECT{0, 0, static_cast<int16_t>(templateCx), static_cast<int16_t>(templateCy)};
        // Converts with the dialog's own font, so it has to happen while the dialog exists.
        MapDialogRect(dlg, &seen.mapped);
        // TRUE accepts the proposed focus, so focusAtCancel must later equal firstTabId.
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDCANCEL) {
            seen.focusAtCancel = FocusId(dlg);
            seen.visibleAtCancel = IsWindowVisible(dlg);
            // 77 differs from IDCANCEL and from the failure value -1, so the result can only come
            // from this call.
            EndDialog(dlg, 77);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

struct ResourceDialog {
    int id;
    int cx, cy;        // template size in dialog units
    int children;
    int firstTabStop;  // also where the focus is when the procedure returns TRUE
};

class ResourceDialogs : public testing::TestWithParam<ResourceDialog> {};

// Esc is the only key, so the focus seen at Cancel is still the initial one.
TEST_P(ResourceDialogs, ComeUpWithTheirControlsAndTakeEscapeAsCancel) {
    const ResourceDialog& d = GetParam();
    HeadlessSession session({.script = {"key ESCAPE"}});
    seen = {};
    templateCx = d.cx;
    templateCy = d.cy;
    int result = DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(d.id), nullptr, RecordingProc);
    // When the dialog does not come up, seen holds only zeros and the checks below would add
    // noise.
    ASSERT_EQ(result, 77) << "dialog " << d.id;
    EXPECT_EQ(seen.initCount, 1);
    EXPECT_EQ(seen.children, d.children);
    EXPECT_EQ(seen.firstTabId, d.firstTabStop);
    EXPECT_EQ(seen.focusAtCancel, d.firstTabStop);
    EXPECT_TRUE(seen.visibleAtCancel) << "a modal dialog is shown even without WS_VISIBLE";
    EXPECT_EQ(seen.client.right - seen.client.left, seen.mapped.right) << "client width is the template's";
    EXPECT_EQ(seen.client.bottom - seen.client.top, seen.mapped.bottom);
    // 8-point dialog font: about 6 pixels a horizontal base unit, 13 a vertical one.
    EXPECT_NEAR(seen.mapped.right, d.cx * 6 / 4, d.cx / 3);
    // Wide enough for fonts of slightly different size: for dialog 2000 the width must be 261
    // within 58 pixels and the height 128 within 19.
    EXPECT_NEAR(seen.mapped.bottom, d.cy * 13 / 8, d.cy / 4);
    EXPECT_EQ(win16::user::WindowCounts().live, 0) << "no window is left";
}

// Each row gives the id, the width and height in dialog units, the number of children and the
// first tab stop.
INSTANTIATE_TEST_SUITE_P(Resources, ResourceDialogs,
                         testing::Values(ResourceDialog{2000, 174, 79, 9, 104}, ResourceDialog{2001, 170, 96, 6, 107},
                                         ResourceDialog{2002, 174, 79, 3, 1}, ResourceDialog{2003, 271, 225, 19, 1003}));

// Returns the creation parameter as the dialog's result, so each caller chooses the number that
// proves its dialog got as far as WM_INITDIALOG.
BOOL CALLBACK EndAtInit(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        ++seen.initCount;
        EndDialog(dlg, static_cast<int>(lParam));
        return TRUE;
    }
    return FALSE;
}

// A valid template with a label, an edit and a default button; the truncation test cuts it at
// every length.
std::vector<uint8_t> SmallDialog() {
    return TemplateBuilder(kModalStyle, 10, 10, 100, 50, "Small")
        .Control(kStatic, "&Name:", 10, SS_LEFT, 4, 4, 30, 10)
        .Control(kEdit, "", 11, WS_BORDER | WS_TABSTOP, 40, 4, 50, 12)
        .Control(kButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 30, 40, 14)
        .Build();
}

// Covers both ways in: DialogBoxTemplate is told the size of the bytes, DialogBoxIndirectParam
// gets just the pointer. One initialization from each gives the count of 2.
TEST(DialogTemplate, EndDialogInInitDialogReturnsItsResultWithoutShowing) {
    HeadlessSession session({.script = {}});
    seen = {};
    std::vector<uint8_t> t = SmallDialog();
    EXPECT_EQ(win16::user::DialogBoxTemplate(nullptr, t.data(), t.size(), nullptr, EndAtInit, 42), 42);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, t.data(), nullptr, EndAtInit, 5), 5);
    EXPECT_EQ(seen.initCount, 2);
    EXPECT_EQ(win16::user::WindowCounts().live, 0);
}

TEST(DialogTemplate, EveryTruncationFailsWithMinusOne) {
    HeadlessSession session({.script = {}});
    seen = {};
    std::vector<uint8_t> t = SmallDialog();
    for (size_t size = 0; size < t.size(); ++size) {
        // A copy of exactly this length, so the bytes cut off are not lying behind the end where a
        // read past it would find them.
        std::vector<uint8_t> cut(t.begin(), t.begin() + static_cast<long>(size));
        EXPECT_EQ(win16::user::DialogBoxTemplate(nullptr, cut.data(), cut.size(), nullptr, EndAtInit, 1), -1)
            << "cut to " << size << " of " << t.size() << " bytes";
    }
    // No cut reaches the procedure, not even the one lacking only the last byte: a template has to
    // be complete before WM_INITDIALOG is sent.
    EXPECT_EQ(seen.initCount, 0);
    EXPECT_EQ(win16::user::WindowCounts().live, 0);
}

// expected is -1 when creation must fail, or 3, the parameter EndAtInit hands back, when the
// dialog must come up.
struct BadTemplate {
    const char* what;
    std::vector<uint8_t> bytes;
    int expected;
};

// The position cases mark the limits. A control at x 100 in a dialog 100 wide starts outside, and
// one at y -30 with height 10 ends at -20, so both fail. One at x 90 reaches 110 but starts
// inside, so it is accepted.
TEST(DialogTemplate, FaultyControlsFailAsDialogBoxFails) {
    HeadlessSession session({.script = {}});
    const BadTemplate cases[] = {
        {"unknown class", TemplateBuilder(kModalStyle, 0, 0, 100, 50, "x").NamedClass("NoSuchClass", "", 5, 0, 4, 4, 20, 10).Build(), -1},
        {"unknown class ordinal", TemplateBuilder(kModalStyle, 0, 0, 100, 50, "x").Control(0x99, "", 5, 0, 4, 4, 20, 10).Build(), -1},
        {"control right of the dialog", TemplateBuilder(kModalStyle, 0, 0, 100, 50, "x").Control(kButton, "b", 5, 0, 100, 4, 20, 10).Build(), -1},
        {"control above the dialog", TemplateBuilder(kModalStyle, 0, 0, 100, 50, "x").Control(kButton, "b", 5, 0, 4, -30, 20, 10).Build(), -1},
        {"control partly outside", TemplateBuilder(kModalStyle, 0, 0, 100, 50, "x").Control(kButton, "b", 5, 0, 90, 45, 20, 10).Build(), 3},
        {"class by name", TemplateBuilder(kModalStyle, 0, 0, 100, 50, "x").NamedClass("button", "b", 5, 0, 4, 4, 20, 10).Build(), 3},
    };
    for (const BadTemplate& c : cases) {
        EXPECT_EQ(win16::user::DialogBoxTemplate(nullptr, c.bytes.data(), c.bytes.size(), nullptr, EndAtInit, 3), c.expected)
            << c.what;
        EXPECT_EQ(win16::user::WindowCounts().live, 0) << c.what;
    }
    EXPECT_EQ(DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(4711), nullptr, EndAtInit), -1)
        << "a template that does not exist";
}

TEST(DialogTemplate, DialogFontIsMadeAndReleasedWithTheDialog) {
    HeadlessSession session({.script = {}});
    std::vector<uint8_t> t = SmallDialog();
    // Compared as a difference, since other fonts may exist already; three rounds would show a
    // font kept per dialog as a growing count.
    long fontsBefore = win16::gdi::Counts().fonts;
    for (int i = 0; i < 3; ++i) win16::user::DialogBoxTemplate(nullptr, t.data(), t.size(), nullptr, EndAtInit, 1);
    EXPECT_EQ(win16::gdi::Counts().fonts, fontsBefore);
}

}  // namespace
