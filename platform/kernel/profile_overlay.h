// Values that stand in for keys of a settings file for this run only: the platform's options
// (a pictures folder, a delay) reach the program as the settings it already reads, while the
// file itself, its password and its own list, is neither read for those keys nor rewritten.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace win16::kernel {

// file is a bare settings file name (matched without case); keys of `section` in `values` read
// as given. Replaces any earlier overlay.
void SetProfileOverlay(const std::string& file, const std::string& section,
                       const std::map<std::string, std::string>& values);
void ClearProfileOverlay();
std::optional<std::string> OverlaidProfileValue(const char* file, const char* section, const char* key);

// A directory searched for bare file names before all others (the pictures an overlay lists).
void SetFirstSearchDirectory(const std::string& dir);
const std::string& FirstSearchDirectory();

}  // namespace win16::kernel
