// The module's compiled resources: a .res image as a resource compiler writes it, a sequence
// of entries each naming its type and name (a number or a string) and carrying its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16::kernel {

// A type or name: a number, or a string (kept in Windows ANSI).
struct ResourceId {
    bool isNumber = true;
    uint16_t number = 0;
    std::string text;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Reads every well-formed entry of the image, skipping the empty first one. Parsing stops at
// the first entry whose sizes run past the end; the entries before it stay usable.
std::vector<ResourceEntry> ParseResourceFile(const uint8_t* data, size_t size);

// UTF-16 text to Windows ANSI (code page 1252); characters it lacks become '?'.
char AnsiFromUtf16(uint16_t unit);

}  // namespace win16::kernel
