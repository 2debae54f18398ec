// The command line of orvanel-import.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanel_import {

struct Size {
    int width = 0;
    int height = 0;
};

struct Options {
    std::optional<Size> size;         // --size WxH; else the saver's screen
    bool add = false;                 // --add: after the pictures already listed
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;  // photos and folders, in order
};

// "WxH" with both sides from 1 to 32767 (the saver's 16-bit coordinates).
std::optional<Size> ParseSize(const std::string& text);

// Options from argv; nullopt with the reason in `error` when they do not parse.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

extern const char kUsage[];

}  // namespace orvanel_import
