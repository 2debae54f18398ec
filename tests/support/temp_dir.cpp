/*
 * Gives tests a scratch directory plus helpers that read and write whole files. The constructor
 * creates the directory and keeps its path, and the destructor deletes the tree. The member
 * functions join a name to that path and hand it to the free functions, which also work on paths
 * elsewhere.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace win16::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvanel-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
        return;
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // The path stays empty when creation failed, so there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ignored;
    // Write permission back first, so that read-only fixtures go too.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        chmod(it->path().c_str(), 0755);
    chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, std::string_view contents) const { WriteWholeFile(*this / name, contents); }

void TempDir::Write(std::string_view name, const std::vector<uint8_t>& contents) const {
    // The length travels with the pointer, so zero bytes are written like any others.
    Write(name, std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()));
}

std::string TempDir::Read(std::string_view name) const {
    std::string contents;
    ReadWholeFile(*this / name, contents);
    return contents;
}

bool TempDir::Exists(std::string_view name) const {
    std::error_code ignored;
    return std::filesystem::exists(*this / name, ignored);
}

bool WriteWholeFile(const std::string& path, std::string_view contents) {
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // An error here is not reported by itself: opening the file below then fails, and that is.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing flushes the buffer, so the check that follows also catches errors that appear only
    // then.
    out.close();
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    // An empty file sets the failbit on s, not on in; the result is still an empty string and
    // true.
    s << in.rdbuf();
    contents = s.str();
    return true;
}

std::string ReadWholeFile(const std::string& path) {
    std::string contents;
    ReadWholeFile(path, contents);
    return contents;
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace win16::test
