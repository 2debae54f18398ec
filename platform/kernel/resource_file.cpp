// The .res layout: each entry is DataSize and HeaderSize (DWORDs), the type and the name (each
// either 0xFFFF and a WORD number, or a NUL-terminated UTF-16 string), padding to a DWORD,
// DataVersion (DWORD), MemoryFlags and LanguageId (WORDs), Version and Characteristics
// (DWORDs); the data follows at HeaderSize, and the next entry starts at the next DWORD.
#include "kernel/resource_file.h"

#include <cstring>

namespace win16::kernel {
namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Dword(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Reads a type or name at offset pos of a header that ends at end; false when it runs over.
bool ReadId(const uint8_t* base, size_t& pos, size_t end, ResourceId& id) {
    if (pos + 2 > end) return false;
    if (Word(base + pos) == 0xFFFF) {
        if (pos + 4 > end) return false;
        id.isNumber = true;
        id.number = Word(base + pos + 2);
        pos += 4;
        return true;
    }
    id.isNumber = false;
    id.text.clear();
    for (;;) {
        if (pos + 2 > end) return false;
        uint16_t unit = Word(base + pos);
        pos += 2;
        if (unit == 0) return true;
        id.text += AnsiFromUtf16(unit);
    }
}

}  // namespace

char AnsiFromUtf16(uint16_t unit) {
    // The characters of 0x80-0x9F in code page 1252, and the five it leaves unassigned, which
    // convert to and from the same control code points.
    static const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == unit) return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::vector<ResourceEntry> ParseResourceFile(const uint8_t* data, size_t size) {
    std::vector<ResourceEntry> entries;
    if (!data) return entries;
    size_t pos = 0;
    while (pos + 8 <= size) {
        uint32_t dataSize = Dword(data + pos);
        uint32_t headerSize = Dword(data + pos + 4);
        if (headerSize < 8 || headerSize > size - pos) break;
        size_t headerEnd = pos + headerSize;
        if (dataSize > size - headerEnd) break;
        size_t p = pos + 8;
        ResourceEntry e;
        if (!ReadId(data, p, headerEnd, e.type) || !ReadId(data, p, headerEnd, e.name)) break;
        p = (p + 3) & ~static_cast<size_t>(3);
        // DataVersion, MemoryFlags, LanguageId, Version, Characteristics.
        if (p + 16 <= headerEnd) e.language = Word(data + p + 6);
        e.data = data + headerEnd;
        e.size = dataSize;
        bool empty = e.type.isNumber && e.type.number == 0 && e.name.isNumber && e.name.number == 0;
        if (!empty) entries.push_back(std::move(e));
        size_t next = headerEnd + dataSize;
        next = (next + 3) & ~static_cast<size_t>(3);
        if (next <= pos) break;
        pos = next;
    }
    return entries;
}

}  // namespace win16::kernel
