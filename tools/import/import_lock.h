// One import at a time in a Windows directory: an flock on a lock file of the tool's own in it
// (.orvanel-import.lock), held from before the list is read until the new list and its pictures
// are in place, so that a second import builds on what the first wrote. The settings files'
// own lock (on the directory) is taken only around each write, so the saver's dialog is never
// kept waiting on an import.
#pragma once

#include <string>

#include "kernel/unique_fd.h"

namespace orvanel_import {

class ImportLock {
public:
    // Waits for the lock; says on stderr that it waits when another import holds it. !Held()
    // with the reason in `error` when the lock file cannot be made.
    ImportLock(const std::string& windowsDir, std::string& error);
    bool Held() const { return static_cast<bool>(fd_); }

private:
    win16::kernel::UniqueFd fd_;
};

extern const char kLockFileName[];

}  // namespace orvanel_import
