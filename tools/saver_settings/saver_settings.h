// The saver's settings file as the saver names it, for the programs beside it that write one (the
// demo, the bench): the keys from its settings header, the section and the file as its string
// resources give them, so that none of them retypes a name.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace saver_settings {

struct Names {
    std::string section;       // the saver's own section
    std::string file;          // the settings file, bare
    std::string protectedKey;  // the password protection's key
};

// Loaded once from the saver's compiled resources (saver_settings.cpp, which links them in).
// Programs made without them take the names CMake reads from the resource script
// (cmake/program_names.cmake).
const Names& SaverNames();

// The key of list entry `index` (from 0).
inline std::string ListKey(int index) {
    char key[BITMAP_KEY_SIZE];
    std::snprintf(key, sizeof key, BITMAP_KEY_FORMAT, index + 1);
    return key;
}

// The saver's section with its delay (when given), its password protection (when given) and its
// list: `pictures` in order, then, with `wholeList`, the rest of the list's keys empty.
struct Section {
    std::optional<int> delaySeconds;
    std::optional<int> passwordProtected;
    std::vector<std::string> pictures;
    bool wholeList = false;
};

inline std::string SectionText(const Names& names, const Section& s) {
    std::string text = "[" + names.section + "]\r\n";
    if (s.delaySeconds) text += std::string(SPEED_KEY) + "=" + std::to_string(*s.delaySeconds) + "\r\n";
    if (s.passwordProtected) text += names.protectedKey + "=" + std::to_string(*s.passwordProtected) + "\r\n";
    const int listed = static_cast<int>(s.pictures.size());
    for (int i = 0; i < (s.wholeList ? BITMAP_COUNT : listed) && i < BITMAP_COUNT; ++i)
        text += ListKey(i) + "=" + (i < listed ? s.pictures[i] : "") + "\r\n";
    return text;
}

// Writes the section as the whole settings file in `windowsDir`; false when it cannot.
bool WriteSettingsFile(const std::string& windowsDir, const Section& section);

}  // namespace saver_settings
