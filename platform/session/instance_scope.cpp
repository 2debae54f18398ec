#include "session/instance_scope.h"

#include <cstdio>

namespace win16::session {

namespace {

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Leading zeros do not name another display: "01" is 1.
std::string Number(const std::string& digits) {
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

}  // namespace

std::string NormalizedXDisplay(const std::string& name, bool withScreen) {
    size_t colon = name.rfind(':');
    if (colon == std::string::npos) return name;
    std::string host = name.substr(0, colon);
    std::string rest = name.substr(colon + 1);
    size_t dot = rest.find('.');
    std::string display = rest.substr(0, dot);
    std::string screen = dot == std::string::npos ? "0" : rest.substr(dot + 1);
    if (!AllDigits(display) || !AllDigits(screen)) return name;
    if (host == "unix" || host == "unix/") host.clear();  // the local socket, as an empty host is
    std::string normal = host + ":" + Number(display);
    if (withScreen) normal += "." + Number(screen);
    return normal;
}

std::string InstanceScope(bool headless, uint32_t window, const char* xDisplay, const char* waylandDisplay) {
    if (headless) return "headless";
    std::string x = xDisplay ? xDisplay : "";
    if (window) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%x", window);
        return "x11:" + NormalizedXDisplay(x, false) + "/window:" + id;
    }
    if (!x.empty()) return "x11:" + NormalizedXDisplay(x, true);
    std::string wayland = waylandDisplay && *waylandDisplay ? waylandDisplay : "wayland-0";
    return "wayland:" + wayland;
}

}  // namespace win16::session
