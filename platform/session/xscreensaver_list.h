// Putting the saver in the user's xscreensaver list: the "programs" resource of ~/.xscreensaver,
// which is where xscreensaver takes its list from (its .xml files only describe the settings).
#pragma once

#include <optional>
#include <string>

namespace win16::session {

// The list's line for the saver, as xscreensaver's own file writes one.
std::string XscreensaverEntry(const std::string& command);

// Whether a "programs" value already holds an entry whose command is the saver (any path to an
// executable named "orvanel", enabled or not, behind "env" and its variables or not).
bool ListsOrvanel(const std::string& resourceFile);

// The bytes of ~/.xscreensaver with `entry` added at the end of its programs list; every byte
// that was there stays, in order (so "selected", an index into the list, still names the same
// program). A file without a programs resource gets one: xscreensaver's default list, taken
// from its app-defaults file, then the entry. No file at all (nullopt) becomes a new one that
// holds that resource. Returns nullopt with `error` set when the defaults are needed and hold
// no list.
std::optional<std::string> AddToXscreensaverFile(const std::optional<std::string>& userFile,
                                                 const std::string& appDefaults, const std::string& entry,
                                                 std::string& error);

// The whole command: reads and writes ~/.xscreensaver, says what it did on stdout, and whether
// xscreensaver's daemon must be restarted. Returns the exit code.
int AddToXscreensaver(const std::string& orvanelPath);

}  // namespace win16::session
