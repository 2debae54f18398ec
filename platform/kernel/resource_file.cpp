// The .res layout: each entry is DataSize and HeaderSize (DWORDs), the type and the name (each
// either 0xFFFF and a WORD number, or a NUL-terminated UTF-16 string), padding to a DWORD,
// DataVersion (DWORD), MemoryFlags and LanguageId (WORDs), Version and Characteristics
// (DWORDs); the data follows at HeaderSize, and the next entry starts at the next DWORD.
#include "kernel/resource_file.h"

#include "kernel/kernel.h"
#include "kernel/little_endian.h"

#include <cstring>

namespace win16::kernel {
namespace {

// Reads a type or name at offset pos of a header that ends at end; false when it runs over.
bool ReadId(const uint8_t* base, size_t& pos, size_t end, ResourceId& id) {
    if (pos + 2 > end) return false;
    if (ReadLe16(base + pos) == 0xFFFF) {
        if (pos + 4 > end) return false;
        id.isNumber = true;
        id.number = ReadLe16(base + pos + 2);
        pos += 4;
        return true;
    }
    id.isNumber = false;
    id.text.clear();
    for (;;) {
        if (pos + 2 > end) return false;
        uint16_t unit = ReadLe16(base + pos);
        pos += 2;
        if (unit == 0) return true;
        id.text += AnsiFromUtf16(unit);
    }
}

}  // namespace

char AnsiFromUtf16(uint16_t unit) { return AnsiCharFromUnicode(unit); }

std::vector<ResourceEntry> ParseResourceFile(const uint8_t* data, size_t size) {
    std::vector<ResourceEntry> entries;
    if (!data) return entries;
    size_t pos = 0;
    while (pos + 8 <= size) {
        uint32_t dataSize = ReadLe32(data + pos);
        uint32_t headerSize = ReadLe32(data + pos + 4);
        if (headerSize < 8 || headerSize > size - pos) break;
        size_t headerEnd = pos + headerSize;
        if (dataSize > size - headerEnd) break;
        size_t p = pos + 8;
        ResourceEntry e;
        if (!ReadId(data, p, headerEnd, e.type) || !ReadId(data, p, headerEnd, e.name)) break;
        p = (p + 3) & ~static_cast<size_t>(3);
        // DataVersion, MemoryFlags, LanguageId, Version, Characteristics.
        if (p + 16 <= headerEnd) e.language = ReadLe16(data + p + 6);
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
