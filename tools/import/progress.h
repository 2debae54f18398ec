// A progress line on the terminal while many photos are imported: only when stderr is a terminal
// and there are more than a few, so that logs and pipes get the messages alone.
#pragma once

#include <cstddef>
#include <string>

namespace orvanel_import {

class Progress {
public:
    explicit Progress(size_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Step(size_t done, const std::string& name);  // "[done/total] name"
    // A message of its own line on stderr, the progress line drawn again after it.
    void Say(const std::string& message);

private:
    void Clear();
    size_t total_;
    bool shown_;
    std::string line_;
};

}  // namespace orvanel_import
