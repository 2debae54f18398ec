// Names that are not regular files, made where a settings or bitmap file is expected: a FIFO
// (opening it for reading waits for a writer), a directory, a device (/dev/zero, through a
// link) and a listening socket. The socket is closed when the object goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace win16::test {

enum class SpecialKind { Fifo, Directory, DevZero, Socket };
inline constexpr SpecialKind kSpecialKinds[] = {SpecialKind::Fifo, SpecialKind::Directory, SpecialKind::DevZero,
                                                SpecialKind::Socket};

inline const char* SpecialName(SpecialKind kind) {
    switch (kind) {
        case SpecialKind::Fifo: return "FIFO";
        case SpecialKind::Directory: return "directory";
        case SpecialKind::DevZero: return "/dev/zero";
        case SpecialKind::Socket: return "socket";
    }
    return "?";
}

// The type the name has, seen through a link, as it must still have after the run.
inline std::filesystem::file_type SpecialType(SpecialKind kind) {
    switch (kind) {
        case SpecialKind::Fifo: return std::filesystem::file_type::fifo;
        case SpecialKind::Directory: return std::filesystem::file_type::directory;
        case SpecialKind::DevZero: return std::filesystem::file_type::character;
        case SpecialKind::Socket: return std::filesystem::file_type::socket;
    }
    return std::filesystem::file_type::none;
}

class SpecialFile {
public:
    SpecialFile(SpecialKind kind, const std::string& path) {
        switch (kind) {
            case SpecialKind::Fifo: EXPECT_EQ(mkfifo(path.c_str(), 0644), 0) << path; break;
            case SpecialKind::Directory: EXPECT_TRUE(std::filesystem::create_directory(path)) << path; break;
            case SpecialKind::DevZero: std::filesystem::create_symlink("/dev/zero", path); break;
            case SpecialKind::Socket: {
                socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                EXPECT_LT(path.size(), sizeof addr.sun_path) << path;
                std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
                EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
                EXPECT_EQ(listen(socket_, 1), 0);
                break;
            }
        }
    }
    ~SpecialFile() {
        if (socket_ >= 0) close(socket_);
    }
    SpecialFile(const SpecialFile&) = delete;
    SpecialFile& operator=(const SpecialFile&) = delete;

private:
    int socket_ = -1;
};

}  // namespace win16::test
