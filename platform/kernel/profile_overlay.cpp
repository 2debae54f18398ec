#include "kernel/profile_overlay.h"

#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

struct Overlay {
    std::string file, section;
    std::map<std::string, std::string> values;  // keys upper-cased
    std::string firstDirectory;
};

Overlay& State() {
    static Overlay overlay;
    return overlay;
}

std::string Upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = AnsiToUpper(c);
    return out;
}

}  // namespace

void SetProfileOverlay(const std::string& file, const std::string& section,
                       const std::map<std::string, std::string>& values) {
    Overlay& o = State();
    o.file = Upper(file);
    o.section = Upper(section);
    o.values.clear();
    for (const auto& [key, value] : values) o.values[Upper(key)] = value;
}

void ClearProfileOverlay() {
    Overlay& o = State();
    o.file.clear();
    o.section.clear();
    o.values.clear();
}

std::optional<std::string> OverlaidProfileValue(const char* file, const char* section, const char* key) {
    const Overlay& o = State();
    if (o.values.empty() || !file || !section || !key) return std::nullopt;
    if (Upper(file) != o.file || Upper(section) != o.section) return std::nullopt;
    auto it = o.values.find(Upper(key));
    if (it == o.values.end()) return std::nullopt;
    return it->second;
}

void SetFirstSearchDirectory(const std::string& dir) { State().firstDirectory = dir; }

const std::string& FirstSearchDirectory() { return State().firstDirectory; }

}  // namespace win16::kernel
