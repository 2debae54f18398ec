#include "photo_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "photo_decoder.h"

namespace orvanel_import {
namespace {

struct FolderWalk {
    bool recursive;
    std::vector<Photo>& photos;
    std::vector<std::string>& problems;
    std::set<std::pair<dev_t, ino_t>> seen;  // folders walked, against links in a circle
    size_t otherFiles = 0;                   // files without a photo's extension
    size_t belowPhotos = 0;                  // photos in subfolders not walked
    std::vector<std::string> notWalked;      // subfolders left out without -r

    // Walks (or, when !walk, only counts the photos of) a folder and its subfolders.
    void Folder(const std::string& folder, bool walk) {
        struct stat st;
        if (stat(folder.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
        DIR* d = opendir(folder.c_str());
        if (!d) {
            if (walk) problems.push_back(folder + ": cannot read the folder (" + std::strerror(errno) + ")");
            return;
        }
        std::vector<std::string> files, folders;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.empty() || name[0] == '.') continue;
            std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
            if (stat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) folders.push_back(path);
            else if (S_ISREG(st.st_mode) && HasPhotoExtension(name)) files.push_back(path);
            else if (S_ISREG(st.st_mode) && walk) ++otherFiles;
        }
        closedir(d);
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        if (walk) {
            for (std::string& p : files) photos.push_back({std::move(p)});
        } else {
            belowPhotos += files.size();
        }
        for (std::string& sub : folders) {
            if (walk && !recursive) notWalked.push_back(std::move(sub));
            else Folder(sub, walk);
        }
    }
};

}  // namespace

std::vector<Photo> ExpandInputs(const std::vector<std::string>& inputs, bool recursive, std::vector<std::string>& problems,
                                size_t& inSubfolders) {
    std::vector<Photo> photos;
    inSubfolders = 0;
    for (const std::string& input : inputs) {
        struct stat st;
        if (stat(input.c_str(), &st) != 0) {
            problems.push_back(input + ": " + std::strerror(errno));
        } else if (S_ISDIR(st.st_mode)) {
            FolderWalk walk{recursive, photos, problems};
            size_t before = photos.size();
            walk.Folder(input, true);
            if (photos.size() > before) continue;
            // Nothing here: the subfolders are counted, to say whether -r would help.
            for (const std::string& sub : walk.notWalked) walk.Folder(sub, false);
            inSubfolders += walk.belowPhotos;
            if (walk.belowPhotos)
                problems.push_back(input + ": no photos in this folder itself, but its subfolders hold " +
                                   std::to_string(walk.belowPhotos) + "; try -r (--recursive)");
            else
                problems.push_back(input + ": no photos here" + std::string(recursive ? " or in its subfolders" : "") +
                                   (walk.otherFiles ? " (" + std::to_string(walk.otherFiles) +
                                                          " files, none with a photo's extension such as .jpg or .png)"
                                                    : ""));
        } else {
            photos.push_back({input});
        }
    }
    return photos;
}

}  // namespace orvanel_import
