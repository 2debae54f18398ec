// Temporary pictures removed when the import is stopped (SIGINT, SIGTERM, SIGHUP): the signals
// are blocked in every thread and taken by one thread of its own with sigwait, which removes the
// files named so far and then ends the process by the same signal. Nothing runs in a signal
// handler, so the files' list is an ordinary one under a mutex; the import holds that mutex while
// it puts pictures and list in place, so that a signal ends it before or after, never between.
// (SIGKILL cannot be caught: the next import removes what such a run left.)
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace orvanel_import {

class InterruptCleanup {
public:
    InterruptCleanup();  // before any other thread starts, so that each inherits the mask
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

    // mkstemp(pattern), the file named for removal at once (no stop comes in between).
    int MakeTemporary(std::string& pattern);
    void Forget(const std::string& path);
    // Held, a stop waits: for the steps that must not be cut in two.
    std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock<std::recursive_mutex>(mutex_); }

private:
    static void* Watch(void* self);
    sigset_t signals_;
    sigset_t before_;
    pthread_t thread_;
    bool started_ = false;
    std::atomic<bool> ending_{false};
    std::recursive_mutex mutex_;  // the holder of Hold may still add and forget files
    std::vector<std::string> files_;
};

}  // namespace orvanel_import
