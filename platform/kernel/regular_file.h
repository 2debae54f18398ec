// Opening host files that must be plain files. A settings or bitmap file may have been replaced
// by a FIFO, a device, a socket or a directory (by accident or on purpose); opening one of those
// could wait for ever (a FIFO without a writer) or wake a device. These opens never wait and
// give back only regular files.
#pragma once

#include <sys/stat.h>

#include <string>

#include "kernel/unique_fd.h"

namespace win16::kernel {

// open(path, flags, createMode) for a regular file only: anything else is never opened for
// reading or writing (an existing name is looked at through an O_PATH descriptor first) and
// fails with errno EACCES, as a file DOS cannot open. The descriptor is close-on-exec and
// blocking. st, when given, receives the file's status.
UniqueFd OpenRegularFile(const std::string& path, int flags, mode_t createMode = 0, struct stat* st = nullptr);

// The whole of a regular file. Missing: the name does not exist; Refused: it is not a regular
// file or cannot be read; TooLarge: it holds more than maxBytes (nothing of it is read).
enum class FileRead { Read, Missing, Refused, TooLarge };
FileRead ReadRegularFile(const std::string& path, std::string& out, struct stat* st = nullptr,
                         off_t maxBytes = -1);

}  // namespace win16::kernel
