#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace win16::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvanel-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
        return;
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, std::string_view contents) const {
    std::filesystem::path p = *this / name;
    std::error_code ignored;
    std::filesystem::create_directories(p.parent_path(), ignored);
    WriteWholeFile(p.string(), contents);
}

void TempDir::Write(std::string_view name, const std::vector<uint8_t>& contents) const {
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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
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
    s << in.rdbuf();
    contents = s.str();
    return true;
}

}  // namespace win16::test
