// Dialog templates read from the compiled resources: the records, their strings and ordinals,
// and the checks that turn a broken template away before any window is made.
#include "user/dialog_template.h"

#include <algorithm>

#include "kernel/kernel.h"
#include "kernel/little_endian.h"

namespace win16::user {
namespace {

// Windows ANSI for the UTF-16 of a template.
char AnsiFromUnicode(uint16_t u) { return kernel::AnsiCharFromUnicode(u); }

class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : p_(data), size_(size) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }

    WORD Word() {
        if (pos_ + 2 > size_) return Fail();
        WORD w = ReadLe16(p_ + pos_);
        pos_ += 2;
        return w;
    }
    DWORD Dword() {
        DWORD lo = Word();
        DWORD hi = Word();
        return lo | (hi << 16);
    }
    int Short() { return static_cast<int16_t>(Word()); }
    // The style and the extended style; the extended form has a help id first and the two the
    // other way round.
    void Styles(bool extended, DWORD& style, DWORD& exStyle) {
        if (extended) {
            Dword();  // help id
            exStyle = Dword();
            style = Dword();
        } else {
            style = Dword();
            exStyle = Dword();
        }
    }
    // x, y, cx and cy in dialog units.
    void Box(int& x, int& y, int& cx, int& cy) {
        x = Short();
        y = Short();
        cx = Short();
        cy = Short();
    }
    void AlignDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }
    // sz-or-ordinal: 0 none, 0xFFFF + ordinal, or a NUL-terminated UTF-16 string.
    bool SzOrOrdinal(std::string& text, int& ordinal) {
        ordinal = -1;
        text.clear();
        WORD first = Word();
        if (!ok_) return false;
        if (first == 0xFFFF) {
            ordinal = Word();
            return ok_;
        }
        for (WORD c = first; c != 0; c = Word()) {
            if (!ok_) return false;
            text.push_back(AnsiFromUnicode(c));
        }
        return ok_;
    }
    std::string Sz() {
        std::string s;
        for (WORD c = Word(); ok_ && c != 0; c = Word()) s.push_back(AnsiFromUnicode(c));
        return s;
    }
    bool Bytes(size_t n, std::vector<uint8_t>& out) {
        if (pos_ + n > size_) {
            Fail();
            return false;
        }
        out.assign(p_ + pos_, p_ + pos_ + n);
        pos_ += n;
        return true;
    }

private:
    WORD Fail() {
        ok_ = false;
        pos_ = size_;
        return 0;
    }
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

std::optional<std::string> ClassForOrdinal(int ordinal) {
    switch (ordinal) {
    case 0x0080: return std::string("Button");
    case 0x0081: return std::string("Edit");
    case 0x0082: return std::string("Static");
    case 0x0083: return std::string("ListBox");
    case 0x0084: return std::string("ScrollBar");
    case 0x0085: return std::string("ComboBox");
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<DialogTemplate> ParseTemplate(const uint8_t* data, size_t size) {
    if (!data || size < 18) return std::nullopt;
    TemplateReader r(data, size);
    DialogTemplate t;
    bool extended = data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    int count;
    if (extended) {
        r.Word();
        r.Word();
    }
    r.Styles(extended, t.style, t.exStyle);
    count = r.Word();
    r.Box(t.x, t.y, t.cx, t.cy);
    std::string menu;
    int ordinal;
    if (!r.SzOrOrdinal(menu, ordinal)) return std::nullopt;
    if (!r.SzOrOrdinal(t.className, ordinal)) return std::nullopt;
    if (ordinal >= 0) return std::nullopt;  // a dialog class by atom: none registered that way
    if (!r.SzOrOrdinal(t.title, ordinal)) return std::nullopt;
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = r.Word();
        if (extended) {
            t.weight = r.Word();
            r.Word();  // italic, charset
        }
        t.face = r.Sz();
    }
    if (!r.ok() || t.cx < 0 || t.cy < 0) return std::nullopt;
    for (int i = 0; i < count; ++i) {
        r.AlignDword();
        ItemTemplate item;
        r.Styles(extended, item.style, item.exStyle);
        r.Box(item.x, item.y, item.cx, item.cy);
        item.id = extended ? static_cast<WORD>(r.Dword()) : r.Word();
        if (!r.SzOrOrdinal(item.className, ordinal)) return std::nullopt;
        if (ordinal >= 0) {
            auto name = ClassForOrdinal(ordinal);
            if (!name) return std::nullopt;
            item.className = *name;
        }
        if (!r.SzOrOrdinal(item.title, ordinal)) return std::nullopt;
        if (ordinal >= 0) item.title = "#" + std::to_string(ordinal);
        WORD extra = r.Word();
        if (!r.ok()) return std::nullopt;
        if (extra > 0 && !r.Bytes(extra, item.data)) return std::nullopt;
        // A control entirely outside the dialog can never be seen or used: a broken template.
        int right = item.x + std::max(item.cx, 1);
        int bottom = item.y + std::max(item.cy, 1);
        if (item.cx < 0 || item.cy < 0 || item.x >= t.cx || item.y >= t.cy || right <= 0 || bottom <= 0)
            return std::nullopt;
        t.items.push_back(std::move(item));
    }
    if (!r.ok()) return std::nullopt;
    return t;
}

std::optional<DialogTemplate> LoadTemplate(HINSTANCE hinst, LPCSTR name) {
    HRSRC res = FindResource(hinst, name, RT_DIALOG);
    if (!res) return std::nullopt;
    DWORD size = SizeofResource(hinst, res);
    HGLOBAL mem = LoadResource(hinst, res);
    if (!mem) return std::nullopt;
    const auto* data = static_cast<const uint8_t*>(LockResource(mem));
    std::optional<DialogTemplate> t = data ? ParseTemplate(data, size) : std::nullopt;
    FreeResource(mem);
    return t;
}

}  // namespace win16::user
