// Shared by the dialog and control tests: dialog templates built in memory in the layout the
// resource compiler writes (DLGTEMPLATE), and a recorder of what a test dialog procedure saw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win16.h"

namespace win16::test {

// Ordinals of the predefined control classes in a template.
constexpr int kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83;

// Collects a dialog's header fields and controls through chained calls and turns them into the
// bytes of a DLGTEMPLATE. Control, NamedClass and Icon append an Item to items_, and Build writes
// the header and then the items in the order they were added, which is also the tab order of the
// finished dialog. The free functions after the class read a running dialog instead: which child
// has the focus, which button looks default, and what text a control holds.
class TemplateBuilder {
public:
    // A non-empty face adds DS_SETFONT, the bit by which Build decides whether to write the point
    // size and the face name.
    TemplateBuilder(DWORD style, int x, int y, int cx, int cy, const std::string& caption,
                    const std::string& face = "MS Sans Serif", int points = 8)
        : style_(style | (face.empty() ? 0 : DS_SETFONT)), x_(x), y_(y), cx_(cx), cy_(cy), caption_(caption),
          face_(face), points_(points) {}

    TemplateBuilder& Control(int classOrdinal, const std::string& text, int id, DWORD style, int x, int y, int cx,
                             int cy) {
        // The -1 means the title is text, not a resource ordinal.
        items_.push_back({classOrdinal, "", text, id, static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE), x, y, cx, cy, -1});
        return *this;
    }
    TemplateBuilder& NamedClass(const std::string& className, const std::string& text, int id, DWORD style, int x,
                                int y, int cx, int cy) {
        // Class ordinal 0 makes Build write className as a string.
        items_.push_back({0, className, text, id, static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE), x, y, cx, cy, -1});
        return *this;
    }
    TemplateBuilder& Icon(int id, int iconResource, int x, int y) {
        // The title is the ordinal of the icon resource, so the empty text is not written.
        items_.push_back({kStatic, "", "", id, static_cast<DWORD>(SS_ICON | WS_CHILD | WS_VISIBLE), x, y, 32, 32, iconResource});
        return *this;
    }

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> b;
        Dword(b, style_);
        Dword(b, 0);
        Word(b, static_cast<WORD>(items_.size()));
        Word(b, static_cast<WORD>(x_));
        Word(b, static_cast<WORD>(y_));
        Word(b, static_cast<WORD>(cx_));
        Word(b, static_cast<WORD>(cy_));
        Word(b, 0);  // no menu
        Word(b, 0);  // the dialog class
        Sz(b, caption_);
        // A reader of the template expects these two fields only when the style has the bit;
        // writing them without it would shift everything that follows.
        if (style_ & DS_SETFONT) {
            Word(b, static_cast<WORD>(points_));
            Sz(b, face_);
        }
        // Items start on a 4-byte boundary counted from the start of the template. With the
        // caption "Small" and the default font the header takes 64 bytes and needs no padding; a
        // first static control "&Name:" then ends at 102, so two zero bytes put the next one at
        // 104.
        for (const Item& item : items_) {
            while (b.size() % 4) b.push_back(0);
            Dword(b, item.style);
            Dword(b, 0);
            Word(b, static_cast<WORD>(item.x));
            Word(b, static_cast<WORD>(item.y));
            Word(b, static_cast<WORD>(item.cx));
            Word(b, static_cast<WORD>(item.cy));
            Word(b, static_cast<WORD>(item.id));
            // The word 0xFFFF announces an ordinal where a string could stand.
            if (item.classOrdinal) {
                Word(b, 0xFFFF);
                Word(b, static_cast<WORD>(item.classOrdinal));
            } else {
                Sz(b, item.className);
            }
            if (item.titleOrdinal >= 0) {
                Word(b, 0xFFFF);
                Word(b, static_cast<WORD>(item.titleOrdinal));
            } else {
                Sz(b, item.text);
            }
            Word(b, 0);  // no creation data
        }
        return b;
    }

private:
    // A non-zero classOrdinal takes precedence over className, and a titleOrdinal of 0 or more
    // over text.
    struct Item {
        int classOrdinal;
        std::string className;
        std::string text;
        int id;
        DWORD style;
        int x, y, cx, cy;
        int titleOrdinal;
    };
    static void Word(std::vector<uint8_t>& b, WORD w) {
        b.push_back(static_cast<uint8_t>(w & 0xFF));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    // The low word goes first, matching the low byte first in Word.
    static void Dword(std::vector<uint8_t>& b, DWORD d) {
        Word(b, static_cast<WORD>(d & 0xFFFF));
        Word(b, static_cast<WORD>(d >> 16));
    }
    static void Sz(std::vector<uint8_t>& b, const std::string& s) {
        // The cast to uint8_t prevents sign extension: a byte 0xE9 becomes 0x00E9, not 0xFFE9.
        for (char c : s) Word(b, static_cast<uint8_t>(c));
        Word(b, 0);
    }

    DWORD style_;
    int x_, y_, cx_, cy_;
    std::string caption_;
    std::string face_;
    int points_;
    std::vector<Item> items_;
};

// The style of the dialogs of the program's resources.
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The id of the control that has the focus, -2 when the focus is not on a child of `dlg`.
inline int FocusId(HWND dlg) {
    HWND f = GetFocus();
    if (!f || GetParent(f) != dlg) return -2;
    // The id is a 16-bit word; sign extension gives -1 for 0xFFFF, which stays distinct from -2.
    return static_cast<int16_t>(GetWindowWord(f, GWW_ID));
}

// The button type is a number in the low style bits, not a flag, so it is compared after masking.
// A missing control counts as not default.
inline bool HasDefaultLook(HWND dlg, int id) {
    HWND b = GetDlgItem(dlg, id);
    return b && (GetWindowLong(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Text beyond 255 characters is cut; the zeroed buffer yields "" when nothing is copied.
inline std::string ItemText(HWND dlg, int id) {
    char buf[256] = {};
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

}  // namespace win16::test
