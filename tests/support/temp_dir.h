// A temporary directory made for a test and removed with everything in it afterwards (read-only
// fixtures included), and whole files read and written for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win16::test {

class TempDir {
public:
    TempDir();  // under $TMPDIR (or /tmp); fails the test when it cannot be made
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes a file below the directory (making its subdirectories); fails the test on error.
    void Write(std::string_view name, std::string_view contents) const;
    void Write(std::string_view name, const std::vector<uint8_t>& contents) const;
    // The file's bytes; empty when it does not exist.
    std::string Read(std::string_view name) const;
    bool Exists(std::string_view name) const;

private:
    std::string path_;
};

// Whole files, for tests: false (and a test failure for writes) when they cannot be had. A write
// makes the file's missing directories first.
bool WriteWholeFile(const std::string& path, std::string_view contents);
bool ReadWholeFile(const std::string& path, std::string& contents);
// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace win16::test
