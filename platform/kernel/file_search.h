// DOS names on the host file system: backslashes, drive letters, letter case that does not
// matter, and the search Windows makes for a name without a directory.
#pragma once

#include <string>
#include <vector>

namespace win16::kernel {

// True when the name says where it is: it has a / or \ or starts with a drive letter.
bool HasDirectory(const std::string& dosName);

// The host path for a file to be created: every directory must exist (matched without regard
// to case); the last part is the existing entry that matches, else the name as given. Empty
// when a directory is missing.
std::string HostPathForCreate(const std::string& dosName, const std::string& directory);

// The directories searched for a name without a directory, in order: current, Windows, system,
// then each directory of the host's PATH.
std::vector<std::string> SearchDirectories();

// The host path of the regular file a name names: a name with a directory as given (relative to
// the current directory), a bare name along SearchDirectories(). Empty when none is found.
std::string SearchFile(const std::string& dosName);

std::string CurrentDirectoryPath();

}  // namespace win16::kernel
