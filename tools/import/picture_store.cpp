#include "picture_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos_names.h"
#include "profile_keys.h"
#include "settings_edit.h"
#include "win16.h"

namespace orvanel_import {
namespace {

const char kRecordFile[] = "imported.ini";
const char kRecordSection[] = "Pictures";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '~';
}

// NAME.BMP: one to eight of the characters our names use, the extension in any case.
bool PictureName(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 || Lower(name.substr(dot)) != ".bmp") return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), NameChar);
}

// The names of earlier versions, orvNNNNN.bmp: still ours, but a photo imported again is named
// after itself instead.
bool NumberedName(const std::string& name) {
    std::string n = Lower(name);
    return n.size() == 12 && n.compare(0, 3, "orv") == 0 && n.compare(8, 4, ".bmp") == 0 &&
           std::all_of(n.begin() + 3, n.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// .NAME.BMP.XXXXXX, as Prepare makes them (mkstemp's six letters and digits).
bool TemporaryName(const std::string& entry) {
    if (entry.size() < 2 + 7 || entry[0] != '.') return false;
    std::string suffix = entry.substr(entry.size() - 7);
    if (suffix[0] != '.' || !std::all_of(suffix.begin() + 1, suffix.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    return PictureName(entry.substr(1, entry.size() - 8));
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

}  // namespace

PictureStore::PictureStore(std::string windowsDir, InterruptCleanup& cleanup)
    : dir_(std::move(windowsDir)), cleanup_(cleanup) {
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d)) taken_.insert(Lower(e->d_name));
        closedir(d);
    }
    for (const std::string& key : ProfileKeys(kRecordSection, kRecordFile)) {
        if (!PictureName(key)) continue;
        char source[PATH_MAX + 16];
        GetPrivateProfileString(kRecordSection, key.c_str(), "", source, sizeof source, kRecordFile);
        record_.emplace_back(key, source);
    }
}

PictureStore::~PictureStore() {
    if (committed_) return;
    for (const Prepared& p : prepared_) {
        unlink(p.temp.c_str());
        cleanup_.Forget(p.temp);
    }
}

bool PictureStore::RemoveLeftovers() {
    std::vector<std::string> stale;
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d))
            if (TemporaryName(e->d_name)) stale.push_back(e->d_name);
        closedir(d);
    }
    for (const std::string& name : stale) {
        std::string path = dir_ + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
        taken_.erase(Lower(name));
    }
    return !stale.empty();
}

bool PictureStore::Ours(const std::string& name) const {
    return std::any_of(record_.begin(), record_.end(), [&](const auto& r) { return Lower(r.first) == Lower(name); });
}

std::string PictureStore::NameFor(const std::string& sourcePath) {
    std::string source = OneLine(Absolute(sourcePath));
    for (const auto& [name, from] : record_) {
        if (from == source && taken_.count(Lower(name)) && !NumberedName(name)) return name;
    }
    std::string name = UniqueDosName(DosStem(sourcePath), [&](const std::string& n) { return taken_.count(Lower(n)) > 0; });
    if (!name.empty()) taken_.insert(Lower(name));
    return name;
}

bool PictureStore::Prepare(const std::string& name, const std::string& sourcePath, const std::vector<uint8_t>& bytes,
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
    int fd = cleanup_.MakeTemporary(temp);
    if (fd < 0) {
        error = "cannot write in " + dir_ + ": " + std::strerror(errno);
        return false;
    }
    bool ok = fchmod(fd, 0644) == 0;
    FILE* out = ok ? fdopen(fd, "wb") : nullptr;
    ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
         fsync(fd) == 0;
    int saved = errno;
    ok = (out ? std::fclose(out) : close(fd)) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        cleanup_.Forget(temp);
        error = "cannot write " + path + ": " + std::strerror(saved);
        return false;
    }
    prepared_.push_back({name, temp, OneLine(Absolute(sourcePath)), existed});
    return true;
}

bool PictureStore::Commit(std::string& error) {
    // Recorded before they are put in place: a picture of ours is never in place unrecorded.
    bool recorded = EditSettingsFile(dir_, kRecordFile, [&](win16::kernel::IniFile& ini) {
        for (const Prepared& p : prepared_) ini.SetValue(kRecordSection, p.name, p.source);
    });
    size_t placed = 0;
    if (recorded) {
        for (; placed < prepared_.size(); ++placed) {
            const Prepared& p = prepared_[placed];
            if (rename(p.temp.c_str(), (dir_ + "/" + p.name).c_str()) != 0) break;
            cleanup_.Forget(p.temp);
        }
    }
    if (placed == prepared_.size()) {
        committed_ = true;
        for (const Prepared& p : prepared_) {
            if (!Ours(p.name)) record_.emplace_back(p.name, p.source);
        }
        return true;
    }
    error = !recorded ? "cannot record the pictures in " + dir_ + "/" + kRecordFile
                      : "cannot put the pictures in place in " + dir_ + ": " + std::strerror(errno);
    // Nothing half done: the pictures placed so far that are new go again, with their record.
    std::vector<std::string> unrecord;
    for (size_t i = 0; i < prepared_.size(); ++i) {
        const Prepared& p = prepared_[i];
        if (i < placed && !p.existed) unlink((dir_ + "/" + p.name).c_str());
        if (recorded && !p.existed && !Ours(p.name)) unrecord.push_back(p.name);
    }
    Forget(unrecord);
    return false;
}

void PictureStore::Rollback() {
    std::vector<std::string> unrecord;
    for (const Prepared& p : prepared_) {
        if (p.existed) continue;
        unlink((dir_ + "/" + p.name).c_str());
        unrecord.push_back(p.name);
    }
    Forget(unrecord);
}

void PictureStore::RemoveUnlisted(const std::vector<std::string>& listed) {
    std::set<std::string> keep;
    for (const std::string& name : listed) keep.insert(Lower(name));
    std::vector<std::string> gone;
    for (const auto& [name, source] : record_) {
        if (keep.count(Lower(name))) continue;
        std::string path = dir_ + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
        gone.push_back(name);
    }
    Forget(gone);
}

void PictureStore::Forget(const std::vector<std::string>& names) {
    if (names.empty()) return;
    EditSettingsFile(dir_, kRecordFile, [&](win16::kernel::IniFile& ini) {
        for (const std::string& name : names) ini.DeleteKey(kRecordSection, name);
    });
}

}  // namespace orvanel_import
