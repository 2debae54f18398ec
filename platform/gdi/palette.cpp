// Logical palettes: CreatePalette, entries, nearest index, selection and realisation. On a true
// colour screen realising changes nothing and DIB_PAL_COLORS and PALETTEINDEX colours map
// through the logical palette's own colours. On a 256-colour screen realising in the foreground
// gives the palette entries of the system palette (the hardware's colour table), and every colour
// drawn goes through the entries the DC's palette was realised to.
#include "palette.h"

#include <algorithm>
#include <cstring>

#include "draw_target.h"
#include "objects.h"

namespace win16::gdi {

namespace {

uint32_t EntryColor(const PALETTEENTRY& e) { return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue; }

// Tells the display that the whole screen shows other colours.
void ScreenRecoloured() {
    GdiState& s = State();
    if (!s.observer || !s.screen || s.screen->width <= 0 || s.screen->height <= 0) return;
    s.observer->ScreenWritten(RECT{0, 0, static_cast<int16_t>(s.screen->width), static_cast<int16_t>(s.screen->height)},
                              ScreenWrite::Drawn);
}

// An exact match among the entries in use, or -1.
int ExactInUse(const ScreenColors& c, uint32_t rgb) {
    for (int i = 0; i < 256; ++i)
        if (c.inUse[i] && c.hardware[i] == rgb) return i;
    return -1;
}

// In the background a palette takes nothing: each entry goes to the nearest entry in use.
void MapToEntriesInUse(const PaletteObj& pal) {
    const ScreenColors& c = State().colors;
    pal.mapping.resize(pal.entries.size());
    for (size_t i = 0; i < pal.entries.size(); ++i) pal.mapping[i] = NearestInUse(c, EntryColor(pal.entries[i]));
}

// In the foreground every free entry is the palette's to take: the entries held by the last
// foreground palette are freed, then each logical entry goes to an exact match among the static
// colours and the entries taken so far, else to the next free entry, else to the nearest entry
// in use. The entries freed and not taken again keep their colours, as the hardware did.
// Returns the entries whose colour changed.
UINT RealizeForeground(const PaletteObj& pal) {
    ScreenColors& c = State().colors;
    const std::array<uint32_t, 256> before = c.hardware;
    for (int i = 10; i < 246; ++i) c.inUse[i] = false;
    int nextFree = 10;
    pal.mapping.resize(pal.entries.size());
    for (size_t i = 0; i < pal.entries.size(); ++i) {
        const PALETTEENTRY& e = pal.entries[i];
        if (e.peFlags & PC_EXPLICIT) {  // the low word names a hardware entry
            pal.mapping[i] = e.peRed;
            continue;
        }
        const uint32_t rgb = EntryColor(e);
        const int exact = (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) ? -1 : ExactInUse(c, rgb);
        if (exact >= 0) {
            pal.mapping[i] = static_cast<uint8_t>(exact);
        } else if (nextFree < 246) {
            c.hardware[nextFree] = rgb;
            c.flags[nextFree] = e.peFlags;
            c.inUse[nextFree] = true;
            pal.mapping[i] = static_cast<uint8_t>(nextFree++);
        } else {
            pal.mapping[i] = NearestInUse(c, rgb);
        }
    }
    UINT changed = 0;
    for (int i = 0; i < 256; ++i) changed += c.hardware[i] != before[i];
    if (changed) {
        ++c.version;
        ScreenRecoloured();
    }
    return changed;
}

}  // namespace

std::unique_ptr<PaletteObj> MakeDefaultPalette() {
    auto p = std::make_unique<PaletteObj>();
    for (int k = 0; k < kStaticColors; ++k) {
        uint32_t c = StaticColor(k);
        p->entries.push_back({static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0});
    }
    p->systemDefault = true;
    return p;
}

const PaletteObj& DefaultPalette() { return *static_cast<PaletteObj*>(Peek(State().stock[DEFAULT_PALETTE])); }

const PaletteObj& SelectedPalette(const DCObj& dc) {
    GdiObject* o = Peek(dc.st.palette);
    if (o && o->kind == ObjKind::Palette) return *static_cast<PaletteObj*>(o);
    return DefaultPalette();
}

void SetScreenBits(int bits) {
    GdiState& s = State();
    ResetScreenColors(s.colors, bits == 8 || bits == 4 ? bits : 24);
    s.table.ForEach([](uint16_t, const GdiObject& o) {
        if (o.kind == ObjKind::Palette) static_cast<const PaletteObj&>(o).realised = false;
    });
}

const std::vector<uint8_t>& Mapping(const PaletteObj& pal) {
    const ScreenColors& c = State().colors;
    if (pal.realised && pal.mapping.size() == pal.entries.size()) return pal.mapping;
    if (pal.mappedVersion == c.version && pal.mapping.size() == pal.entries.size()) return pal.mapping;
    if (pal.systemDefault && c.bits == 8) {
        pal.mapping.resize(pal.entries.size());
        for (size_t k = 0; k < pal.entries.size(); ++k) pal.mapping[k] = static_cast<uint8_t>(StaticEntry(static_cast<int>(k)));
    } else {
        MapToEntriesInUse(pal);
    }
    pal.mappedVersion = c.version;
    return pal.mapping;
}

uint32_t EntryPixel(const PaletteObj& pal, unsigned i) {
    if (i >= pal.entries.size()) return 0;
    if (State().colors.bits == 4) return static_cast<uint32_t>(NearestOf(EntryColor(pal.entries[i]), kVgaColors, VgaColor));
    return Mapping(pal)[i];
}

uint32_t MatchColor(const PaletteObj& pal, uint32_t rgb) {
    const ScreenColors& c = State().colors;
    if (c.bits == 4) return static_cast<uint32_t>(NearestOf(rgb, kVgaColors, VgaColor));
    const std::vector<uint8_t>& map = Mapping(pal);
    if (map.empty()) return 0;
    return map[NearestOf(rgb, static_cast<int>(map.size()), [&](int i) { return c.hardware[map[i]]; })];
}

namespace {
constexpr uint32_t kKnown = 0x01000000;
constexpr size_t kCacheSlots = 4096;
}  // namespace

ColorMatch::ColorMatch(const PaletteObj& pal) {
    const ScreenColors& c = State().colors;
    if (c.bits == 4) {
        for (int i = 0; i < kVgaColors; ++i) colors_.push_back(VgaColor(i)), pixels_.push_back(static_cast<uint8_t>(i));
    } else {
        for (uint8_t entry : Mapping(pal)) colors_.push_back(c.hardware[entry]), pixels_.push_back(entry);
    }
    if (colors_.empty()) colors_.push_back(0), pixels_.push_back(0);
}

uint32_t ColorMatch::operator()(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (keys_.empty()) keys_.assign(kCacheSlots, 0), values_.assign(kCacheSlots, 0);
    const size_t slot = (rgb * 2654435761u) >> 20 & (kCacheSlots - 1);
    if (keys_[slot] == (rgb | kKnown)) return values_[slot];
    const uint8_t pixel =
        pixels_[NearestOf(rgb, static_cast<int>(colors_.size()), [&](int i) { return colors_[i]; })];
    keys_[slot] = rgb | kKnown;
    values_[slot] = pixel;
    return pixel;
}

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE FAR* lplgpl) {
    if (!lplgpl || lplgpl->palVersion != 0x300 || lplgpl->palNumEntries == 0) return nullptr;
    auto p = std::make_unique<PaletteObj>();
    p->entries.assign(lplgpl->palPalEntry, lplgpl->palPalEntry + lplgpl->palNumEntries);
    return WORD_HANDLE(HPALETTE, AddObject(std::move(p)));
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY FAR* lppe) {
    PaletteObj* p = Lookup<PaletteObj>(hpal);
    if (!p) return 0;
    UINT size = static_cast<UINT>(p->entries.size());
    if (!lppe) return size;
    if (iStart >= size) return 0;
    UINT n = std::min<UINT>(cEntries, size - iStart);
    std::memcpy(lppe, p->entries.data() + iStart, n * sizeof(PALETTEENTRY));
    return n;
}

UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, PALETTEENTRY FAR* lppe) {
    const ScreenColors& c = State().colors;
    if (!Lookup<DCObj>(hdc) || c.bits != 8) return 0;  // only a palette device has one
    if (!lppe) return 256;
    if (iStart >= 256) return 0;
    UINT n = std::min<UINT>(cEntries, 256 - iStart);
    for (UINT k = 0; k < n; ++k) {
        uint32_t rgb = c.hardware[iStart + k];
        lppe[k] = {static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb), c.flags[iStart + k]};
    }
    return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE hpal, COLORREF clrref) {
    PaletteObj* p = Lookup<PaletteObj>(hpal);
    if (!p) return 0;
    const uint32_t rgb = RgbToPixel(clrref & 0xFFFFFF);
    return static_cast<UINT>(
        NearestOf(rgb, static_cast<int>(p->entries.size()), [&](int i) { return EntryColor(p->entries[i]); }));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL fPalBack) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc || !Lookup<PaletteObj>(hpal)) return nullptr;
    WORD previous = dc->st.palette;
    dc->st.palette = HANDLE_WORD(hpal);
    dc->st.paletteBackground = fPalBack != FALSE;
    return WORD_HANDLE(HPALETTE, previous);
}

UINT WINAPI RealizePalette(HDC hdc) {
    DCObj* dc = Lookup<DCObj>(hdc);
    if (!dc) return 0;
    const PaletteObj& pal = SelectedPalette(*dc);
    // The default palette is the static colours, always there.
    if (pal.systemDefault) return 0;
    switch (State().colors.bits) {
    case 8:
        pal.realised = true;
        if (dc->st.paletteBackground) {
            MapToEntriesInUse(pal);
            return 0;
        }
        return RealizeForeground(pal);
    case 4: return 0;  // 16 fixed colours: nothing to realise
    default: return static_cast<UINT>(pal.entries.size());  // true colour: every entry as it is
    }
}

}  // extern "C"
