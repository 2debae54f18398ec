#include "photo_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvanel_import {
namespace {

bool HasPictureExtension(const std::string& name) {
    static const char* const kExtensions[] = {"jpg", "jpeg", "jpe", "jfif", "png", "webp", "tif", "tiff", "heic",
                                              "heif", "avif", "gif", "bmp", "jp2", "j2k", "jxl", "ppm", "pgm"};
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::find_if(std::begin(kExtensions), std::end(kExtensions),
                        [&](const char* e) { return ext == e; }) != std::end(kExtensions);
}

void AddFolder(const std::string& folder, std::vector<Photo>& photos, std::vector<std::string>& problems) {
    DIR* d = opendir(folder.c_str());
    if (!d) {
        problems.push_back(folder + ": cannot read the folder (" + std::strerror(errno) + ")");
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.empty() || name[0] == '.' || !HasPictureExtension(name)) continue;
        std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(path);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (std::string& p : names) photos.push_back({std::move(p)});
}

}  // namespace

std::vector<Photo> ExpandInputs(const std::vector<std::string>& inputs, std::vector<std::string>& problems) {
    std::vector<Photo> photos;
    for (const std::string& input : inputs) {
        struct stat st;
        if (stat(input.c_str(), &st) != 0) {
            problems.push_back(input + ": " + std::strerror(errno));
        } else if (S_ISDIR(st.st_mode)) {
            AddFolder(input, photos, problems);
        } else {
            photos.push_back({input});
        }
    }
    return photos;
}

}  // namespace orvanel_import
