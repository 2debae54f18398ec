// The saver's list of pictures: the BITMAP_COUNT keys of its section of its settings file, named
// as the saver names them (its settings header and string resources), read through the
// platform's profile functions and written by its settings-file code, so that the saver and its
// dialog see an ordinary list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace orvanel_import {

constexpr size_t kListSize = BITMAP_COUNT;

// The saver's settings file ("control.ini"), as its resources name it.
const char* SettingsFileName();
// The key of entry i (from 0).
std::string ListKey(size_t i);

// One key: its value, or nullopt when the key is missing from the file.
using ListEntries = std::vector<std::optional<std::string>>;

ListEntries ReadList();  // kListSize entries
// The entries a picture is shown for: neither missing, empty nor "none" (the dialog's word for
// a missing key).
bool Listed(const std::optional<std::string>& entry);

// Whether the settings file can be written: the Windows directory and the file, if it exists,
// are writable (a file without write permission counts as read-only, as on DOS).
bool ListWritable(const std::string& windowsDir, std::string& error);

// Writes all kListSize keys in one write of the file: a kill or a failure leaves the old list
// whole, else the new one is there whole. The section's other keys stay as they are.
bool WriteList(const std::string& windowsDir, const std::vector<std::string>& values);

}  // namespace orvanel_import
