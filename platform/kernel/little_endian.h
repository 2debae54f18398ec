// The one reader of little-endian data: the fields of the .res format, dialog templates, string
// tables, bitmap headers and icon directories, from bytes that need not be aligned.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace win16 {

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A whole record (BITMAPINFOHEADER and the like) as it is stored: the record's own layout is
// little-endian, as this host is.
template <typename T>
T ReadAt(const void* p) {
    static_assert(std::endian::native == std::endian::little, "records are read in the host's byte order");
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace win16
