// The saver's list of pictures, BITMAP1 to BITMAP15 in its section of control.ini, read and
// written through the platform's profile functions, so that the saver and its dialog see an
// ordinary list.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanel_import {

constexpr int kListSize = 15;

// One key: its value, or nullopt when the key is missing from the file.
using ListEntries = std::vector<std::optional<std::string>>;

ListEntries ReadList();  // kListSize entries
// The entries a picture is shown for: neither missing, empty nor "none" (the dialog's word for
// a missing key).
bool Listed(const std::optional<std::string>& entry);

// Whether control.ini can be written: the Windows directory and the file, if it exists, are
// writable (a file without write permission counts as read-only, as on DOS).
bool ListWritable(const std::string& windowsDir, std::string& error);

// Writes every key; when one write fails, the keys already written get their old values back (a
// missing key is removed again), and false is returned.
bool WriteList(const std::vector<std::string>& values, const ListEntries& before);

}  // namespace orvanel_import
