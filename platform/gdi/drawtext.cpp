// DrawText (alignment, word breaks, line feeds, tabs, '&' prefixes, DT_CALCRECT) and GrayString.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device_rect.h"
#include "draw_target.h"
#include "font.h"
#include "objects.h"

namespace win16::gdi {

namespace {

struct TextLine {
    std::string text;
    int underline = -1;  // index in text of the character after a '&'
};

struct Layout {
    FontObj& font;
    UINT format;
    int tabWidth;

    // Width of text from pen position 0, tab stops every 8 average characters.
    int Width(const std::string& s) const {
        int x = 0;
        for (unsigned char c : s) x = Advance(x, c);
        return x;
    }
    int Advance(int x, unsigned char c) const {
        if (c == '\t' && (format & DT_EXPANDTABS)) return tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
        return x + CharAdvance(font, c);
    }
};

// Removes the '&' prefixes: "&&" is a literal '&', "&x" underlines x.
TextLine StripPrefixes(const char* s, int n, bool prefixes) {
    TextLine line;
    for (int i = 0; i < n; ++i) {
        if (prefixes && s[i] == '&') {
            if (i + 1 < n && s[i + 1] == '&') {
                line.text += '&';
                ++i;
                continue;
            }
            if (i + 1 < n) line.underline = static_cast<int>(line.text.size());
            continue;
        }
        line.text += s[i];
    }
    return line;
}

// Breaks a paragraph (no line feeds) into lines no wider than `width` at spaces; a word wider
// than the line stands alone.
void WrapInto(const Layout& lay, const TextLine& para, int width, std::vector<TextLine>& out) {
    const std::string& s = para.text;
    size_t start = 0;
    while (true) {
        size_t end = start, lastBreak = std::string::npos;
        while (end < s.size()) {
            if (s[end] == ' ') lastBreak = end;
            if (lay.Width(s.substr(start, end + 1 - start)) > width && end > start) break;
            ++end;
        }
        if (end >= s.size()) lastBreak = s.size();
        else if (lastBreak == std::string::npos || lastBreak < start) lastBreak = end;  // one long word
        TextLine line;
        line.text = s.substr(start, lastBreak - start);
        if (para.underline >= static_cast<int>(start) && para.underline < static_cast<int>(lastBreak))
            line.underline = para.underline - static_cast<int>(start);
        out.push_back(line);
        start = lastBreak;
        while (start < s.size() && s[start] == ' ') ++start;
        if (start >= s.size()) break;
    }
}

std::vector<TextLine> BreakLines(const Layout& lay, const char* s, int n, int width) {
    bool prefixes = !(lay.format & DT_NOPREFIX);
    std::vector<TextLine> lines;
    if (lay.format & DT_SINGLELINE) {
        lines.push_back(StripPrefixes(s, n, prefixes));
        return lines;
    }
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && s[i] != '\n') continue;
        int end = i;
        if (end > start && s[end - 1] == '\r') --end;
        TextLine para = StripPrefixes(s + start, end - start, prefixes);
        if ((lay.format & DT_WORDBREAK) && !para.text.empty())
            WrapInto(lay, para, width, lines);
        else
            lines.push_back(para);
        start = i + 1;
    }
    return lines;
}

void DrawLine(const Target& t, const Layout& lay, int x, int y, const TextLine& line, uint32_t fg, uint32_t bk,
              bool opaque, const IRect* clip, IRect& touched) {
    const TextMetricsPx& m = Metrics(lay.font);
    int width = lay.Width(line.text);
    if (opaque) {
        IRect box = RectFrom(x, y, width, m.height);
        FillDevice(t, clip ? Intersect(box, *clip) : box, bk, 0xF0, &touched);
    }
    // Runs between tabs, each at its tab stop.
    int pen = 0;
    size_t i = 0;
    while (i < line.text.size()) {
        size_t j = i;
        while (j < line.text.size() && !(line.text[j] == '\t' && (lay.format & DT_EXPANDTABS))) ++j;
        int underline = (line.underline >= static_cast<int>(i) && line.underline < static_cast<int>(j))
                            ? line.underline - static_cast<int>(i)
                            : -1;
        DrawGlyphs(t, lay.font, x + pen, y, line.text.data() + i, static_cast<int>(j - i), fg, clip, underline, nullptr,
                   &touched);
        for (size_t k = i; k < j; ++k) pen = lay.Advance(pen, static_cast<unsigned char>(line.text[k]));
        if (j < line.text.size()) pen = lay.Advance(pen, '\t');
        i = j + 1;
    }
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

int WINAPI DrawText(HDC hdc, LPCSTR lpsz, int cb, RECT FAR* lprc, UINT fuFormat) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc || !lpsz || !lprc) return 0;
    int n = cb < 0 ? static_cast<int>(std::strlen(lpsz)) : cb;
    FontObj* font = SelectedFont(*dc);
    const TextMetricsPx& m = Metrics(*font);
    Layout lay{*font, fuFormat, 8 * m.aveCharWidth};
    int lineHeight = m.height + ((fuFormat & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    int width = lprc->right - lprc->left;
    std::vector<TextLine> lines = BreakLines(lay, lpsz, n, width);
    int total = lineHeight * static_cast<int>(lines.size());
    if (fuFormat & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& l : lines) widest = std::max(widest, lay.Width(l.text));
        lprc->right = static_cast<int16_t>(lprc->left + widest);
        lprc->bottom = static_cast<int16_t>(lprc->top + total);
        return total;
    }
    Target t;
    if (!MakeTarget(hdc, t)) return 0;
    int y = lprc->top;
    if (fuFormat & DT_SINGLELINE) {
        if (fuFormat & DT_VCENTER) y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
        else if (fuFormat & DT_BOTTOM) y = lprc->bottom - lineHeight;
    }
    IRect clip = t.Device(lprc->left, lprc->top, width, static_cast<long long>(lprc->bottom) - lprc->top);
    const IRect* clipPtr = (fuFormat & DT_NOCLIP) ? nullptr : &clip;
    uint32_t fg = ResolveColor(*dc, dc->st.textColor, t.mono), bk = ResolveColor(*dc, dc->st.bkColor, t.mono);
    IRect touched;
    for (const TextLine& line : lines) {
        int lw = lay.Width(line.text);
        int x = lprc->left;
        if (fuFormat & DT_CENTER) x = lprc->left + (width - lw) / 2;
        else if (fuFormat & DT_RIGHT) x = lprc->right - lw;
        DrawLine(t, lay, x + t.dx, y + t.dy, line, fg, bk, dc->st.bkMode == OPAQUE, clipPtr, touched);
        y += lineHeight;
    }
    NotifyScreen(t, touched);
    return total;
}

BOOL WINAPI GrayString(HDC hdc, HBRUSH hbr, FARPROC gsprc, LPARAM lParam, int cch, int x, int y, int cx, int cy) {
    Target t;
    if (!MakeTarget(hdc, t)) return FALSE;
    uint32_t gray = ResolveColor(*t.dc, SysColor(COLOR_GRAYTEXT), t.mono);
    if (!gsprc) {
        const char* s = reinterpret_cast<const char*>(lParam);
        if (!s) return FALSE;
        int n = cch > 0 ? cch : static_cast<int>(std::strlen(s));
        IRect touched;
        DrawGlyphs(t, *SelectedFont(*t.dc), x + t.dx, y + t.dy, s, n, gray, nullptr, -1, nullptr, &touched);
        NotifyScreen(t, touched);
        return TRUE;
    }
    if (cx <= 0 || cy <= 0) return FALSE;
    // The callback draws black on white into a monochrome bitmap; its black pixels turn grey.
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bm = CreateBitmap(cx, cy, 1, 1, nullptr);
    if (!mem || !bm) {
        if (bm) DeleteObject(reinterpret_cast<HGDIOBJ>(bm));
        if (mem) DeleteDC(mem);
        return FALSE;
    }
    HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(bm));
    PatBlt(mem, 0, 0, cx, cy, WHITENESS);
    SelectObject(mem, WORD_HANDLE(HGDIOBJ, t.dc->st.font));
    auto proc = reinterpret_cast<BOOL(CALLBACK*)(HDC, LPARAM, int)>(reinterpret_cast<void (*)()>(gsprc));
    BOOL ok = proc(mem, lParam, cch);
    Target t2;
    MakeTarget(hdc, t2);  // the callback may have changed the table
    const Surface& s = Lookup<BitmapObj>(bm)->Pixels();
    IRect box = t2.Device(x, y, cx, cy), touched;
    for (const IRect& piece : t2.Clip()) {
        IRect i = Intersect(piece, box);
        if (i.Empty()) continue;
        for (int py = i.top; py < i.bottom; ++py)
            for (int px = i.left; px < i.right; ++px)
                if (s.Row(py - box.top)[px - box.left] == 0) t2.surface->Row(py)[px] = gray;
        UnionInto(touched, i);
    }
    NotifyScreen(t2, touched);
    SelectObject(mem, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bm));
    DeleteDC(mem);
    return ok;
}

}  // extern "C"
