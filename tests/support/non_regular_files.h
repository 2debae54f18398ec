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

enum class NonRegularKind { Fifo, Directory, DevZero, Socket };
inline constexpr NonRegularKind kNonRegularKinds[] = {NonRegularKind::Fifo, NonRegularKind::Directory, NonRegularKind::DevZero,
                                                NonRegularKind::Socket};

inline const char* NonRegularName(NonRegularKind kind) {
    switch (kind) {
        case NonRegularKind::Fifo: return "FIFO";
        case NonRegularKind::Directory: return "directory";
        case NonRegularKind::DevZero: return "/dev/zero";
        case NonRegularKind::Socket: return "socket";
    }
    return "?";
}

// The type the name has, seen through a link, as it must still have after the run.
inline std::filesystem::file_type NonRegularType(NonRegularKind kind) {
    switch (kind) {
        case NonRegularKind::Fifo: return std::filesystem::file_type::fifo;
        case NonRegularKind::Directory: return std::filesystem::file_type::directory;
        case NonRegularKind::DevZero: return std::filesystem::file_type::character;
        case NonRegularKind::Socket: return std::filesystem::file_type::socket;
    }
    return std::filesystem::file_type::none;
}

class NonRegularFile {
public:
    NonRegularFile(NonRegularKind kind, const std::string& path) {
        switch (kind) {
            case NonRegularKind::Fifo: EXPECT_EQ(mkfifo(path.c_str(), 0644), 0) << path; break;
            case NonRegularKind::Directory: EXPECT_TRUE(std::filesystem::create_directory(path)) << path; break;
            case NonRegularKind::DevZero: std::filesystem::create_symlink("/dev/zero", path); break;
            case NonRegularKind::Socket: {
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
    ~NonRegularFile() {
        if (socket_ >= 0) close(socket_);
    }
    NonRegularFile(const NonRegularFile&) = delete;
    NonRegularFile& operator=(const NonRegularFile&) = delete;

private:
    int socket_ = -1;
};

}  // namespace win16::test
