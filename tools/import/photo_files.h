// The photos named on the command line: files as given, folders as the photos they hold.
#pragma once

#include <string>
#include <vector>

namespace orvanel_import {

struct Photo {
    std::string path;
};

// Inputs in order; a folder gives its files with a picture's extension in name order (never
// hidden files), then, when `recursive`, those of each subfolder in name order, depth first
// (each folder once, whatever links lead back to it). Inputs that do not exist, and folders
// that give no photo (saying why: their subfolders hold photos, try -r; or no file has a
// photo's extension), are reported in `problems`.
// `inSubfolders` counts the photos of folders that gave none but whose subfolders hold some.
std::vector<Photo> ExpandInputs(const std::vector<std::string>& inputs, bool recursive, std::vector<std::string>& problems,
                                size_t& inSubfolders);

}  // namespace orvanel_import
