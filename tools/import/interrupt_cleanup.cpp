#include "interrupt_cleanup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace orvanel_import {

// SIGUSR1 only tells the thread to end with the import.
InterruptCleanup::InterruptCleanup() {
    sigemptyset(&signals_);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&signals_, s);
    pthread_sigmask(SIG_BLOCK, &signals_, &before_);
    started_ = pthread_create(&thread_, nullptr, Watch, this) == 0;
}

InterruptCleanup::~InterruptCleanup() {
    if (started_) {
        ending_ = true;
        pthread_kill(thread_, SIGUSR1);
        pthread_join(thread_, nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int InterruptCleanup::MakeTemporary(std::string& pattern) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    int fd = mkstemp(pattern.data());
    if (fd >= 0) files_.push_back(pattern);
    return fd;
}

void InterruptCleanup::Forget(const std::string& path) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
}

void* InterruptCleanup::Watch(void* self) {
    auto* me = static_cast<InterruptCleanup*>(self);
    int signal = 0;
    for (;;) {
        if (sigwait(&me->signals_, &signal) != 0) continue;
        if (signal != SIGUSR1) break;
        if (me->ending_) return nullptr;  // another's SIGUSR1 is ignored
    }
    me->mutex_.lock();  // kept: the import stops here, whatever it was doing
    for (const std::string& file : me->files_) unlink(file.c_str());
    // Ended by the signal itself, so that whoever sent it sees it did.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(signal, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace orvanel_import
