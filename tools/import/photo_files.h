// The photos named on the command line: files as given, folders as the photos they hold.
#pragma once

#include <string>
#include <vector>

namespace orvanel_import {

struct Photo {
    std::string path;
};

// Inputs in order; a folder gives its files with a picture's extension, in name order (not its
// subfolders, nor hidden files). Inputs that do not exist are reported in `problems`.
std::vector<Photo> ExpandInputs(const std::vector<std::string>& inputs, std::vector<std::string>& problems);

}  // namespace orvanel_import
