/*
 * Makes pictures in anonymous memory files that this process and the compositor both map. Create
 * acquires the file, the mapping and the wl_buffer in that order, and on failure gives back what
 * it had and returns null with a reason. A finished ShmBuffer owns only the mapping and the
 * wl_buffer.
 */
#include "wayland_shm.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace win16::display {

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height, std::string& error, bool alpha) {
    // The upper limit keeps the byte count within the int32_t the pool takes: 16384 x 16384 x 4 is
    // 1073741824.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "no picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * static_cast<size_t>(height);
    int fd = memfd_create("orvanel-screen", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        // The reason is read from errno before close, which could change it.
        error = std::string("no shared memory (") + std::strerror(errno) + ")";
        if (fd >= 0) close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        error = std::string("no shared memory (") + std::strerror(errno) + ")";
        close(fd);
        return nullptr;
    }
    auto buffer = std::make_unique<ShmBuffer>(Made{});
    buffer->pixels_ = static_cast<uint32_t*>(memory);
    buffer->bytes_ = bytes;
    buffer->width_ = width;
    buffer->height_ = height;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    buffer->buffer_.reset(wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), alpha ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888));
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    // The mapping and the pool do not depend on this descriptor staying open.
    close(fd);
    return buffer;
}

ShmBuffer::~ShmBuffer() {
    buffer_.reset();
    if (pixels_) munmap(pixels_, bytes_);
}

// The size is in bytes and a pixel takes 4, hence the division.
void ShmBuffer::Fill(uint32_t colour) { std::fill(pixels_, pixels_ + bytes_ / 4, colour); }

}  // namespace win16::display
