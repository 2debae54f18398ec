#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace orvanel_import {

constexpr size_t kQuietUpTo = 3;

Progress::Progress(size_t total) : total_(total), shown_(total > kQuietUpTo && isatty(STDERR_FILENO)) {}

Progress::~Progress() { Clear(); }

void Progress::Clear() {
    if (shown_ && !line_.empty()) std::fputs("\r\033[K", stderr);
}

void Progress::Step(size_t done, const std::string& name) {
    if (!shown_) return;
    std::string base = name.substr(name.find_last_of('/') + 1);
    if (base.size() > 50) base = base.substr(0, 47) + "...";
    line_ = "[" + std::to_string(done) + "/" + std::to_string(total_) + "] " + base;
    std::fprintf(stderr, "\r\033[K%s", line_.c_str());
    std::fflush(stderr);
}

void Progress::Say(const std::string& message) {
    Clear();
    std::fprintf(stderr, "orvanel-import: %s\n", message.c_str());
    if (shown_ && !line_.empty()) std::fputs(line_.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace orvanel_import
