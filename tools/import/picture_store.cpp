#include "picture_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

#include "bmp/bmp_writer.h"
#include "profile_keys.h"
#include "win16.h"

namespace orvanel_import {
namespace {

const char kRecordFile[] = "imported.ini";
const char kRecordSection[] = "Pictures";
constexpr int kMaxNumber = 99999;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// orvNNNNN.bmp, five digits.
bool OurPattern(const std::string& name) {
    std::string n = Lower(name);
    if (n.size() != 12 || n.compare(0, 3, "orv") != 0 || n.compare(8, 4, ".bmp") != 0) return false;
    return std::all_of(n.begin() + 3, n.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

std::string Absolute(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

// The record keeps the source on one line.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = '?';
    return s;
}

// A 24-bit bitmap file with the 40-byte BITMAPINFOHEADER, rows bottom first.
std::vector<uint8_t> EncodeBmp24(const Picture& picture) {
    bmp::BmpFile file;
    file.width = picture.width;
    file.height = picture.height;
    file.bitCount = 24;
    file.bits = bmp::PackRows(picture.width, picture.height, 24, [&](int x, int y) {
        const uint8_t* p = picture.rgb.data() + (static_cast<size_t>(y) * picture.width + x) * 3;
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    });
    return bmp::EncodeBmp(file);
}

}  // namespace

PictureStore::PictureStore(std::string windowsDir) : dir_(std::move(windowsDir)) {
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d)) taken_.insert(Lower(e->d_name));
        closedir(d);
    }
    for (const std::string& key : ProfileKeys(kRecordSection, kRecordFile)) {
        if (!OurPattern(key)) continue;
        char source[PATH_MAX + 16];
        GetPrivateProfileString(kRecordSection, key.c_str(), "", source, sizeof source, kRecordFile);
        record_.emplace_back(Lower(key), source);
    }
}

PictureStore::~PictureStore() {
    if (committed_) return;
    for (const Prepared& p : prepared_) unlink(p.temp.c_str());
}

bool PictureStore::Ours(const std::string& name) const {
    return std::any_of(record_.begin(), record_.end(), [&](const auto& r) { return r.first == Lower(name); });
}

std::string PictureStore::NameFor(const std::string& sourcePath) {
    std::string source = OneLine(Absolute(sourcePath));
    for (const auto& [name, from] : record_) {
        if (from == source && taken_.count(name)) return name;
    }
    for (int n = 1; n <= kMaxNumber; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "orv%05d.bmp", n);
        if (taken_.count(name) || Ours(name)) continue;
        taken_.insert(name);
        return name;
    }
    return {};
}

bool PictureStore::Prepare(const std::string& name, const std::string& sourcePath, const Picture& picture,
                           std::string& error) {
    if (std::any_of(prepared_.begin(), prepared_.end(), [&](const Prepared& p) { return p.name == name; })) return true;
    std::string path = dir_ + "/" + name;
    struct stat st;
    bool existed = lstat(path.c_str(), &st) == 0;
    if (existed && (!Ours(name) || !S_ISREG(st.st_mode))) {
        error = path + " was not made by orvanel-import; it is left alone";
        return false;
    }
    std::string temp = dir_ + "/." + name + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write in " + dir_ + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes = EncodeBmp24(picture);
    bool ok = fchmod(fd, 0644) == 0;
    FILE* out = ok ? fdopen(fd, "wb") : nullptr;
    ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
         fsync(fd) == 0;
    int saved = errno;
    ok = (out ? std::fclose(out) : close(fd)) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        error = "cannot write " + path + ": " + std::strerror(saved);
        return false;
    }
    prepared_.push_back({name, temp, OneLine(Absolute(sourcePath)), existed});
    return true;
}

bool PictureStore::Commit(std::string& error) {
    size_t recorded = 0;
    for (; recorded < prepared_.size(); ++recorded) {
        const Prepared& p = prepared_[recorded];
        if (!WritePrivateProfileString(kRecordSection, p.name.c_str(), p.source.c_str(), kRecordFile)) break;
    }
    size_t placed = 0;
    if (recorded == prepared_.size()) {
        for (; placed < prepared_.size(); ++placed) {
            const Prepared& p = prepared_[placed];
            if (rename(p.temp.c_str(), (dir_ + "/" + p.name).c_str()) != 0) break;
        }
    }
    if (placed == prepared_.size()) {
        committed_ = true;
        for (const Prepared& p : prepared_) {
            if (!Ours(p.name)) record_.emplace_back(p.name, p.source);
        }
        return true;
    }
    error = recorded < prepared_.size() ? "cannot record the pictures in " + dir_ + "/" + kRecordFile
                                        : "cannot put the pictures in place in " + dir_ + ": " + std::strerror(errno);
    // Nothing half done: the pictures placed so far that are new go again, with their record.
    for (size_t i = 0; i < prepared_.size(); ++i) {
        const Prepared& p = prepared_[i];
        if (i < placed && !p.existed) unlink((dir_ + "/" + p.name).c_str());
        if (i < recorded && !p.existed && !Ours(p.name))
            WritePrivateProfileString(kRecordSection, p.name.c_str(), nullptr, kRecordFile);
    }
    return false;
}

void PictureStore::Rollback() {
    for (const Prepared& p : prepared_) {
        if (p.existed) continue;
        unlink((dir_ + "/" + p.name).c_str());
        WritePrivateProfileString(kRecordSection, p.name.c_str(), nullptr, kRecordFile);
    }
}

void PictureStore::RemoveUnlisted(const std::vector<std::string>& listed) {
    std::set<std::string> keep;
    for (const std::string& name : listed) keep.insert(Lower(name));
    for (const auto& [name, source] : record_) {
        if (keep.count(name)) continue;
        std::string path = dir_ + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
        WritePrivateProfileString(kRecordSection, name.c_str(), nullptr, kRecordFile);
    }
}

}  // namespace orvanel_import
