#include "profile_keys.h"

#include <cstddef>

#include "win16.h"

namespace orvanel_import {

std::vector<std::string> ProfileKeys(const char* section, const char* file) {
    for (size_t size = 8192;; size *= 4) {
        std::vector<char> buf(size);
        int n = GetPrivateProfileString(section, nullptr, "", buf.data(), static_cast<int>(size), file);
        if (static_cast<size_t>(n) + 2 >= size && size < (64u << 20)) continue;
        std::vector<std::string> keys;
        for (int i = 0; i < n;) {
            std::string key(buf.data() + i);
            i += static_cast<int>(key.size()) + 1;
            if (!key.empty()) keys.push_back(key);
        }
        return keys;
    }
}

}  // namespace orvanel_import
