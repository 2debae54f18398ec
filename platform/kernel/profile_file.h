// A settings file's bytes on the host, read afresh by every call and replaced whole by writers.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace win16::kernel {

// No real settings file comes near this; one larger (a sparse file of a gigabyte, junk) is read as
// missing and never written, so that reading it costs neither time nor memory and nothing in it
// is rewritten.
constexpr off_t kMaxProfileBytes = off_t{16} << 20;

// The file as it is now, or empty when it is missing, not a regular file, unreadable or larger
// than kMaxProfileBytes (said once on stderr). Readers
// take no lock: a writer replaces the file by a rename, so a reader sees the old or the new one.
std::string ReadProfileFile(const std::string& path);

// A read-modify-write of the settings file at path, one writer at a time across processes.
// edit gets the current bytes (empty for a new file) and gives the new ones, or returns false to
// leave the file as it is (the update then succeeds without writing). The update fails, and the
// file keeps its old bytes, when it is not a regular file, is larger than kMaxProfileBytes, is
// read-only (no write permission, even for root, as the DOS attribute), or is missing from a
// read-only directory. A writable file in a directory that takes no new file is written in place.
bool UpdateProfileFile(const std::string& path, const std::function<bool(std::string& bytes)>& edit);

}  // namespace win16::kernel
