// A settings file's bytes on the host, read afresh by every call and replaced whole by writers.
#pragma once

#include <functional>
#include <string>

namespace win16::kernel {

// The file as it is now, or empty when it is missing, not a regular file or unreadable. Readers
// take no lock: a writer replaces the file by a rename, so a reader sees the old or the new one.
std::string ReadProfileFile(const std::string& path);

// A read-modify-write of the settings file at path, one writer at a time across processes.
// edit gets the current bytes (empty for a new file) and gives the new ones, or returns false to
// leave the file as it is (the update then succeeds without writing). The update fails, and the
// file keeps its old bytes, when it is not a regular file, is read-only (no write permission,
// even for root, as the DOS attribute) or lies in a read-only directory.
bool UpdateProfileFile(const std::string& path, const std::function<bool(std::string& bytes)>& edit);

}  // namespace win16::kernel
