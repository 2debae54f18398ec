// The command line of orvanel-import.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "size.h"

namespace orvanel_import {

struct Options {
    std::optional<Size> size;         // --size WxH; else the saver's screen
    bool add = false;                 // --add: after the pictures already listed
    bool recursive = false;           // -r, --recursive: the photos of subfolders too
    bool shuffle = false;             // --shuffle: a random pick, in random order
    std::optional<uint64_t> seed;     // --seed N: the pick of --shuffle (implied), repeatable
    std::optional<size_t> jobs;       // --jobs N: photos decoded at once; else one a core
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;  // photos and folders, in order
};

// "WxH" with both sides from 1 to 32767 (the saver's 16-bit coordinates).
std::optional<Size> ParseSize(const std::string& text);
// A decimal number from 0 to 2^64 - 1.
std::optional<uint64_t> ParseSeed(const std::string& text);
// A decimal number from 1 to kMostJobs.
std::optional<size_t> ParseJobs(const std::string& text);
constexpr size_t kMostJobs = 256;

// Options from argv; nullopt with the reason in `error` when they do not parse.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

extern const char kUsage[];

}  // namespace orvanel_import
